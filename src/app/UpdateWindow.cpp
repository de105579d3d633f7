#include "app/UpdateWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"
#include "shell/OpenAddress.h"
#include "app/UpdateCheck.h"

namespace orvanta::ui {
namespace {

QString NotesText(const std::string& notes) {
  QString text = QString::fromStdString(notes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

UpdateActions WithDefaultActions(UpdateActions actions) {
  if (!actions.openUrl)
    actions.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  if (!actions.startProgram)
    actions.startProgram = [](const QString& program) {
      return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
    };
  if (!actions.quit) actions.quit = [] { QCoreApplication::exit(0); };
  return actions;
}

UpdateWindow::UpdateWindow(const UpdateInfo& info, const QString& currentVersion,
                           UpdateActions actions, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint),
      info_(info),
      actions_(WithDefaultActions(std::move(actions))) {
  setObjectName(QStringLiteral("UpdateWindow"));
  setWindowTitle(QStringLiteral("更新提示"));
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(522, 296);
  // 80-pixel buttons: the skin's usual padding would clip "请立即更新".
  setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));

  auto* top = Placed(Named<QGroupBox>("分组框2", "更新提示", this), 3, 8, 510, 56);
  Placed(Named<QLabel>("透明标签1", "当前版本：", top), 8, 17, 64, 24);
  auto* current = Placed(Named<QLineEdit>("编辑框当前版本", "*", top), 76, 20, 84, 20);
  Placed(Named<QLabel>("透明标签2", "最新版本：", top), 174, 17, 64, 24);
  auto* latest = Placed(Named<QLineEdit>("编辑框最新版本", "*", top), 240, 20, 84, 20);
  auto* now = Placed(Named<QPushButton>("按钮立即更新", "立即更新", top), 333, 17, 80, 24);
  auto* later = Placed(Named<QPushButton>("按钮稍后更新", "稍后更新", top), 420, 17, 80, 24);

  auto* body = Placed(Named<QGroupBox>("分组框1", "更新内容", this), 3, 73, 510, 192);
  auto* notes = Placed(Named<QPlainTextEdit>("编辑框更新内容", body), 5, 15, 501, 169);
  notes->setPlainText(QStringLiteral("*"));
  // Lies over the notes in the layout; it never shows anything, so it must not take clicks.
  auto* hint = Placed(Named<QLabel>("透明标签提示", this), 9, 209, 368, 24);
  hint->setAttribute(Qt::WA_TransparentForMouseEvents);

  for (QLineEdit* e : {current, latest}) e->setReadOnly(true);
  notes->setReadOnly(true);

  // Window created.
  if (info_.forced) {
    later->setText(QStringLiteral("请立即更新"));
    later->setEnabled(false);
  }
  current->setText(currentVersion);
  latest->setText(QString::fromStdString(info_.version));
  notes->setPlainText(NotesText(info_.notes));

  now->setFocus();
  connect(now, &QPushButton::clicked, this, &UpdateWindow::UpdateNow);
  connect(later, &QPushButton::clicked, this, &QWidget::close);

  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

bool UpdateWindow::UpdaterPresent() const {
  if (actions_.updaterPath.isEmpty()) return false;
  QFileInfo f(actions_.updaterPath);
  return f.isFile() && f.isExecutable();
}

void UpdateWindow::UpdateNow() {
  // The updater that came with the program does the update; otherwise the download page. A
  // downloaded file is never run from here.
  const bool updater = UpdaterPresent();
  const bool address = IsBrowserAddress(info_.url);
  const QUrl download(QString::fromStdString(info_.url), QUrl::StrictMode);
  if ((updater && actions_.startProgram(actions_.updaterPath)) ||
      (address && actions_.openUrl(download))) {
    ending_ = true;
    close();
    return;
  }
  // Nothing took the update over: ending now would leave the seller with no update and no
  // program. The window stays and says why.
  const QString updaterName = QString::fromUtf8(kUpdaterProgram);
  const QString lead = updater ? QStringLiteral("无法启动更新程序“%1”。\n").arg(updaterName)
                               : QStringLiteral("没有找到更新程序“%1”。\n").arg(updaterName);
  if (address)
    ReportNoWebBrowser(this, QStringLiteral("下载页面"), download, lead);
  else
    ShowMessage(this, QStringLiteral("提示："),
                lead + QStringLiteral("更新地址无效，请到官方网站下载新版本。"));
}

void UpdateWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  if (reported_) return;
  reported_ = true;
  const bool ends = ending_ || info_.forced;
  emit closedWith(ends);
  if (ends) actions_.quit();
}

void UpdateWindow::keyPressEvent(QKeyEvent* e) {
  // Escape closes, as the close box does (a forced update then ends the program).
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

}  // namespace orvanta::ui
