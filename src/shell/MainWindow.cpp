#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <system_error>

#include "shell/AppIcon.h"
#include "shell/Dialogs.h"
#include "shell/HeaderBar.h"
#include "shell/PostToUi.h"
#include "shell/Version.h"
#include "shell/WindowPlacement.h"

namespace orvanta::ui {
namespace {

const char* const kPageCaptions[kPageCount] = {
    "发布信息", "标题设置", "内容管理", "图片设置", "段落设置", "参数设置", "排名优化"};
// Indexed by savingCounter_ - 1. The last entry is also the text a newly built label starts with.
const char* const kSavingFrames[] = {"稍等，系统正在保存配置信息", "稍等，系统正在保存配置信息.",
                                     "稍等，系统正在保存配置信息..",
                                     "稍等，系统正在保存配置信息..."};

}  // namespace

QString TrayTipFor(const QString& caption) {
  // Searches from the end: "Orvanta-阿里巴巴V1" gives "阿里巴巴V1". Without a dash lastIndexOf returns -1,
  // and the tip is empty.
  int dash = caption.lastIndexOf(QLatin1Char('-'));
  return dash < 0 ? QString() : caption.mid(dash + 1);
}

MainWindow::MainWindow(MainWindowFacts facts, QWidget* parent)
    : QMainWindow(parent), facts_(std::move(facts)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("Orvanta-阿里巴巴"));
  setWindowIcon(AppIcon());

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);

  // `标签1` is the base of the header, as wide as the window; the header canvas sits on it.
  auto* headerBase = new QLabel(central);
  headerBase->setObjectName(QStringLiteral("标签1"));
  headerBase->setFixedHeight(45);
  auto* headerLayout = new QVBoxLayout(headerBase);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  header_ = new HeaderBar(headerBase);
  headerLayout->addWidget(header_);
  layout->addWidget(headerBase);

  tabs_ = new QTabWidget(central);
  tabs_->setObjectName(QStringLiteral("选择夹1"));
  for (int i = 0; i < kPageCount; ++i) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("选择夹1_page%1").arg(i));
    tabs_->addTab(page, QString::fromUtf8(kPageCaptions[i]));
  }
  // The header is the page selector; the tab row itself stays hidden.
  tabs_->tabBar()->hide();
  tabs_->setDocumentMode(true);
  layout->addWidget(tabs_, 1);
  setCentralWidget(central);

  BuildStatusBar();
  connect(header_, &HeaderBar::objectPressed, this, &MainWindow::PressHeaderObject);

  savingTimer_ = new QTimer(this);
  savingTimer_->setInterval(1000);
  connect(savingTimer_, &QTimer::timeout, this, &MainWindow::OnSavingTick);

  resize(960, 646 + statusBar()->sizeHint().height());
  RestorePlacement(*this, facts_.demoMode);
  setWindowTitle(windowTitle() + QStringLiteral("V") + CurrentVersion(facts_.programDirectory));
}

MainWindow::~MainWindow() {
  for (auto& hook : teardownHooks_) hook();
  if (tray_) tray_->hide();
}

void MainWindow::AddTeardownHook(std::function<void()> hook) {
  teardownHooks_.push_back(std::move(hook));
}

QWidget* MainWindow::PageWidget(Page page) const {
  return tabs_->widget(static_cast<int>(page));
}

void MainWindow::BuildStatusBar() {
  auto* bar = statusBar();
  bar->setObjectName(QStringLiteral("状态条"));
  bar->setSizeGripEnabled(false);
  // A width of 0 means no fixed width and stretch 1, so the message part takes the space the other
  // two leave.
  const int widths[3] = {200, 330, 0};
  const char* texts[3] = {"当前用户：未登录", "当前配置：未保存", ""};
  for (int i = 0; i < 3; ++i) {
    statusParts_[i] = new QLabel(QString::fromUtf8(texts[i]), bar);
    statusParts_[i]->setObjectName(QStringLiteral("状态条_%1").arg(i));
    if (widths[i]) statusParts_[i]->setFixedWidth(widths[i]);
    statusParts_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(statusParts_[i], widths[i] ? 0 : 1);
  }
}

void MainWindow::ShowStatus(const QString& text) {
  // The text is captured by value because the function may run after the caller has returned. The
  // window is checked when it runs, not when it is posted.
  PostToUi([w = QPointer<MainWindow>(this), text] {
    if (w) w->statusParts_[2]->setText(text);
  });
}

void MainWindow::SetUserStatus(const QString& text) {
  PostToUi([w = QPointer<MainWindow>(this), text] {
    if (w) w->statusParts_[0]->setText(text);
  });
}

void MainWindow::SetConfigStatus(const QString& text) {
  PostToUi([w = QPointer<MainWindow>(this), text] {
    if (w) w->statusParts_[1]->setText(text);
  });
}

QString MainWindow::StatusText(int part) const {
  return part >= 0 && part < 3 ? statusParts_[part]->text() : QString();
}

void MainWindow::EnsureSavingLabel() {
  // savingLabel_ is a QPointer: if the host page is destroyed it takes the label along, the
  // pointer turns null and the next call builds a new one. Callers must therefore come through
  // here before they touch the label.
  if (savingLabel_) return;
  QWidget* host = savingLabelHost_ ? savingLabelHost_.data() : PageWidget(Page::k发布信息);
  savingLabel_ = new QLabel(QString::fromUtf8(kSavingFrames[3]), host);
  savingLabel_->setObjectName(QStringLiteral("保存配置信息_标签"));
  savingLabel_->setAlignment(Qt::AlignCenter);
  savingLabel_->setGeometry(313, 212, 248, 64);
  savingLabel_->setStyleSheet(
      QStringLiteral("background:#fff8e6;border:1px solid #f0a040;border-radius:6px;color:#7a4a00;"
                     "font-weight:bold;"));
  savingLabel_->hide();
}

void MainWindow::LockMainWindow(bool showSavingLabel) {
  PostToUi([w = QPointer<MainWindow>(this), showSavingLabel] {
    if (!w) return;
    w->EnsureSavingLabel();
    w->savingLabel_->setVisible(showSavingLabel);
    // Lifts the label above siblings that were added to the host after it.
    w->savingLabel_->raise();
    // The disabled header is also the flag PressHeaderObject tests, so page changes made in code
    // are refused during a lock too. Locks are not counted: one unlock ends any number of them.
    w->header_->setEnabled(false);
    w->tabs_->setEnabled(false);
    w->RunLockHooks(true);
  });
}

void MainWindow::UnlockMainWindow() {
  PostToUi([w = QPointer<MainWindow>(this)] {
    if (!w) return;
    // An unlock may come without an earlier lock, when no label exists yet.
    w->EnsureSavingLabel();
    w->savingLabel_->hide();
    w->header_->setEnabled(true);
    w->tabs_->setEnabled(true);
    w->RunLockHooks(false);
  });
}

void MainWindow::RunLockHooks(bool locked) {
  for (auto& hook : lockHooks_) hook(locked);
}

void MainWindow::SetSavingLabelHost(QWidget& host) {
  savingLabelHost_ = &host;
}

void MainWindow::AddLockHook(std::function<void(bool)> hook) {
  lockHooks_.push_back(std::move(hook));
}

void MainWindow::EndSavingAnimation(const QString& caption) {
  PostToUi([w = QPointer<MainWindow>(this), caption] {
    if (!w) return;
    // A timer left running would replace the caption at its next tick.
    w->savingTimer_->stop();
    w->EnsureSavingLabel();
    w->savingLabel_->setText(caption);
  });
}

void MainWindow::StartSavingAnimation() {
  PostToUi([w = QPointer<MainWindow>(this)] {
    if (!w) return;
    // The direct tick raises the counter to 1 and shows the frame without dots at once, instead of
    // after the timer's first second. A restart in mid-cycle begins there as well.
    w->savingCounter_ = 0;
    w->OnSavingTick();
    w->savingTimer_->start();
  });
}

void MainWindow::OnSavingTick() {
  // One dot more per second; counter 0 leaves the caption, so it rests on three dots twice.
  savingCounter_ = savingCounter_ + 1 > 4 ? 0 : savingCounter_ + 1;
  // Counters 1 to 4 pick frames 0 to 3; 0 would index before the array.
  if (savingCounter_ >= 1) {
    EnsureSavingLabel();
    savingLabel_->setText(QString::fromUtf8(kSavingFrames[savingCounter_ - 1]));
  }
}

void MainWindow::PressHeaderObject(int object) {
  if (object < 1 || object > HeaderBar::kObjects || !header_->isEnabled()) return;
  const auto from = static_cast<Page>(tabs_->currentIndex());
  // Hooks run while the old page is still current, so they can store its contents. They also run
  // when the pressed object belongs to the page already shown.
  for (auto& hook : beforeSwitchHooks_) hook(from);
  // The login object selects the parameter page as object 6 would, then opens the login window.
  int shown = object == 8 ? 6 : object;
  header_->Select(shown);
  tabs_->setCurrentIndex(HeaderBar::PageOf(shown));
  // Comes last, so the parameter page is already showing when the login hook runs.
  if (object == 8 && loginRequested_) loginRequested_();
}

void MainWindow::ShowPage(Page page) {
  // Header objects 1..7 are the pages in their order.
  PressHeaderObject(static_cast<int>(page) + 1);
}

void MainWindow::AddBeforePageSwitchHook(std::function<void(Page)> hook) {
  // Hooks run in the order they were added and are not removed, so whatever they capture must stay
  // valid as long as the window can switch pages.
  beforeSwitchHooks_.push_back(std::move(hook));
}
void MainWindow::SetLoginRequestedHook(std::function<void()> hook) {
  // This and the three setters below hold a single function each: a second call replaces the
  // first.
  loginRequested_ = std::move(hook);
}
void MainWindow::SetCloseWaitHook(std::function<bool(std::function<void()>)> hook) {
  closeWait_ = std::move(hook);
}
void MainWindow::SetSaveOnCloseHook(std::function<bool()> hook) {
  saveOnClose_ = std::move(hook);
}
void MainWindow::SetCloseWithoutConfigHook(std::function<bool()> hook) {
  closeWithoutConfig_ = std::move(hook);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  // A save still writing, or the end already under way: refused, nothing else happens.
  if (ending_ || (facts_.saveInProgress && facts_.saveInProgress())) return;
  auto retry = [w = QPointer<MainWindow>(this)] {
    // Queued, so the work's own completion has finished before the question comes up.
    if (w)
      QMetaObject::invokeMethod(
          w, [w] { w->close(); }, Qt::QueuedConnection);
  };
  if (closeWait_ && closeWait_(retry)) return;
  // 取消 (also Esc, the box's escape button) is the way back: nothing has been stopped or
  // changed yet, a publishing run goes on.
  auto answer = AskQuestion(this, QStringLiteral("提示："), QStringLiteral("是否保存配置信息？"),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
  if (answer == QMessageBox::Yes) {
    if ((!facts_.configName || facts_.configName().empty())) {
      // Without a configuration to save into, 是 means a name: leaving the save-as dialog (Esc)
      // goes back to the program, never out of it with everything unsaved.
      if (closeWithoutConfig_) {
        (void)closeWithoutConfig_();  // a save-as it started ends the program once written
        return;
      }
    } else if (saveOnClose_ && saveOnClose_()) {
      return;
    }
  }
  e->setAccepted(EndProgram());
}

bool MainWindow::EndProgram() {
  if (ending_) return false;
  ending_ = true;
  SavePlacement(*this, facts_.demoMode);
  emit runStopWanted(QStringLiteral("准备关闭系统！"));
  if (!facts_.publicationsInFlight || facts_.publicationsInFlight() == 0 ||
      !facts_.waitForPublications) {
    emit closeAccepted();
    return true;
  }
  // A publication already sent must get its answer into its row; ending now would leave the
  // offer's fate unknown. Nothing new may start meanwhile.
  LockMainWindow(false);
  ShowStatus(QStringLiteral("正在等待发布结果，完成后将关闭程序..."));
  try {
    // Stopped only when the window goes away first; then nothing is left to accept.
    auto stopped = std::make_shared<bool>(false);
    endWaiter_.Start(
        [wait = facts_.waitForPublications, stopped](std::stop_token stop) {
          wait(kPublicationWaitLimit, stop);
          *stopped = stop.stop_requested();
        },
        this,
        [this, stopped] {
          if (!*stopped) emit closeAccepted();
        });
  } catch (const std::system_error&) {
    emit closeAccepted();
    return true;
  }
  return false;
}

void MainWindow::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // Without a notification area a hidden window could never be brought back: the task bar
  // restores a normal minimise instead.
  if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
      QSystemTrayIcon::isSystemTrayAvailable()) {
    // The icon appears before the window hides, so there is a way back. The hide is queued to let
    // the state change finish first.
    ShowTrayIcon();
    QTimer::singleShot(0, this, &QWidget::hide);
  }
}

bool MainWindow::NotifyDesktop(const QString& title, const QString& text) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  ShowTrayIcon();
  tray_->showMessage(title, text, QSystemTrayIcon::Information);
  return true;
}

void MainWindow::ShowTrayIcon() {
  // Created at the first minimise and reused, so the activated signal is connected only once.
  if (!tray_) {
    tray_ = new QSystemTrayIcon(AppIcon(), this);
    tray_->setObjectName(QStringLiteral("托盘图标"));
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r != QSystemTrayIcon::Trigger) return;  // left button released
      setWindowState(windowState() & ~Qt::WindowMinimized);
      showNormal();
      activateWindow();
    });
  }
  // Read from the title each time, so a changed title reaches the tip.
  tray_->setToolTip(TrayTipFor(windowTitle()));
  tray_->show();
}

}  // namespace orvanta::ui
