#include "images/ui/PicturePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "market/ui/Browser.h"

namespace orvanta::ui {
namespace {

// A JSON value as JavaScript source text: the one way values enter the page's scripts.
QString Js(const QJsonValue& value) {
  QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QString IdText(int id) {
  return Js(QString::number(id));
}

QString TilesScript(const std::vector<ImageRecord>& pictures, const QString& groupName) {
  QJsonArray rows;
  for (const ImageRecord& r : pictures) {
    rows.append(
        QJsonArray{QString::number(r.id), QString::fromStdString(r.text), r.checked, groupName});
  }
  return QStringLiteral(
             "(function(d){for(var i=0;i<d.length;i++)Add_PicList(d[i][0],d[i][1],d[i][2],"
             "d[i][3]);})(%1);")
      .arg(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

}  // namespace

QString RefreshScript(const std::vector<ImageRecord>& pictures, const QString& groupName) {
  // Before the page has loaded there is nothing to refresh (its document-complete will). The
  // scroll position stays, so that deleting far down the list does not jump back to the top.
  return QStringLiteral(
             "if(typeof Add_PicList==='function'){var y=window.scrollY;Del_Pic_All();"
             "if(typeof Set_PicGroup==='function')Set_PicGroup(%1);")
             .arg(Js(groupName)) +
         TilesScript(pictures, groupName) + QStringLiteral("window.scrollTo(0,y);}");
}

PicturePage::PicturePage(Browser& browser, ImageLibrary& library, QObject* parent)
    : QObject(parent), browser_(&browser), library_(library) {
  browser.SetClickReports(true);
  // The page is a local file that shows pictures hosted on the web; Chromium treats every remote
  // picture as cross-origin to a file and would refuse them. This lets this one page load them
  // (as images only: it runs no remote code); every other page keeps the full rules.
  browser.page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                           true);
  connect(&browser, &Browser::elementClicked, this, &PicturePage::OnElementClicked);
  connect(&browser, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (ok) Refresh(ShownGroup());
  });
}

void PicturePage::Load(const QString& filePath) {
  pagePath_ = filePath;
  if (browser_) browser_->load(QUrl::fromLocalFile(filePath));
}

void PicturePage::Run(const QString& code, std::function<void(const QVariant&)> done) {
  if (!browser_) {
    if (done) done(QVariant());
    return;
  }
  browser_->RunInPage(code, std::move(done));
}

void PicturePage::Evaluate(const QString& expression, std::function<void(const QVariant&)> done) {
  Run(expression, std::move(done));
}

void PicturePage::Refresh(int group, std::function<void()> done) {
  auto record = group == 0 ? std::nullopt : library_.Find(group);
  if (!record || !record->IsGroup()) {
    if (done) done();
    return;
  }
  shownGroup_ = group;
  Run(RefreshScript(library_.ImagesOf(group), QString::fromStdString(record->text)),
      [done = std::move(done)](const QVariant&) {
        if (done) done();
      });
}

void PicturePage::ShowNothing() {
  shownGroup_ = 0;
  Run(QStringLiteral("if(typeof Del_Pic_All==='function')Del_Pic_All();"));
}

int PicturePage::ShownGroup() const {
  if (shownGroup_ != 0) {
    auto record = library_.Find(shownGroup_);
    if (record && record->IsGroup()) return shownGroup_;
  }
  return library_.CurrentGroup();
}

void PicturePage::AddTiles(const std::vector<ImageRecord>& pictures, const QString& groupName) {
  if (!pictures.empty()) Run(TilesScript(pictures, groupName));
}

void PicturePage::RemoveTiles(const std::vector<int>& ids) {
  if (ids.empty()) return;
  QString code;
  for (int id : ids) code += QStringLiteral("Del_Pic(%1);").arg(IdText(id));
  Run(code);
}

void PicturePage::ShowGroupName(const QString& name) {
  Run(QStringLiteral("if(typeof Set_PicGroup==='function')Set_PicGroup(%1);").arg(Js(name)));
}

void PicturePage::OnElementClicked(const QString& elementId) {
  const qsizetype cut = elementId.indexOf(QLatin1Char('_'));
  if (cut < 0) return;
  const QString command = elementId.left(cut);
  bool ok = false;
  const int id = elementId.mid(cut + 1).toInt(&ok);
  if (!ok || id <= 0) return;
  auto record = library_.Find(id);
  if (!record || record->IsGroup()) return;

  if (command == QLatin1String("del")) {
    (void)library_.DeleteImage(id);
    Run(QStringLiteral("Del_Pic(%1);").arg(IdText(id)));
    Refresh(ShownGroup());
  } else if (command == QLatin1String("check")) {
    QPointer<PicturePage> self(this);
    Run(QStringLiteral("Check_Pic(%1)").arg(IdText(id)), [self, id](const QVariant& result) {
      // No tile (or no page) answers no boolean: the record keeps its tick.
      if (!self || result.typeId() != QMetaType::Bool) return;
      if (self->library_.SetTicked(id, result.toBool()))
        emit self->tickChanged(id, result.toBool());
    });
  } else if (command == QLatin1String("imgck")) {
    emit addressInspected(QString::fromStdString(record->text));
  }
}

}  // namespace orvanta::ui
