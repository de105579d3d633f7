#include "publish/ui/PublishRun.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "shell/PostToUi.h"
#include "config/ui/ConfigUi.h"
#include "market/LoginState.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/MarketUi.h"
#include "platform/HttpClient.h"
#include "platform/TextUtil.h"
#include "publish/OfferListLookup.h"
#include "tools/OfferActions.h"
#include "publish/PowerControl.h"
#include "publish/ui/OfferEditor.h"

namespace orvanta::ui {
namespace {

constexpr char kEditorMarker[] = "这里是内容，不要动";
constexpr char kTitleMarker[] = "这里是标题，不要动";
constexpr char kPublishLink[] = "同意协议条款，我要发布";
constexpr char kStatusPoweringOff[] = "正在关闭计算机...";

}  // namespace

PublishRun::PublishRun(MainWindow& window, AppState& state)
    : QObject(&window),
      window_(window),
      state_(state),
      timer_(new QTimer(this)),
      scheduler_(state.titleList, state.publishTypes, state.market.capturedOfferPost, *this, *this,
                 RealClock()) {
  setObjectName(QStringLiteral("PublishRun"));
  timer_->setObjectName(QStringLiteral("时钟1"));
  connect(timer_, &QTimer::timeout, this, [this] { scheduler_.Tick(); });
  chooseImages_ = [&state] { return state.imageLibrary.ChooseOfferImages(); };
  state_.seams.StopRun = [this](const std::string& text) {
    if (scheduler_.Running()) scheduler_.StopRun(text);
  };
  // After a login the browser opens the current publish type's page. The marketplace side is
  // built with a later page, so the hook is installed once the window is complete.
  QTimer::singleShot(0, this, [this] {
    if (MarketUi* market = MarketUi::Of(window_)) {
      AppState* state = &state_;
      market->SetPublishPageAddressProvider([state] {
        return QString::fromStdString(
            state->publishTypes.Field(state->publishTypes.Current(), "发布web引用页面"));
      });
    }
  });
}

PublishRun::~PublishRun() {
  timer_->stop();
  state_.seams.StopRun = nullptr;
  state_.PublishRunActive = false;
  workers_.StopAll();  // joins: a worker still writes its row
}

PublishRun* PublishRun::Of(const MainWindow& window) {
  return window.findChild<PublishRun*>(QStringLiteral("PublishRun"), Qt::FindDirectChildrenOnly);
}

template <class W>
W* PublishRun::Control(const char* name) const {
  return window_.findChild<W*>(QString::fromUtf8(name));
}

RunSettings PublishRun::Settings() {
  RunSettings s;
  auto number = [this](const char* name, int fallback) {
    auto* edit = Control<QLineEdit>(name);
    return edit ? ToIntOrZero(edit->text().toStdString()) : fallback;
  };
  auto checked = [this](const char* name) {
    auto* box = Control<QCheckBox>(name);
    return box && box->isChecked();
  };
  s.intervalFrom = number("发布间隔起始_编辑框", s.intervalFrom);
  s.intervalTo = number("发布间隔结束_编辑框", s.intervalTo);
  if (auto* retries = Control<QComboBox>("单个标题失败重发次数_组合框")) {
    s.retriesPerTitle = retries->currentData().toInt();
  }
  s.failureLoop = checked("列表失败循环_选择框");
  s.countLimitOn = checked("发布数量_选择框");
  s.countLimit = number("发布数量_编辑框", s.countLimit);
  s.shutDownWhenDone = checked("发布完成后关机_选择框");
  s.timedShutDownOn = checked("定时关机_选择框");
  if (auto* time = Control<QComboBox>("时间_组合框")) {
    s.shutDownTime = time->currentText().toStdString();
  }
  return s;
}

bool PublishRun::IsLoggedIn() {
  return orvanta::IsLoggedIn(state_.market.login, state_.sessionCookie);
}

void PublishRun::ShowStatus(const std::string& text) {
  window_.ShowStatus(QString::fromStdString(text));
}

void PublishRun::RunStateChanged(bool running) {
  state_.PublishRunActive = running;
  if (auto* b = Control<QWidget>("发布信息_按钮")) b->setEnabled(!running);
  if (auto* b = Control<QWidget>("停止发布信息_按钮")) b->setEnabled(running);
  for (const char* name : {"导入标题_按钮", "删除选中_按钮", "其他操作_按钮"}) {
    if (auto* b = Control<QWidget>(name)) b->setEnabled(!running);
  }
}

void PublishRun::OpenLoginWindow() {
  if (MarketUi* market = MarketUi::Of(window_)) market->OpenLoginWindow(true);
}

void PublishRun::FocusTitleList() {
  if (auto* list = Control<QWidget>("标题列表框")) list->setFocus();
}

bool PublishRun::PrimeOfferForm() {
  MarketUi* market = MarketUi::Of(window_);
  Browser* browser = market ? market->OfferBrowser() : nullptr;
  if (!browser ||
      CurrentAddress(*browser) != QString::fromStdString(state_.endpoints.OfferFormAddress())) {
    return false;
  }
  QPointer<Browser> target(browser);
  CapturedOfferPost* captured = &state_.market.capturedOfferPost;
  // The markers only make the page's own required fields non-empty; each offer replaces them.
  // The link is clicked once both are in.
  ui::SetOfferEditorHtml(*browser, state_.content, kEditorMarker, true, [target, captured](bool) {
    if (!target) return;
    SetInputValue(BrowserDocument(*target), QStringLiteral("subject"),
                  QString::fromUtf8(kTitleMarker), 0, [target, captured](bool) {
                    if (target && captured->Empty()) {
                      ClickLink(BrowserDocument(*target), QString::fromUtf8(kPublishLink));
                    }
                  });
  });
  return true;
}

bool PublishRun::StartWorker(const PublishJob& job) {
  auto http = std::make_shared<HttpClient>(state_.endpoints, state_.sessionCookie);
  std::shared_ptr<const OfferLookup> lookup =
      lookup_ ? lookup_
              : std::make_shared<OfferListLookup>(*http, OfferManageAddress(state_.endpoints, 1),
                                                  submitTimeout_);
  PublishContext context{
      state_.titleList, state_.publishTypes, state_.content, state_.market.capturedOfferPost, *http,
      chooseImages_,    lookup.get(),        submitTimeout_};
  PublicationsInFlight* inFlight = &state_.publicationsInFlight;
  inFlight->Begin();
  try {
    workers_.Start([this, context, job, http, lookup, inFlight](std::stop_token) {
      scheduler_.ReportResult(job, PublishOffer(context, job));
      inFlight->End();
    });
  } catch (const std::system_error&) {
    inFlight->End();
    return false;
  }
  return true;
}

void PublishRun::ShutDownMachine() {
  // The configuration is saved first, and only a save that wrote its values lets the machine go
  // down: a failed one would lose the run's results.
  if (!state_.CurrentConfigName().empty() && state_.seams.SaveCurrentConfiguration) {
    ConfigUi* config = ConfigUi::Of(window_);
    if (state_.SaveInProgress.load() && config) {
      // Another save is writing and would refuse ours: ours follows its end, so what is written
      // last holds the run's results. (Its end is posted to this thread, so it cannot have been
      // missed between the check and the connection.)
      connect(
          config, &ConfigUi::saveFinished, this, [this](bool) { ShutDownMachine(); },
          static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
      return;
    }
    QPointer<PublishRun> self(this);
    state_.seams.SaveCurrentConfiguration([self](bool saved) {
      if (!self) return;
      if (saved) {
        self->PowerOff();
      } else {
        self->ShowStatus(kStatusSaveFailedStaysOn);
      }
    });
    return;
  }
  PowerOff();
}

void PublishRun::PowerOff() {
  if (state_.demoMode) {
    ShowStatus(kStatusDemoPowerOff);
    return;
  }
  if (!state_.powerControl) return;
  ShowStatus(kStatusPoweringOff);
  QPointer<PublishRun> self(this);
  state_.powerControl->PowerOff([self](bool accepted) {
    if (self && !accepted) self->ShowStatus(kStatusPowerOffRefused);
  });
}

void PublishRun::SetPeriod(int ms) {
  if (ms <= 0) {
    timer_->stop();
    return;
  }
  timer_->start(std::max(1, ms / periodDivisor_));
}

void PublishRun::RefreshPage() {
  scheduler_.EndRun("发布结束,原因：刷新网页");
  MarketUi* market = MarketUi::Of(window_);
  if (market && market->OfferBrowser()) market->OfferBrowser()->reload();
}

void PublishRun::ChooseType(int index) {
  state_.publishTypes.Select(index);
  window_.PressHeaderObject(6);  // the page of `互联网浏览器2`
  if (scheduler_.Running()) scheduler_.EndRun(kStatusRunEnded);
  MarketUi* market = MarketUi::Of(window_);
  if (!market) return;
  if (!IsLoggedIn()) {
    // The login window shows the login page in the same browser; the type's page follows the
    // login (the window opens the current type's page then).
    market->OpenLoginWindow(false);
    return;
  }
  const std::string page = state_.publishTypes.Field(index, "发布web引用页面");
  if (!page.empty() && market->OfferBrowser()) {
    NavigateBrowser(*market->OfferBrowser(), QString::fromStdString(page));
  }
}

}  // namespace orvanta::ui
