#include "publish/ui/PublishRun.h"

#include <QTimer>

#include "shell/AppState.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "market/LoginState.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/MarketUi.h"
#include "platform/HttpClient.h"
#include "platform/Random.h"
#include "publish/OfferListLookup.h"
#include "tools/OfferActions.h"
#include "publish/PowerControl.h"
#include "journal/ui/JournalService.h"
#include "notify/ui/NotifySettingsStore.h"
#include "notify/ui/RunNotifier.h"

namespace orvanta::ui {
namespace {

constexpr char kEditorMarker[] = "这里是内容，不要动";
constexpr char kTitleMarker[] = "这里是标题，不要动";
constexpr char kPublishLink[] = "同意协议条款，我要发布";
constexpr char kStatusPoweringOff[] = "正在关闭计算机...";

}  // namespace

PublishRun::PublishRun(Shell& shell, AppState& state, RunControls& controls, MarketUi& market)
    : QObject(&shell.Frame()),
      shell_(shell),
      state_(state),
      controls_(controls),
      market_(market),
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
  // A run paused on a lost login goes on by itself once the login window has logged in again.
  connect(&market_, &MarketUi::loginConfirmed, this, [this] {
    if (scheduler_.Paused() == PauseReason::kSignIn) scheduler_.Resume();
  });
  // After a login the browser opens the current publish type's page.
  market_.SetPublishPageAddressProvider([state = &state_] {
    return QString::fromStdString(
        state->publishTypes.Field(state->publishTypes.Current(), "发布web引用页面"));
  });
}

PublishRun::~PublishRun() {
  timer_->stop();
  state_.seams.StopRun = nullptr;
  state_.PublishRunActive = false;
  workers_.StopAll();  // joins: a worker still writes its row
}

RunSettings PublishRun::Settings() {
  RunSettings settings = controls_.Settings();
  if (notifySettings_) {
    settings.coolDown = std::chrono::minutes(notifySettings_->Current().coolDownMinutes);
  }
  return settings;
}

bool PublishRun::IsLoggedIn() {
  return orvanta::IsLoggedIn(state_.market.login, state_.sessionCookie);
}

void PublishRun::ShowStatus(const std::string& text) {
  shell_.ShowStatus(QString::fromStdString(text));
}

void PublishRun::RunStateChanged(bool running) {
  state_.PublishRunActive = running;
  // Workers still in flight add theirs later; their own drains write them.
  if (!running && journal_) journal_->FlushInBackground();
  controls_.ShowRunning(running);
  emit runningChanged(running);
}

void PublishRun::OpenLoginWindow() {
  market_.OpenLoginWindow(true);
}

void PublishRun::FocusTitleList() {
  emit titleListFocusWanted();
}

bool PublishRun::PrimeOfferForm() {
  Browser* browser = market_.OfferBrowser();
  if (!browser ||
      CurrentAddress(*browser) != QString::fromStdString(state_.endpoints.OfferFormAddress())) {
    return false;
  }
  QPointer<Browser> target(browser);
  CapturedOfferPost* captured = &state_.market.capturedOfferPost;
  // The markers only make the page's own required fields non-empty; each offer replaces them.
  // The link is clicked once both are in. The editor's marker goes in as it is: expanding it
  // would draw from the random-text pools, and an offer's choices would then depend on how often
  // the form was primed before it (a preview could not show them).
  ui::SetOfferEditorHtml(*browser, QString::fromUtf8(kEditorMarker), [target, captured](bool) {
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
  if (journal_) {
    context.journal = journal_->Sink();
    context.configurationName = state_.CurrentConfigName();
    context.account = state_.market.login.Account();
  }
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

void PublishRun::PreviewNextOffer(std::function<void(OfferPreview)> done) {
  // The run's own choice, read here on the GUI thread where the scheduler lives; the seed is
  // taken as a publication takes it, so a preview and a run seeded alike choose alike.
  const std::optional<NextRow> next = scheduler_.PeekNext(controls_.Settings());
  const int type = state_.publishTypes.Current();
  const uint64_t seed = NextCompositionSeed();
  // The composition posts nothing; the context still wants a transport.
  auto http = std::make_shared<HttpClient>(state_.endpoints, state_.sessionCookie);
  PublishContext context{
      state_.titleList, state_.publishTypes, state_.content, state_.market.capturedOfferPost, *http,
      chooseImages_};
  auto preview = std::make_shared<OfferPreview>();
  try {
    workers_.Start([context, next, type, seed, http, preview](
                       std::stop_token) { *preview = PreviewOffer(context, next, type, seed); },
                   this, [preview, done] { done(std::move(*preview)); });
  } catch (const std::system_error&) {
    OfferPreview failed;
    failed.message = kPreviewCouldNotStart;
    done(std::move(failed));
  }
}

void PublishRun::ShutDownMachine() {
  // The configuration is saved first, and only a save that wrote its values lets the machine go
  // down: a failed one would lose the run's results.
  if (!state_.CurrentConfigName().empty() && saving_) {
    QPointer<PublishRun> self(this);
    if (state_.SaveInProgress.load()) {
      // Another save is writing and would refuse ours: ours follows its end, so what is written
      // last holds the run's results.
      saving_->AfterRunningSave([self] {
        if (self) self->ShutDownMachine();
      });
      return;
    }
    saving_->SaveCurrentConfiguration([self](bool saved) {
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

void PublishRun::RunPaused(PauseReason reason, std::chrono::seconds coolDown) {
  controls_.ShowPaused(true);
  const std::string status =
      reason == PauseReason::kSignIn ? kStatusPausedSignIn : VerificationPauseText(coolDown);
  if (notifier_) notifier_->Notify(NoticeKind::kPaused, status);
  if (reason != PauseReason::kSignIn) return;
  // The marketplace ended the session: the program's login must say so, or 继续发布 would post
  // to the dead session again. One automatic try per pause, through the window's own steps.
  state_.market.login.SetLoginConfirmed(false);
  shell_.SetUserStatus(QStringLiteral("当前用户：登录已失效"));
  if (LoginWindow* login = market_.OpenLoginWindow(false)) login->TryAutomaticLogin();
}

void PublishRun::RunResumed(bool afterCoolDown) {
  controls_.ShowPaused(false);
  controls_.ShowRunning(true);
  if (afterCoolDown && notifier_) notifier_->Notify(NoticeKind::kCoolDownOver, kStatusTrialOffer);
}

void PublishRun::RunEnded(const std::string& statusText) {
  if (notifier_) notifier_->Notify(NoticeKind::kRunEnded, statusText);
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
  if (Browser* browser = market_.OfferBrowser()) browser->reload();
}

void PublishRun::ChooseType(int index) {
  state_.publishTypes.Select(index);
  shell_.ShowPage(Page::k参数设置);  // the page of `互联网浏览器2`
  if (scheduler_.Running()) scheduler_.EndRun(kStatusRunEnded);
  if (!IsLoggedIn()) {
    // The login window shows the login page in the same browser; the type's page follows the
    // login (the window opens the current type's page then).
    market_.OpenLoginWindow(false);
    return;
  }
  const std::string page = state_.publishTypes.Field(index, "发布web引用页面");
  if (!page.empty() && market_.OfferBrowser()) {
    NavigateBrowser(*market_.OfferBrowser(), QString::fromStdString(page));
  }
}

}  // namespace orvanta::ui
