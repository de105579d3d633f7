// Refreshing the picture page (the real system/temp/Pic_List.html in a real Qt WebEngine,
// offscreen) for a group of 1,000 pictures: from the refresh call until the page holds every
// tile. Budget: under 300 ms, with one script call for the batch. The library holds 1000
// records, so the biggest group has 999 pictures: that is the group measured.
//
// Run from the build folder: QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
// bench/bench_ui_picture_list (as root also QTWEBENGINE_DISABLE_SANDBOX=1).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

#include "images/ImageLibrary.h"
#include "images/ui/PicturePage.h"
#include "market/BrowserCookieJar.h"
#include "market/MarketState.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserProfile.h"

namespace {

using orvanta::ui::PicturePage;

// The biggest group there can be: the library's 1000 records are the group and its pictures.
constexpr int kPictures = orvanta::ImageLibrary::kMaxRecords - 1;

struct World {
  orvanta::MarketState market;
  QTemporaryDir profileDir;
  std::unique_ptr<orvanta::ui::BrowserProfile> profile;
  std::unique_ptr<orvanta::ui::Browser> browser;
  orvanta::ImageLibrary library;
  std::unique_ptr<PicturePage> page;
  int group = 0;
};
World* g_world = nullptr;

// Runs an event loop until `done` holds or `ms` pass, sleeping between events: the benchmark is
// the one loop owner here, and a busy wait would take the CPU the page needs.
template <class Pred>
bool WaitFor(Pred done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) {
    QEventLoop loop;
    QTimer::singleShot(2, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

QVariant Eval(const QString& expression) {
  QVariant out;
  bool got = false;
  g_world->page->Evaluate(expression, [&](const QVariant& v) {
    out = v;
    got = true;
  });
  WaitFor([&] { return got; }, 10000);
  return out;
}

void BM_RefreshPictureList(benchmark::State& state) {
  World& w = *g_world;
  for (auto _ : state) {
    (void)Eval(QStringLiteral("Del_Pic_All()"));
    auto start = std::chrono::steady_clock::now();
    bool done = false;
    w.page->Refresh(w.group, [&] { done = true; });
    WaitFor([&] { return done; }, 10000);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  int tiles = Eval(QStringLiteral("document.querySelectorAll('.tile').length")).toInt();
  state.counters["tiles"] = tiles;
  if (tiles != kPictures) state.SkipWithError("the page does not hold every tile");
}
BENCHMARK(BM_RefreshPictureList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  World world;
  g_world = &world;
  world.profile =
      std::make_unique<orvanta::ui::BrowserProfile>(world.market, world.profileDir.path());
  world.browser =
      std::make_unique<orvanta::ui::Browser>(*world.profile, QStringLiteral("互联网浏览器1"));
  world.browser->resize(1000, 700);
  world.browser->show();
  world.page = std::make_unique<PicturePage>(*world.browser, world.library);
  (void)world.library.Replace({"bench", "", "1", "3"}, {});
  world.group = world.library.AddGroup("一千张");
  std::vector<std::string> addresses;
  for (int i = 0; i < kPictures; ++i) {
    addresses.push_back("http://127.0.0.1:1/img/ibank/2024/" + std::to_string(i) + ".jpg");
  }
  (void)world.library.AddImages(world.group, addresses);
  const QString file = QStringLiteral(ORVANTA_SOURCE_DIR "/data/Pic_List.html");
  world.page->Load(file);
  if (!WaitFor(
          [] {
            return Eval(QStringLiteral("typeof Add_PicList")).toString() ==
                   QStringLiteral("function");
          },
          30000)) {
    std::fprintf(stderr, "the picture page did not load: %s\n", qPrintable(file));
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  world.page.reset();
  world.browser.reset();
  return 0;
}
