#include "publish/ui/PublishRun.h"

#include <QDateTime>
#include <QTimer>

#include "content/ContentState.h"
#include "images/ImageLibrary.h"
#include "market/MarketSession.h"
#include "publish/PublicationsInFlight.h"
#include "publish/PublishTypes.h"
#include "titles/TitleList.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "market/CapturedOfferPost.h"
#include "market/LoginState.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "platform/HttpClient.h"
#include "platform/Random.h"
#include "publish/OfferListLookup.h"
#include "tools/OfferActions.h"
#include "publish/PowerControl.h"
#include "publish/RunJournalSink.h"
#include "publish/ui/OfferFormCapture.h"
#include "notify/ui/NotifySettingsStore.h"
#include "notify/ui/RunNotifier.h"

namespace orvanta::ui {
namespace {

constexpr char kStatusPoweringOff[] = "正在关闭计算机...";

}  // namespace

PublishRun::PublishRun(Shell& shell, RunModels models, RunControls& controls, MarketUi& market)
    : QObject(&shell.Frame()),
      shell_(shell),
      models_(std::move(models)),
      controls_(controls),
      market_(market),
      timer_(new QTimer(this)),
      scheduler_(models_.titles, models_.types, market.Session().Market().capturedOfferPost, *this,
                 *this, RealClock()),
      capture_(new OfferFormCapture(market, this)) {
  setObjectName(QStringLiteral("PublishRun"));
  timer_->setObjectName(QStringLiteral("时钟1"));
  connect(timer_, &QTimer::timeout, this, [this] { scheduler_.Tick(); });
  chooseImages_ = [images = &models_.images] { return images->ChooseOfferImages(); };
  pictureShortage_ = [images = &models_.images] { return images->OfferPictureShortage(); };
  // A run paused on a lost login goes on by itself once the login window has logged in again.
  connect(&market_, &MarketUi::loginConfirmed, this, [this] {
    if (scheduler_.Paused() == PauseReason::kSignIn) scheduler_.Resume();
  });
  // After a login the browser opens the current publish type's page.
  market_.SetPublishPageAddressProvider([types = &models_.types] {
    return QString::fromStdString(types->Field(types->Current(), "发布web引用页面"));
  });
}

PublishRun::~PublishRun() {
  timer_->stop();
  models_.runActive = false;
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
  return market_.Session().LoggedIn();
}

void PublishRun::ShowStatus(const std::string& text) {
  lastStatus_ = text;
  // A run from one selected row keeps saying where it goes.
  if (!rangeNote_.empty() && text.starts_with(kCountdownPrefix)) {
    shell_.ShowStatus(QString::fromStdString(text + rangeNote_));
    return;
  }
  shell_.ShowStatus(QString::fromStdString(text));
}

void PublishRun::RunStateChanged(bool running) {
  models_.runActive = running;
  if (running) LogEvent(RunEventKind::kStarted, "开始发布");
  if (!running) rangeNote_.clear();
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
  return capture_->Prime();
}

namespace {

// The capture as it is now, for one job: a later fresh capture (a start, a preview, a change of
// type) never changes what a composition already under way posts.
std::shared_ptr<CapturedOfferPost> CaptureSnapshot(const CapturedOfferPost& captured) {
  auto snapshot = std::make_shared<CapturedOfferPost>();
  snapshot->Set(captured.Text(), captured.Charset());
  return snapshot;
}

}  // namespace

bool PublishRun::StartWorker(const PublishJob& taken) {
  PublishJob job = taken;
  // The offer the seller previewed is the one that goes out.
  if (const auto seed = previewSeed_.Take(job.row, job.title, job.typeIndex)) {
    job.compositionSeed = seed;
  }
  auto http = market_.Session().SharedClient();
  std::shared_ptr<const OfferLookup> lookup =
      lookup_ ? lookup_
              : std::make_shared<OfferListLookup>(*http, OfferManageAddress(market_.Session().StartEndpoints(), 1),
                                                  submitTimeout_);
  auto captured = CaptureSnapshot(market_.Session().Market().capturedOfferPost);
  PublishContext context{
      models_.titles, models_.types, models_.content, *captured, *http,
      chooseImages_,    lookup.get(),        submitTimeout_};
  context.pictureShortage = pictureShortage_;
  if (journal_) {
    context.journal = journal_->Sink();
    context.configurationName = models_.configurationName();
    context.account = market_.Session().Login().Account();
  }
  if (const int days = controls_.RecentSkipDays(); recentCheck_ && days > 0) {
    context.recentSkip = [check = recentCheck_, account = market_.Session().Login().Account(),
                          days](std::string_view title) { return check(account, title, days); };
  }
  PublicationsInFlight* inFlight = &models_.inFlight;
  inFlight->Begin();
  auto outcome = std::make_shared<PublishOutcome>(PublishOutcome::kFailed);
  try {
    workers_.Start(
        [this, context, job, http, lookup, captured, inFlight, outcome](std::stop_token) {
          *outcome = PublishOffer(context, job);
          scheduler_.ReportResult(job, *outcome);
          inFlight->End();
        },
        this,
        [this, job, outcome] {
          if (*outcome == PublishOutcome::kSkipped) scheduler_.TakeNextSoon(job);
        });
  } catch (const std::system_error&) {
    inFlight->End();
    return false;
  }
  return true;
}

void PublishRun::PreviewNextOffer(bool freshForm, std::function<void(OfferPreview)> done) {
  // Nothing to capture for: the composition says why at once.
  const bool composable =
      models_.types.Current() != 0 && models_.titles.RowCount() > 0;
  if (!freshForm || scheduler_.Running() || !composable) {
    ComposePreview(std::move(done));
    return;
  }
  QPointer<PublishRun> self(this);
  capture_->CaptureAfresh([self, done = std::move(done)](bool) mutable {
    // Without a capture the composition gives the run's advice.
    if (self) self->ComposePreview(std::move(done));
  });
}

void PublishRun::ComposePreview(std::function<void(OfferPreview)> done) {
  // The run's own choice, read here on the GUI thread where the scheduler lives; the seed is
  // taken as a publication takes it, and kept for the publication it shows.
  const std::optional<NextRow> next = scheduler_.PeekNext(controls_.Settings());
  const int type = models_.types.Current();
  const uint64_t seed = NextCompositionSeed();
  // The composition posts nothing; the context still wants a transport.
  auto http = market_.Session().SharedClient();
  auto captured = CaptureSnapshot(market_.Session().Market().capturedOfferPost);
  PublishContext context{
      models_.titles, models_.types, models_.content, *captured, *http, chooseImages_};
  context.pictureShortage = pictureShortage_;
  auto preview = std::make_shared<OfferPreview>();
  QPointer<PublishRun> self(this);
  try {
    workers_.Start(
        [context, next, type, seed, http, captured, preview](std::stop_token) {
          *preview = PreviewOffer(context, next, type, seed);
        },
        this,
        [self, preview, type, seed, done] {
          if (self) {
            if (preview->message.empty()) {
              self->previewSeed_.Keep(preview->row, preview->title, type, seed);
            } else {
              self->previewSeed_.Forget();
            }
          }
          done(std::move(*preview));
        });
  } catch (const std::system_error&) {
    OfferPreview failed;
    failed.message = kPreviewCouldNotStart;
    done(std::move(failed));
  }
}

void PublishRun::ShutDownMachine() {
  // The configuration is saved first, and only a save that wrote its values lets the machine go
  // down: a failed one would lose the run's results.
  if (!models_.configurationName().empty() && saving_) {
    QPointer<PublishRun> self(this);
    if (models_.saveInProgress.load()) {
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
  if (models_.demoMode) {
    ShowStatus(kStatusDemoPowerOff);
    return;
  }
  if (!models_.powerControl) return;
  ShowStatus(kStatusPoweringOff);
  QPointer<PublishRun> self(this);
  models_.powerControl->PowerOff([self](bool accepted) {
    if (self && !accepted) self->ShowStatus(kStatusPowerOffRefused);
  });
}

void PublishRun::RunPaused(PauseReason reason, std::chrono::seconds coolDown) {
  controls_.ShowPaused(true);
  const std::string status =
      reason == PauseReason::kSignIn ? kStatusPausedSignIn : VerificationPauseText(coolDown);
  LogEvent(RunEventKind::kPaused, status);
  if (notifier_) notifier_->Notify(NoticeKind::kPaused, status);
  if (reason != PauseReason::kSignIn) return;
  // The marketplace ended the session: the program's login must say so, or 继续发布 would post
  // to the dead session again. One automatic try per pause, through the window's own steps.
  market_.Session().Login().SetLoginConfirmed(false);
  shell_.SetUserStatus(QStringLiteral("当前用户：登录已失效"));
  if (LoginWindow* login = market_.OpenLoginWindow(false)) login->TryAutomaticLogin();
}

void PublishRun::RunResumed(bool afterCoolDown) {
  controls_.ShowPaused(false);
  controls_.ShowRunning(true);
  LogEvent(afterCoolDown ? RunEventKind::kCoolDownOver : RunEventKind::kResumed,
           afterCoolDown ? kStatusTrialOffer : "继续发布");
  if (afterCoolDown && notifier_) notifier_->Notify(NoticeKind::kCoolDownOver, kStatusTrialOffer);
}

void PublishRun::RunEnded(const std::string& statusText) {
  LogEvent(RunEventKind::kEnded, statusText);
  if (notifier_) notifier_->Notify(NoticeKind::kRunEnded, statusText);
  emit runEnded(QString::fromStdString(statusText), scheduler_.LastTally().succeeded, startedUtc_);
}

void PublishRun::LogEvent(RunEventKind kind, const std::string& text) {
  emit runEvent(kind, QString::fromStdString(text),
                QString::fromStdString(models_.configurationName()),
                QString::fromStdString(market_.Session().Login().Account()));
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
  models_.types.Select(index);
  shell_.ShowPage(Page::k参数设置);  // the page of `互联网浏览器2`
  if (scheduler_.Running()) scheduler_.EndRun(kStatusRunEnded);
  // The form captured under the type before is not this type's form.
  capture_->Drop();
  previewSeed_.Forget();
  if (!IsLoggedIn()) {
    // The login window shows the login page in the same browser; the type's page follows the
    // login (the window opens the current type's page then).
    market_.OpenLoginWindow(false);
    return;
  }
  const std::string page = models_.types.Field(index, "发布web引用页面");
  if (!page.empty() && market_.OfferBrowser()) {
    NavigateBrowser(*market_.OfferBrowser(), QString::fromStdString(page));
  }
}

// The checks a start needs beyond the scheduler's own, and what the start tells the seller.
void PublishRun::StartRun() {
  if (scheduler_.Running()) {
    scheduler_.StartRun();  // the press ends the run
    return;
  }
  if (const std::string refusal = StartRefusal(); !refusal.empty()) {
    ShowStatus(refusal);
    return;
  }
  const auto ranges = models_.titles.SelectedRanges();
  // A selection the journal sent again is published alone, not to the end of the list.
  const bool singleRow = ranges.size() == 1 && ranges.front().first == ranges.front().second &&
                         !models_.titles.IsResendSelection();
  // The seller may have changed the form since the last capture: a start takes it afresh (not
  // while running: the press stops the run, and its workers still compose from the capture).
  capture_->Drop();
  startedUtc_ = QDateTime::currentSecsSinceEpoch();
  scheduler_.StartRun();
  if (!scheduler_.Running()) return;
  // The countdown beside it is long already: it keeps the note short.
  rangeNote_ = StartRangeNote(singleRow, true);
  if (!rangeNote_.empty())
    shell_.ShowStatus(QString::fromStdString(StartRangeNote(singleRow, false)));
}

std::string PublishRun::StartRefusal() const {
  // Every row would fail for want of pictures, each retried in vain.
  if (const auto group = models_.images.EmptyCurrentGroupName()) {
    return "打勾的图片分组“" + *group + "”中没有图片";
  }
  return {};
}

std::string PublishRun::StartRangeNote(bool singleRowSelected, bool brief) const {
  // One selected row runs to the end of the list, which a seller may not expect.
  if (!singleRowSelected) return {};
  const std::string row = std::to_string(scheduler_.CurrentRow() + 1);
  const bool toTheEnd = !controls_.Settings().countLimitOn;
  if (brief) return "（第 " + row + " 行起" + (toTheEnd ? "至列表末尾）" : "）");
  return "将从第 " + row + " 行开始发布" + (toTheEnd ? "，直到列表末尾" : "");
}

}  // namespace orvanta::ui
