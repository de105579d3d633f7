#include "app/Pages.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

#include "captcha/ui/CaptchaPanel.h"
#include "config/LoginPanelValue.h"
#include "config/ui/ConfigUi.h"
#include "content/ui/ContentPanel.h"
#include "content/ui/SourcesPanel.h"
#include "images/ui/ImagePage.h"
#include "journal/RecentPublications.h"
#include "journal/ui/AfterRunLiveCheck.h"
#include "journal/ui/JournalResend.h"
#include "journal/ui/JournalService.h"
#include "journal/ui/JournalWindow.h"
#include "journal/ui/LastPublicationTips.h"
#include "journal/ui/LiveCheckRun.h"
#include "journal/ui/RunLogService.h"
#include "market/ui/MarketUi.h"
#include "market/ui/PasswordVault.h"
#include "notify/ui/NotifySettingsStore.h"
#include "notify/ui/RunNotifier.h"
#include "platform/Clock.h"
#include "publish/ui/OfferPreviewWindow.h"
#include "publish/ui/PublishPanel.h"
#include "publish/ui/PublishRun.h"
#include "publish/ui/TimedStartDriver.h"
#include "settings/ui/SettingsEntry.h"
#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "titles/ui/TitleGeneratorPanel.h"
#include "titles/ui/TitleListPanel.h"
#include "titles/ui/TitleTableModel.h"
#include "tools/ui/InclusionPanel.h"
#include "tools/ui/OfferManagePanel.h"
#include "tools/ui/ToolsPage.h"

namespace orvanta::ui {
namespace {

// The configuration side as the run's shut-down sees it; owned by the run.
class ShutDownSavesThroughConfig final : public QObject, public RunConfigSaving {
 public:
  ShutDownSavesThroughConfig(ConfigUi& config, PublishRun& run) : QObject(&run), config_(&config) {
    run.SetConfigSaving(this);
  }

  void SaveCurrentConfiguration(std::function<void(bool)> done) override {
    if (!config_ || !config_->StartSave(false, done)) {
      if (done) done(false);
    }
  }
  void AfterRunningSave(std::function<void()> then) override {
    // Queued: the running save's end is posted to this thread after SaveInProgress fell, so a
    // caller that saw the flag set cannot miss it, and `then` runs after the save's own
    // completion has finished.
    if (!config_) return;
    connect(
        config_, &ConfigUi::saveFinished, this, [then = std::move(then)](bool) { then(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  }

 private:
  QPointer<ConfigUi> config_;
};

struct PublishPage {
  TitleListPanel* titles = nullptr;
  LastPublicationTips* tips = nullptr;  // null without a journal
  PublishPanel* publish = nullptr;
  ConfigButtons* configButtons = nullptr;
};

// Page "发布信息": the title list on the left; publishing control, configuration buttons and the
// captcha area on the right.
PublishPage BuildPublishPage(MainWindow& window, AppState& state) {
  QWidget* page = window.PageWidget(Page::k发布信息);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(6, 6, 6, 6);

  PublishPage built;
  auto* titleArea = new QVBoxLayout;
  titleArea->setObjectName(QStringLiteral("titleArea"));
  built.titles = new TitleListPanel(window, state.titleList, state.PublishRunActive, page);
  if (state.journal && state.configStore) {
    // Read on a worker of its own, from a connection of its own: a hover never waits for the
    // database on the GUI thread, nor behind the journal window's reads.
    auto* tips = new LastPublicationTips(state.configStore->DatabasePath(),
                                         *built.titles->View()->viewport(), built.titles);
    built.tips = tips;
    built.titles->Model()->SetLastPublicationLookup(
        [tips](const std::string& title) { return tips->TextFor(title); });
  }
  titleArea->addWidget(built.titles);
  row->addLayout(titleArea, 1);

  auto* side = new QVBoxLayout;
  row->addLayout(side);
  built.publish = new PublishPanel(window, state.publishTypes, page);
  side->addWidget(built.publish);
  built.configButtons = new ConfigButtons(page);
  side->addWidget(built.configButtons);
  side->addWidget(BuildCaptchaPanel(page));
  side->addStretch(1);
  return built;
}

// Page "标题设置": the title generator, which fills the publishing page's title list.
TitleGeneratorPanel* BuildTitleSettingsPage(MainWindow& window, AppState& state,
                                            TitleListPanel& titles) {
  QWidget* page = window.PageWidget(Page::k标题设置);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* generator = new TitleGeneratorPanel(window, state.titleList, titles, page);
  layout->addWidget(generator);
  return generator;
}

// "发布记录" opens the journal's window, built at the first press and kept for the next (its
// filters stay as the seller left them); new entries show while it is open.
// "核对上线" in it runs the live check over the window's period and shows the marks it wrote.
// "重新发布选中" / "重新发布全部失败" in it select the titles for the run's next start.
void WireJournalWindow(MainWindow& window, JournalStore& store, PublishPanel& publish,
                       JournalService& journal, LiveCheckRun& liveCheck, LastPublicationTips* tips,
                       TitleList& titleList, MarketSession& session, PublishRun& run,
                       TitleListPanel& titles, std::shared_ptr<RunLogStore> runLog) {
  auto shown = std::make_shared<QPointer<JournalWindow>>();
  // The title list's tooltips say what the journal holds: a new entry or a clear changes it.
  if (tips)
    QObject::connect(&journal, &JournalService::entriesWritten, tips, [tips] { tips->Forget(); });
  QObject::connect(&publish, &PublishPanel::journalClicked, &window,
                   [&window, &store, &liveCheck, shown, tips, &titleList, &session, &run, &titles,
                    runLog] {
                     if (!*shown) {
                       auto* w = new JournalWindow(store, &window);
                       *shown = w;
                       w->SetRunLog(runLog);
                       auto* resend = new JournalResend(
                           *w, store, titleList, [&session] { return session.Login().Account(); },
                           [&run] { return run.Scheduler().Running(); });
                       // Appended titles: the list's caption counts them.
                       QObject::connect(resend, &JournalResend::finished, &titles,
                                        [&titles] { titles.UpdateTitleCount(); });
                       if (tips)
                         QObject::connect(w, &JournalWindow::cleared, tips,
                                          [tips] { tips->Forget(); });
                       QObject::connect(w, &JournalWindow::liveCheckRequested, &liveCheck,
                                        [&liveCheck, w](const JournalFilter& period) {
                                          const QPointer<JournalWindow> line(w);
                                          liveCheck.Start(
                                              period,
                                              [line](const LiveCheckResult&) {
                                                if (line) line->ShowLiveMarks();
                                              },
                                              [line](const QString& text) {
                                                if (line) line->ShowStatusLine(text);
                                              });
                                        });
                     }
                     (*shown)->Open();
                   });
  QObject::connect(&journal, &JournalService::entriesWritten, &window, [shown] {
    if (*shown && (*shown)->isVisible()) (*shown)->Refresh();
  });
}

// The log of the runs, beside the journal (none without one). Made before the run and the
// notifier: they reach it through signals only, so it may go first; its store is shared with
// the journal window's reader.
RunLogService* BuildRunLog(MainWindow& window, AppState& state) {
  if (!state.journal || !state.configStore) return nullptr;
  return new RunLogService(window,
                           std::make_shared<RunLogStore>(state.configStore->DatabasePath()));
}

// The run's events and every notice a channel could not take go into the log of the runs.
void WireRunLog(RunLogService& log, PublishRun& run, RunNotifier& notifier) {
  QObject::connect(&run, &PublishRun::runEvent, &log, &RunLogService::Record);
  QObject::connect(&notifier, &RunNotifier::channelFailed, &log,
                   [&log](const QString& channel, const QString& problem, int attempts,
                          const QString& configuration, const QString& account) {
                     QString text = channel + QStringLiteral("：") + problem;
                     if (attempts > 1) text += QStringLiteral("（共试 %1 次）").arg(attempts);
                     log.Record(RunEventKind::kNoticeFailed, text, configuration, account);
                   });
}

PublishRun* WireRun(MainWindow& window, AppState& state, MarketUi& market, PublishPage& page,
                    LiveCheckRun* liveCheck, RunLogService* runLog) {
  RunModels models{.titles = state.titleList,
                   .types = state.publishTypes,
                   .content = state.content,
                   .images = state.imageLibrary,
                   .inFlight = state.publicationsInFlight,
                   .runActive = state.PublishRunActive,
                   .saveInProgress = state.SaveInProgress,
                   .configurationName = [&state] { return state.CurrentConfigName(); },
                   .powerControl = state.powerControl,
                   .demoMode = state.demoMode};
  auto* run = new PublishRun(window, std::move(models), *page.publish, market);
  if (state.journal && liveCheck) {
    // After the run: destroyed after it, so the run's workers are joined before the sink goes.
    auto* journal = new JournalService(window, *state.journal);
    run->SetJournal(journal);
    // The run's end writes what it queued; workers still in flight add theirs later, and their
    // own drains write them.
    QObject::connect(run, &PublishRun::runningChanged, journal, [journal](bool running) {
      if (!running) journal->FlushInBackground();
    });
    window.AddTeardownHook([journal] { journal->FinishBeforeWindowGoes(); });
    WireJournalWindow(window, *state.journal, *page.publish, *journal, *liveCheck, page.tips,
                      state.titleList, state.marketSession, *run, *page.titles,
                      runLog ? runLog->Store() : nullptr);
    auto* afterRun = new AfterRunLiveCheck(
        window, *journal, *liveCheck,
        [box = QPointer<QCheckBox>(&page.publish->AutoLiveCheck())] {
          return box && box->isChecked();
        },
        run);
    QObject::connect(run, &PublishRun::runEnded, afterRun, &AfterRunLiveCheck::RunEnded);
  }
  if (state.journal && state.configStore) {
    // The workers' "published lately?" reads, on a connection of their own.
    auto recent = std::make_shared<RecentPublications>(state.configStore->DatabasePath());
    run->SetRecentCheck([recent](const std::string& account, std::string_view title, int days) {
      const auto now = std::chrono::duration_cast<std::chrono::seconds>(
          RealClock().WallNow().time_since_epoch());
      return RecentSkipFor(*recent, account, title, days, now.count(),
                           QDateTime::currentDateTime().offsetFromUtc());
    });
  }
  // Direct: the program ends only once the run has ended.
  QObject::connect(&window, &MainWindow::runStopWanted, run, &PublishRun::StopForOther);
  PublishPanel* publish = page.publish;
  QObject::connect(publish, &PublishPanel::startClicked, run, [run] { run->StartRun(); });
  QObject::connect(publish, &PublishPanel::stopClicked, run, [run] { run->StopRun(); });
  QObject::connect(publish, &PublishPanel::refreshClicked, run, &PublishRun::RefreshPage);
  QObject::connect(publish, &PublishPanel::typeChosen, run, &PublishRun::ChooseType);
  auto* preview = new OfferPreviewWindow(window, *run, market.Profile());
  QObject::connect(publish, &PublishPanel::previewClicked, preview, &OfferPreviewWindow::ShowNext);
  TitleListPanel* titles = page.titles;
  QObject::connect(run, &PublishRun::runningChanged, titles, &TitleListPanel::SetRunning);
  QObject::connect(run, &PublishRun::titleListFocusWanted, titles,
                   [titles] { titles->View()->setFocus(); });
  window.AddLockHook([guarded = QPointer<PublishPanel>(publish)](bool locked) {
    if (guarded) guarded->ShowLocked(locked);
  });
  return run;
}

ConfigUi* WireConfig(MainWindow& window, AppState& state, WindowControls controls,
                     PublishPage& page, MarketUi& market, PublishRun& run) {
  ConfigWorkspace workspace{.store = state.configStore.get(),
                            .currentName = state.currentConfig,
                            .load = state.load,
                            .saveInProgress = state.SaveInProgress,
                            .titles = state.titleList,
                            .content = state.content,
                            .images = state.imageLibrary,
                            .publishTypes = state.publishTypes,
                            .publicationsInFlight = state.publicationsInFlight,
                            .login = state.market.login};
  auto* config = new ConfigUi(window, workspace, std::move(controls));
  page.configButtons->ConnectTo(*config);
  QObject::connect(config, &ConfigUi::titleCountCaptionChanged, page.titles,
                   &TitleListPanel::SetCountCaption);
  QObject::connect(config, &ConfigUi::titleImportAvailable, page.titles,
                   &TitleListPanel::SetImportButtonVisible);
  new ShutDownSavesThroughConfig(*config, run);
  // Direct: a save, load or switch goes on only once the run has ended.
  QObject::connect(config, &ConfigUi::runStopWanted, &run, &PublishRun::StopForOther);
  QObject::connect(config, &ConfigUi::savedAs, &market, &MarketUi::CarryRememberedPassword);
  QObject::connect(config, &ConfigUi::titleLoadFinished, &market, &MarketUi::configurationLoaded);

  QPointer<ConfigUi> guarded(config);
  // A load still running: the close waits for the whole list before it asks anything.
  window.SetCloseWaitHook([guarded](std::function<void()> retry) {
    return guarded && guarded->CloseAfterLoad(std::move(retry));
  });
  // "是" to "是否保存配置信息？": the closing save; the window stays until it has written.
  window.SetSaveOnCloseHook([guarded] { return guarded && guarded->StartSave(true); });
  // Closing with no configuration: offer to save it under a name; that save ends the program.
  window.SetCloseWithoutConfigHook(
      [guarded] { return guarded && guarded->OpenManager(ConfigManagerMode::k保存配置, true); });
  QObject::connect(config, &ConfigUi::closingSaveWritten, &window,
                   [&window] { (void)window.EndProgram(); });
  return config;
}

}  // namespace

MarketUiSetup MarketUiSetupFor(AppState& state) {
  MarketUiSetup setup;
  setup.demoMode = state.demoMode;
  setup.demoDirectory = state.demoDirectory;
  setup.configurationName = [&state] { return state.CurrentConfigName(); };
  setup.configurationLoaded = [&state] { return state.load.ConfigLoadFinished.load(); };
  setup.rememberedAccount = [&state](const std::string& configName, bool* readable) {
    if (!state.configStore) return std::string();
    DbResult<std::string> panel = state.configStore->EffectiveValue(configName, "登录面板参数");
    // A failed read is no "no remembered account": the login window says the configuration is
    // unreadable.
    if (panel.IsFailed()) {
      *readable = false;
      return std::string();
    }
    return ReadLoginAccount(panel.ValueOr(std::string()), readable);
  };
  return setup;
}

WindowParts PopulatePages(MainWindow& window, AppState& state, MarketUi* market) {
  PageSteps steps(window, state, market);
  steps.StartBrowserEngine();
  while (steps.BuildNext()) {
  }
  return steps.Parts();
}

struct PageSteps::Panels {
  PublishPage publishPage;
  TitleGeneratorPanel* generator = nullptr;
  ContentPanel* content = nullptr;
  ImagePage* images = nullptr;
  SourcesPanel* sources = nullptr;
  std::vector<QWidget*> inputs;
  ToolsPanels tools;
  SettingsEntry* settings = nullptr;
};

PageSteps::PageSteps(MainWindow& window, AppState& state, MarketUi* market)
    : window_(window), state_(state), panels_(std::make_unique<Panels>()) {
  parts_.market = market;
}

PageSteps::~PageSteps() = default;

void PageSteps::StartBrowserEngine() {
  if (!parts_.market)
    parts_.market = new MarketUi(window_, state_.marketSession, MarketUiSetupFor(state_));
  // Header object 8 opens the login window (not modal).
  window_.SetLoginRequestedHook([guarded = QPointer<MarketUi>(parts_.market)] {
    if (guarded) guarded->OpenLoginWindow(false);
  });
}

bool PageSteps::BuildNext() {
  MainWindow& window = window_;
  AppState& state = state_;
  MarketUi* market = parts_.market;
  Panels& p = *panels_;
  switch (next_++) {
    case 0:
      p.publishPage = BuildPublishPage(window, state);
      window.SetSavingLabelHost(*p.publishPage.titles);
      return true;
    case 1:
      p.generator = BuildTitleSettingsPage(window, state, *p.publishPage.titles);
      return true;
    case 2:
      p.content = BuildContentPage(window, state.content, state.endpoints,
                                   *window.PageWidget(Page::k内容管理),
                                   p.publishPage.publish->ControlGroup());
      return true;
    case 3:
      p.images = BuildImagePage(window, state.imageLibrary, state.endpoints, state.sessionCookie,
                                state.ProgramDirectory, *market->ImageBrowser(),
                                *window.PageWidget(Page::k图片设置));
      return true;
    case 4:
      p.sources = BuildSourcesPage(window, state.content, *window.PageWidget(Page::k段落设置));
      return true;
    case 5:
      p.inputs = BuildParameterPage(*market, *window.PageWidget(Page::k参数设置));
      return true;
    case 6:
      p.tools =
          BuildToolsPage(window, state.marketSession, *market, *window.PageWidget(Page::k排名优化));
      // On every page, and offered by the tools when a portal setting is missing.
      p.settings = SettingsEntry::Install(window, *window.statusBar(), state.endpointSettings,
                                          state.ProgramDirectory, state.demoMode);
      QObject::connect(p.tools.manage, &OfferManagePanel::settingsWanted, p.settings,
                       &SettingsEntry::Open);
      QObject::connect(p.tools.inclusion, &InclusionPanel::settingsWanted, p.settings,
                       &SettingsEntry::Open);
      return true;
    case 7: {
      if (state.journal) {
        parts_.liveCheck =
            new LiveCheckRun(window, state.marketSession, *state.journal, *market, &window);
      }
      RunLogService* runLog = BuildRunLog(window, state);
      PublishRun* run = WireRun(window, state, *market, p.publishPage, parts_.liveCheck, runLog);
      // Made after the run, so destroyed after it: the run tells them of its end until the last.
      auto* notifySettings = new NotifySettingsStore(
          [market = QPointer<MarketUi>(market)] {
            return market ? market->Vault() : std::shared_ptr<PasswordVault>();
          },
          &window);
      notifySettings->Load();
      auto* notifier = new RunNotifier(
          window, state.market.login, [&state] { return state.CurrentConfigName(); },
          state.endpoints.CaFile);
      notifier->SetSettings(notifySettings);
      run->SetNotifier(notifier);
      run->SetNotifySettings(notifySettings);
      new TimedStartDriver(window, *run, notifier);
      p.settings->SetNotify(*notifySettings, *notifier);
      if (runLog) WireRunLog(*runLog, *run, *notifier);
      WindowControls controls;
      controls.intervalFrom = &p.publishPage.publish->IntervalFrom();
      controls.intervalTo = &p.publishPage.publish->IntervalTo();
      controls.titlePattern = &p.generator->Pattern();
      for (int i = 0; i < 3; ++i) controls.words[i] = &p.generator->Words(i);
      controls.content = p.content;
      controls.sources = p.sources;
      controls.inputs = std::move(p.inputs);
      PublishPanel& publish = *p.publishPage.publish;
      controls.extras = {.countLimitOn = &publish.CountLimitOn(),
                         .countLimit = &publish.CountLimit(),
                         .shutDownWhenDone = &publish.ShutDownWhenDone(),
                         .timedShutDownOn = &publish.TimedShutDownOn(),
                         .shutDownTime = &publish.ShutDownTime(),
                         .retries = &publish.Retries(),
                         .failureLoop = &publish.FailureLoop(),
                         .hoursOn = &publish.HoursOn(),
                         .hoursFrom = &publish.HoursFrom(),
                         .hoursTo = &publish.HoursTo(),
                         .dailyCapOn = &publish.DailyCapOn(),
                         .dailyCap = &publish.DailyCap(),
                         .timedStartOn = &publish.TimedStartOn(),
                         .timedStart = &publish.TimedStart(),
                         .recentSkipOn = &publish.RecentSkipOn(),
                         .recentSkipDays = &publish.RecentSkipDaysBox(),
                         .autoLiveCheck = &publish.AutoLiveCheck(),
                         .sequentialPictures = &p.images->SequentialPictures(),
                         .album = &p.images->AlbumNumber(),
                         .offerType = &p.tools.manage->OfferType(),
                         .offerKind = &p.tools.manage->OfferKind(),
                         .firstPage = &p.tools.manage->FirstPage(),
                         .lastPage = &p.tools.manage->LastPage(),
                         .inclusionKeyword = &p.tools.inclusion->Keyword(),
                         .inclusionPeriod = &p.tools.inclusion->Period()};
      parts_.run = run;
      parts_.config = WireConfig(window, state, std::move(controls), p.publishPage, *market, *run);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orvanta::ui
