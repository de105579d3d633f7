/*
 * Shows the endpoint settings as checked text fields and writes them to the endpoints file on a
 * worker thread. The constructor fills fields_ from the command line, the file or the defaults,
 * and BuildPage then places those widgets on the tabs. Every edit runs CheckAll, which refreshes
 * the notes and decides whether saving is allowed. Save checks again, hands copies of the values
 * to the worker and sets saving_, which blocks a second save and closing until SaveFinished runs.
 * SaveFinished either reports the error and leaves the window open, or records the values in the
 * running settings, emits saved and closes.
 */
#include "settings/ui/SettingsWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <system_error>

#include "notify/ui/NotifySettingsPages.h"
#include "platform/EndpointSettings.h"
#include "platform/EndpointsFile.h"
#include "settings/ui/EndpointInput.h"
#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"

namespace orvanta::ui {
namespace {

constexpr char kErrorStyle[] = "color:#c0392b;";
constexpr char kInfoStyle[] = "color:#6b6b6b;";
constexpr char kHeldStyle[] = "color:#1f5fa8;";

// Chooses how ReadEndpointInput treats the text: as a whole URL, or as a host name with an
// optional port.
bool IsAddress(const std::string& name) {
  return name == "UpdateServiceUrl";
}

QString Label(const std::string& name) {
  return QString::fromStdString(EndpointLabel(name));
}

// The file the settings were read from wins. Otherwise the file lies in the program directory, and
// an empty directory becomes ".", giving "./" plus kEndpointsFileName.
std::string DefaultPath(const EndpointSettings& settings, const std::string& programDirectory) {
  const std::string configured = settings.GetSources().filePath;
  if (!configured.empty()) return configured;
  const std::string dir = programDirectory.empty() ? "." : programDirectory;
  return dir + "/" + kEndpointsFileName;
}

}  // namespace

SettingsWindow::SettingsWindow(EndpointSettings& settings, const std::string& programDirectory,
                               bool demoMode, QWidget* parent)
    : QDialog(parent), settings_(settings), path_(DefaultPath(settings, programDirectory)) {
  setObjectName(QStringLiteral("设置_窗口"));
  setWindowTitle(demoMode ? QStringLiteral("设置（演示模式）") : QStringLiteral("设置"));
  // Both accept and reject end in deletion, so a pointer kept by a caller has to be a QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);

  const EndpointSettings::Sources sources = settings.GetSources();
  // Read from disk, so a value saved earlier that still waits for a restart is the one shown.
  const std::map<std::string, std::string> inFile = ReadEndpointsFileValues(path_);
  const QString portalEmpty = QStringLiteral("未设置：信息管理的删除、更新、推送和收录查询不能使用");
  // Each name here also needs a place in one of the BuildPage groups below; otherwise its edit box
  // and note stay children of the window outside any layout.
  for (const char* name :
       {"PortalHost", "PortalDomain", "BaiduPingHost", "BaiduSearchHost", "UpdateServiceUrl",
        "MarketplaceDomain", "MarketplaceHomeHost", "MarketplaceMemberHost", "MarketplaceLoginHost",
        "MarketplaceOfferHost", "MarketplaceAlbumHost"}) {
    Field field;
    field.name = name;
    const std::string defaultValue = EndpointValue(sources.defaults, name);
    // The rules themselves are asked about an empty text: no problem reported means the field may
    // be left empty.
    field.emptyAllowed = EndpointProblem(name, "").empty();
    if (field.name == "PortalHost" || field.name == "PortalDomain") {
      field.emptyNote = portalEmpty;
    } else if (field.name == "UpdateServiceUrl") {
      field.emptyNote = QStringLiteral("未设置：启动时不检查新版本");
    }
    field.edit = Named<QLineEdit>((EndpointLabel(name) + "_编辑框").c_str(), this);
    field.note = Named<QLabel>((EndpointLabel(name) + "_提示").c_str(), this);
    field.note->setWordWrap(true);
    std::string value;
    // The command line wins over the file, and the file over the default. With a default of "a"
    // and "b" in the file the field shows "b"; if the command line holds "c" it shows "c",
    // read-only.
    if (settings.CommandLineHolds(name, &value)) {
      field.heldByCommandLine = true;
      field.edit->setReadOnly(true);
    } else if (auto it = inFile.find(name); it != inFile.end()) {
      value = it->second;
    } else {
      value = defaultValue;
    }
    field.edit->setText(QString::fromStdString(value));
    // Kept unchanged while the user types, so SaveFinished can tell which settings differ from
    // what the window opened with.
    field.loaded = value;
    // An empty field that may stay empty means "not set", not the default: no default is offered.
    if (!field.emptyAllowed) {
      field.edit->setPlaceholderText(QStringLiteral("默认：") + QString::fromStdString(defaultValue));
    } else if (IsAddress(field.name)) {
      field.edit->setPlaceholderText(QStringLiteral("例如 https://www.example.com/update.json"));
    } else {
      field.edit->setPlaceholderText(field.name == "PortalDomain"
                                         ? QStringLiteral("例如 example.com")
                                         : QStringLiteral("例如 www.example.com"));
    }
    fields_.push_back(std::move(field));
  }
  // Notes are shown or hidden before the pages are laid out: a page keeps the height it was
  // first measured with.
  for (Field& field : fields_) (void)Check(field);

  auto* layout = new QVBoxLayout(this);
  if (demoMode) {
    auto* demo = Named<QLabel>(
        "设置演示模式_标签", "演示模式：这里的设置只用于演示，保存在演示文件夹中，不影响正式使用。",
        this);
    demo->setWordWrap(true);
    demo->setStyleSheet(QStringLiteral("color:#b34700;"));
    layout->addWidget(demo);
  }
  auto* tabs = tabs_ = Named<QTabWidget>("设置_选择夹", this);
  tabs->addTab(BuildPage({{QStringLiteral("门户网站"), {"PortalHost", "PortalDomain"}},
                          {QStringLiteral("百度"), {"BaiduPingHost", "BaiduSearchHost"}},
                          {QStringLiteral("软件更新"), {"UpdateServiceUrl"}}},
                         QStringLiteral("门户网站用于“排名优化”页的删除、更新、推送和收录查询。"
                                        "主机名可带端口，不要带 http:// 和路径。")),
               QStringLiteral("常规"));
  tabs->addTab(
      BuildPage({{QStringLiteral("阿里巴巴（1688）"),
                  {"MarketplaceDomain", "MarketplaceHomeHost", "MarketplaceMemberHost",
                   "MarketplaceLoginHost", "MarketplaceOfferHost", "MarketplaceAlbumHost"}}},
                QStringLiteral("阿里巴巴的网址一般不需要修改。")),
      QStringLiteral("高级"));
  layout->addWidget(tabs, 1);

  auto* file = Named<QLabel>("设置文件_标签", "", this);
  file->setText(QStringLiteral("设置文件：") +
                QDir::toNativeSeparators(QString::fromStdString(path_)));
  file->setWordWrap(true);
  file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  file->setStyleSheet(QString::fromLatin1(kInfoStyle));
  layout->addWidget(file);

  auto* buttons = new QDialogButtonBox(this);
  save_ = buttons->addButton(QDialogButtonBox::Save);
  save_->setObjectName(QStringLiteral("保存设置_按钮"));
  cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
  cancel_->setObjectName(QStringLiteral("取消设置_按钮"));
  layout->addWidget(buttons);
  connect(save_, &QPushButton::clicked, this, &SettingsWindow::Save);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Connected only after the buttons exist: CheckAll uses save_, which was still null while the
  // fields were being filled.
  for (Field& field : fields_) {
    connect(field.edit, &QLineEdit::textChanged, this, [this] { CheckAll(); });
  }
  CheckAll();
  // As short as the taller page allows at this width (wrapped texts are measured at it); a note
  // that appears later makes the window grow.
  constexpr int kWidth = 620;
  resize(kWidth, layout->hasHeightForWidth() ? layout->totalHeightForWidth(kWidth)
                                             : layout->totalSizeHint().height());
}

// Places widgets that already exist, so fields_ must be complete before this is called; a name
// without a matching field gets no row. Each field takes two grid rows, the edit box above its
// note: the first field uses rows 0 and 1, the second 2 and 3. Adding a widget to the grid moves
// it from the window to the group box, and the pointers in fields_ stay valid.
QWidget* SettingsWindow::BuildPage(
    const std::vector<std::pair<QString, std::vector<const char*>>>& groups, const QString& intro) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  // Not wrapped: a page of a tab widget is given the height a wrapped text needs at its narrowest.
  auto* introLabel = new QLabel(intro, page);
  introLabel->setStyleSheet(QString::fromLatin1(kInfoStyle));
  layout->addWidget(introLabel);
  // One label width for every group, so the fields of both pages line up.
  int labelWidth = 0;
  for (const Field& field : fields_) {
    labelWidth = std::max(labelWidth,
                          fontMetrics().horizontalAdvance(Label(field.name) + QStringLiteral("：")));
  }
  for (const auto& [title, names] : groups) {
    auto* box = new QGroupBox(title, page);
    auto* grid = new QGridLayout(box);
    grid->setColumnMinimumWidth(0, labelWidth);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(2);
    int row = 0;
    for (const char* name : names) {
      for (Field& field : fields_) {
        if (field.name != name) continue;
        auto* label = new QLabel(Label(field.name) + QStringLiteral("："), box);
        label->setBuddy(field.edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(field.edit, row, 1);
        // A field held by the command line is not saved from here, so it gets no restart hint.
        if (!TakesEffectAtOnce(field.name) && !field.heldByCommandLine) {
          auto* later = Named<QLabel>((EndpointLabel(field.name) + "_生效提示").c_str(),
                                      "重启后生效", box);
          later->setStyleSheet(QString::fromLatin1(kInfoStyle));
          grid->addWidget(later, row, 2);
        }
        grid->addWidget(field.note, row + 1, 1, 1, 2);
        row += 2;
      }
    }
    layout->addWidget(box);
  }
  layout->addStretch(1);
  return page;
}

// Uses the same conversion as Check, so the text written is the text that was judged.
std::string SettingsWindow::SavedValue(const Field& field) const {
  return ReadEndpointInput(field.edit->text(), IsAddress(field.name)).saved.toStdString();
}

// The order of the tests matters: a held field is settled first, then a failed conversion, then
// emptiness, and only a non-empty converted text reaches the endpoint rules. Every path calls
// show, so a note from an earlier check cannot linger.
bool SettingsWindow::Check(Field& field) {
  auto show = [&](const QString& text, const char* style) {
    field.note->setText(text);
    field.note->setStyleSheet(QString::fromLatin1(style));
    // An empty text hides the label, so a field with nothing to say takes no room for its note.
    field.note->setVisible(!text.isEmpty());
    field.edit->setToolTip(text);
  };
  if (field.heldByCommandLine) {
    show(QStringLiteral("命令行已指定：本次运行以命令行为准，设置文件中的值不变"), kHeldStyle);
    // A held field cannot block saving, because Save leaves it out.
    return true;
  }
  const EndpointInput input = ReadEndpointInput(field.edit->text(), IsAddress(field.name));
  if (!input.error.isEmpty()) {
    show(input.error, kErrorStyle);
    return false;
  }
  const std::string value = input.saved.toStdString();
  if (value.empty()) {
    if (!field.emptyAllowed) {
      // The default is repeated from the placeholder: with "默认：x" there, the note reads
      // "不能为空（默认：x）".
      show(QStringLiteral("不能为空") +
               (field.edit->placeholderText().startsWith(QStringLiteral("默认："))
                    ? QStringLiteral("（") + field.edit->placeholderText() + QStringLiteral("）")
                    : QString()),
           kErrorStyle);
      return false;
    }
    // Fields without an emptyNote pass an empty text here, which hides the note.
    show(field.emptyNote, kInfoStyle);
    return true;
  }
  const std::string problem = EndpointProblem(field.name, value);
  if (!problem.empty()) {
    show(QString::fromStdString(problem), kErrorStyle);
    return false;
  }
  show(input.converted ? QStringLiteral("将保存为：") + input.saved : QString(), kInfoStyle);
  return true;
}

void SettingsWindow::CheckAll() {
  bool ok = true;
  // Check stands before "&& ok" so that it runs for every field; the other way round, the first
  // refused field would leave the notes after it out of date.
  for (Field& field : fields_) ok = Check(field) && ok;
  save_->setEnabled(ok && !saving_);
}

// Runs on the GUI thread up to starting the worker. It repeats the checks itself because it is
// public and can be called without the button, whose disabled state would otherwise be the only
// guard.
void SettingsWindow::Save() {
  if (saving_) return;
  bool ok = true;
  for (Field& field : fields_) ok = Check(field) && ok;
  if (!ok) return;
  std::vector<std::pair<std::string, std::string>> values;
  for (const Field& field : fields_) {
    // Held fields are left out, so a value given for this run alone does not end up in the file.
    if (!field.heldByCommandLine) values.emplace_back(field.name, SavedValue(field));
  }
  if (notifyPages_) {
    // Into the keyring, beside the endpoints file's save; only a missing keyring is worth a word.
    notifyPages_->Save([main = QPointer<QWidget>(parentWidget())](const QString& problem) {
      if (!problem.isEmpty() && main) ShowMessage(main, QStringLiteral("设置"), problem);
    });
  }
  // Typing during the save still triggers CheckAll, and this flag is what keeps it from enabling
  // the button again.
  saving_ = true;
  save_->setEnabled(false);
  cancel_->setEnabled(false);
  // Shared by the worker, which writes it, and the completion callback, which reads it afterwards;
  // it lives until both are gone.
  auto error = std::make_shared<std::string>();
  const Endpoints defaults = settings_.GetSources().defaults;
  try {
    // An fsync can take far longer than the GUI thread may stall on a slow disk.
    workers_.Start(
        [path = path_, values, defaults, error](std::stop_token) {
          *error = SaveEndpointsFile(path, values, defaults);
        },
        this, [this, error, values] { SaveFinished(*error, values); });
  } catch (const std::system_error&) {
    // No thread could be started, so the failure takes the usual path, which clears saving_ and
    // gives the buttons back.
    SaveFinished("无法启动保存（系统资源不足）", values);
  }
}

// Setting notifyPages_ is what makes Save include these pages. Call it once per window: a second
// call would add the tabs again, and Save would reach only the newer pages.
void SettingsWindow::AddNotifyPages(NotifySettingsStore& store, RunNotifier& notifier) {
  notifyPages_ = new NotifySettingsPages(store, notifier, this);
  tabs_->addTab(notifyPages_->BuildPublishTab(), QStringLiteral("发布"));
  tabs_->addTab(notifyPages_->BuildNotifyTab(), QStringLiteral("通知"));
}

// Cancel, Escape and the title bar's close button all arrive here. During a save the request is
// dropped, not remembered, so the user has to close again if the save fails.
void SettingsWindow::reject() {
  if (!saving_) QDialog::reject();
}

void SettingsWindow::SaveFinished(const std::string& error,
                                  const std::vector<std::pair<std::string, std::string>>& values) {
  // Must be cleared before CheckAll, which would otherwise keep the save button disabled after a
  // failure.
  saving_ = false;
  cancel_->setEnabled(true);
  CheckAll();
  if (!error.empty()) {
    ShowMessage(this, QStringLiteral("设置"),
                QStringLiteral("设置没有保存：") + QString::fromStdString(error) +
                    QStringLiteral("\n\n填写的内容仍在窗口中，可以稍后再保存。"));
    // Returns before RecordSaved, so after a failed save the running settings stay as they were.
    return;
  }
  settings_.RecordSaved(values);
  QStringList later;
  for (const auto& [name, value] : values) {
    if (TakesEffectAtOnce(name)) continue;
    for (const Field& field : fields_) {
      // Every field not held is in values, changed or not, so only real changes are listed. A
      // restart setting loaded as "a" and saved as "b" is named in the message; one saved as "a"
      // again is not.
      if (field.name == name && field.loaded != value) later << Label(name);
    }
  }
  emit saved(later.isEmpty() ? QStringLiteral("设置已保存并生效")
                             : QStringLiteral("设置已保存；") + later.join(QStringLiteral("、")) +
                                   QStringLiteral("重启后生效"));
  accept();
}

}  // namespace orvanta::ui
