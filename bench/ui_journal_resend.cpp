// "重新发布全部失败" in the window "发布记录" (offscreen) over 100,000 failed entries, with a title
// list of 1,000,000 titles shown in its table: half of the failures' titles are in the list
// (their rows get selected, status emptied), the other half are appended after the question
// (answered at once by the test hook). Each figure runs from the press to the window's line
// saying what was selected. Budget: the longest the GUI thread was held between two events while
// the entries are sent again, 50 ms (printed at the end); the journal reads and the list's pass
// run on workers.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "journal/JournalStore.h"
#include "journal/ui/JournalResend.h"
#include "journal/ui/JournalWindow.h"
#include "shell/Dialogs.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "titles/TitleList.h"
#include "titles/ui/TitleTableModel.h"

namespace {

using orvanta::JournalEntry;
using orvanta::JournalOutcome;

constexpr int kFailures = 100'000;
constexpr int kTitles = 1'000'000;
constexpr char kAccount[] = "shop_seller01";

// About 30 characters, like a seller's titles.
std::string TitleNumber(int i) {
  return "女装连衣裙夏季新款韩版修身显瘦雪纺长裙" + std::to_string(i);
}

struct World {
  World() {
    if (!orvanta::testing::BuildDemoDatabase(dir.Path())) std::abort();
    store = std::make_unique<orvanta::JournalStore>(dir.File("dat.db"));
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::vector<JournalEntry> batch;
    for (int i = 0; i < kFailures; ++i) {
      JournalEntry e;
      e.timeUtc = now - static_cast<std::int64_t>(kFailures - i) * 20;
      e.configuration = "默认配置";
      e.account = kAccount;
      // Even numbers are list rows; odd ones beyond the list are appended.
      e.title = TitleNumber(i % 2 == 0 ? i : kTitles + i);
      e.outcome = JournalOutcome::kFailed;
      e.reason = "网络错误";
      batch.push_back(std::move(e));
      if (batch.size() == 10000) {
        if (!store->Append(batch)) std::abort();
        batch.clear();
      }
    }
    window = std::make_unique<orvanta::ui::JournalWindow>(*store);
    resend = new orvanta::ui::JournalResend(
        *window, *store, titles, [] { return std::string(kAccount); }, [] { return false; });
    titleModel = std::make_unique<orvanta::ui::TitleTableModel>(titles);
    titleView.setModel(titleModel.get());
    titleView.resize(800, 600);
    titleView.show();
    window->Open();
  }

  void FillTitles() {
    titles.Clear();
    std::vector<std::string> owned;
    owned.reserve(kTitles);
    for (int i = 0; i < kTitles; ++i) owned.push_back(TitleNumber(i));
    std::vector<orvanta::TitleRowInput> rows;
    rows.reserve(kTitles);
    for (int i = 0; i < kTitles; ++i)
      rows.push_back(
          {owned[static_cast<size_t>(i)], "", i % 2 == 0 ? "发布失败[原因]:网络错误" : ""});
    titles.Assign(rows);
  }

  orvanta::testing::TempDir dir;
  std::unique_ptr<orvanta::JournalStore> store;
  orvanta::TitleList titles;
  std::unique_ptr<orvanta::ui::JournalWindow> window;
  orvanta::ui::JournalResend* resend = nullptr;  // owned by the window
  std::unique_ptr<orvanta::ui::TitleTableModel> titleModel;
  QTableView titleView;
};
World* g_world = nullptr;
double g_longestTurnMs = 0;

void BM_ResendEveryFailure(benchmark::State& state) {
  auto* button = g_world->window->findChild<QPushButton*>(QStringLiteral("重新发布全部失败_按钮"));
  size_t selected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_world->FillTitles();
    QApplication::processEvents();
    state.ResumeTiming();
    bool done = false;
    auto c = QObject::connect(g_world->resend, &orvanta::ui::JournalResend::finished,
                              [&](const QString&) { done = true; });
    orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
    QElapsedTimer total, turn;
    total.start();
    turn.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      g_longestTurnMs = std::max(g_longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
      turn.restart();
    });
    tick.start(1);
    button->click();
    if (!orvanta::testing::WaitUntil([&] { return done; }, 120000)) std::abort();
    // The list's view catches up with the selection and the appended rows.
    QApplication::processEvents();
    state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
    QObject::disconnect(c);
    selected = g_world->titles.SelectedCount();
  }
  state.counters["selected"] = double(selected);
  state.counters["titles"] = double(g_world->titles.RowCount());
}

BENCHMARK(BM_ResendEveryFailure)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orvanta::ui::testing::SuppressMessages(true);
  World world;
  g_world = &world;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("longest GUI-thread turn: %.1f ms (budget 50 ms)\n", g_longestTurnMs);
  g_world = nullptr;
  return 0;
}
