// Process-wide state: one object created at start-up and handed to whoever needs it (no global
// singletons). It lives until the process ends.
//
// Thread-safety: each member guards itself (atomics, or the model's own lock).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "config/CurrentConfigName.h"
#include "config/LoadProgress.h"
#include "content/ContentState.h"
#include "images/ImageLibrary.h"
#include "journal/JournalStore.h"
#include "market/MarketSession.h"
#include "market/MarketState.h"
#include "platform/Cookies.h"
#include "platform/EndpointSettings.h"
#include "platform/Endpoints.h"
#include "publish/PowerControl.h"
#include "publish/PublicationsInFlight.h"
#include "publish/PublishTypes.h"
#include "shell/MainWindow.h"
#include "titles/TitleList.h"

namespace orvanta {

// The title list as the placeholder expansion sees it (【插入标题】 and 【随机标题】).
class TitleListSource final : public TitleSource {
 public:
  explicit TitleListSource(const TitleList& list) : list_(list) {}
  [[nodiscard]] std::string CurrentTitle() const override { return list_.CurrentTitle(); }
  [[nodiscard]] std::string RandomTitle() const override { return list_.RandomTitle(); }

 private:
  const TitleList& list_;
};

struct AppState {
  AppState() { content.SetTitleSource(std::make_shared<TitleListSource>(titleList)); }

  // Directory of the program file, without a trailing separator; dat.db, Config.ini and
  // system/temp/Pic_List.html lie there.
  std::string ProgramDirectory;
  // The endpoints as start-up settled them (file, then command line). They never change after
  // start, so any thread may read them; what the settings window saves while the program runs is
  // in `endpointSettings` (use its Effective(endpoints) where a setting takes effect at once).
  Endpoints endpoints;
  EndpointSettings endpointSettings;
  bool demoMode = false;
  // --demo: the per-user folder of the demo's own dat.db copy and browser profile (DemoMode.h).
  std::string demoDirectory;

  // The one database object, opened on ProgramDirectory + "/dat.db" at start.
  std::unique_ptr<ConfigStore> configStore;
  // The publish journal, in the same dat.db as configStore (opened beside it at start); null
  // where no database was opened (window tests without one).
  std::unique_ptr<JournalStore> journal;
  LoadProgress load;
  std::atomic<bool> SaveInProgress{false};

  // The title list: rows and selection, shared by the pages, the publishing run and loads.
  TitleList titleList;
  // True while a publishing run is active (the title list refuses deletions then).
  std::atomic<bool> PublishRunActive{false};
  // Publications still running (a stopped run's workers finish on their own).
  PublicationsInFlight publicationsInFlight;
  // The publish types and `CurrentPublishType` (the radio buttons `fabuleixing1`..4 follow it).
  PublishTypeList publishTypes;
  // Powers the machine off after a run's shut-down; null (tests): nothing is powered off.
  std::shared_ptr<PowerControl> powerControl;

  // Descriptions, labels, sentence and paragraph pools, and the titles the expansion sees.
  ContentState content;

  // Picture groups, the current group and the choice of pictures for offers.
  ImageLibrary imageLibrary;

  // The marketplace session's cookie text (sent by every marketplace request).
  SessionCookie sessionCookie;
  // Captured offer body, login flags, mirror of the embedded browser's cookies.
  MarketState market;
  // What the panels that talk to the marketplace are handed (a view onto the members above).
  MarketSession marketSession{endpoints, endpointSettings, sessionCookie, market};

  // The configuration the window holds; guards itself.
  orvanta::CurrentConfigName currentConfig;
  [[nodiscard]] std::string CurrentConfigName() const { return currentConfig.Get(); }
  void SetCurrentConfigName(std::string name) { currentConfig.Set(std::move(name)); }
};

// What the main window reads of the state.
[[nodiscard]] inline ui::MainWindowFacts WindowFactsOf(AppState& state) {
  return {.programDirectory = state.ProgramDirectory,
          .demoMode = state.demoMode,
          .demoDirectory = state.demoDirectory,
          .saveInProgress = [&state] { return state.SaveInProgress.load(); },
          .configName = [&state] { return state.CurrentConfigName(); },
          .publicationsInFlight = [&state] { return state.publicationsInFlight.Count(); },
          .waitForPublications =
              [&state](std::chrono::seconds limit, std::stop_token stop) {
                (void)state.publicationsInFlight.WaitIdle(limit, stop);
              }};
}

}  // namespace orvanta
