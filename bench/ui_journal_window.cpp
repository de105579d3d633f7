// The window "发布记录" (offscreen) over a journal of 1,000,000 entries in a temporary dat.db, as
// the seller waits on it. Each figure runs from the seller's action to the moment the window
// shows its answer, the GUI thread turning its event loop meanwhile. The entries come one every
// 20 s, the fastest a run posts (its interval is at least 20 s), so the window's default 30 days
// hold the most a seller can publish in them and the million reach back about 231 days. Budgets:
//   open: count and the newest rows shown                                   < 500 ms
//   scroll to the middle: the rows there shown (placeholders replaced)       < 500 ms
//   a typed text: its count and first rows shown, from the end of the typing pause, over the
//   default 30 days and over the whole journal (the date range opened to all million entries,
//   where the search reads every entry's texts)                              < 200 ms
//   chart: 30 days of counts drawn                                           < 200 ms
// The longest the GUI thread was held between two events is printed too (budget 50 ms): every
// read runs on a worker.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

#include "journal/JournalStore.h"
#include "journal/ui/JournalChart.h"
#include "journal/ui/JournalModel.h"
#include "journal/ui/JournalWindow.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

using orvanta::JournalEntry;
using orvanta::JournalOutcome;
using orvanta::JournalStore;
using orvanta::ui::JournalModel;
using orvanta::ui::JournalWindow;

constexpr int kEntries = 1'000'000;
const char* const kWords[] = {"女装", "连衣裙", "夏季", "新款", "韩版", "修身", "显瘦", "雪纺",
                              "长裙", "纯棉",   "T恤",  "男士", "休闲", "衬衫", "儿童", "外套"};

// One every 20 s, ending now.
JournalEntry EntryNumber(int i, std::int64_t now) {
  JournalEntry e;
  e.timeUtc = now - static_cast<std::int64_t>(kEntries - i) * 20;
  e.configuration = "默认配置";
  e.account = "shop_seller01";
  e.rowNumber = i % 50000;
  std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
  for (int w = 0; w < 8; ++w) {
    e.title += kWords[h % std::size(kWords)];
    h = h * 1103515245u + 12345u;
  }
  e.title += std::to_string(i);
  e.publishType = "供应信息";
  e.outcome = h % 10 == 0 ? JournalOutcome::kFailed : JournalOutcome::kSucceeded;
  e.httpStatus = 200;
  e.elapsedMs = 300 + i % 2000;
  return e;
}

struct World {
  World() {
    if (!orvanta::testing::BuildDemoDatabase(dir.Path())) std::abort();
    store = std::make_unique<JournalStore>(dir.File("dat.db"));
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::vector<JournalEntry> batch;
    for (int i = 0; i < kEntries; ++i) {
      batch.push_back(EntryNumber(i, now));
      if (batch.size() == 10000 || i + 1 == kEntries) {
        if (!store->Append(batch)) std::abort();
        batch.clear();
      }
    }
    window = std::make_unique<JournalWindow>(*store);
  }
  orvanta::testing::TempDir dir;
  std::unique_ptr<JournalStore> store;
  std::unique_ptr<JournalWindow> window;
};
World* g_world = nullptr;

// The longest gap between two turns of the event loop while `done` is awaited.
template <class Done>
double WaitAndMeasure(Done done, double& longestTurnMs) {
  QElapsedTimer total, turn;
  total.start();
  turn.start();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
    turn.restart();
  });
  tick.start(1);
  if (!orvanta::testing::WaitUntil(done, 60000)) std::abort();
  return double(total.nsecsElapsed()) / 1e6;
}

bool RowShown(int row) {
  JournalModel& model = g_world->window->Model();
  (void)model.data(model.index(row, 4));
  return model.RowAt(row).has_value();
}

double g_longestTurnMs = 0;

void BM_Open(benchmark::State& state) {
  for (auto _ : state) {
    g_world->window->hide();
    g_world->window->Open();
    const double ms = WaitAndMeasure(
        [] { return !g_world->window->Model().Counting() && RowShown(0); }, g_longestTurnMs);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["rows"] = double(g_world->window->Model().Count());
}

// Opens the date range to the whole journal (`whole`) or puts the default back, and waits until
// the window has read it.
void ShowWholeJournal(bool whole) {
  static QDate shown;
  auto* from = g_world->window->findChild<QDateEdit*>(QStringLiteral("发布记录_开始日期"));
  if (whole) {
    shown = from->date();
    from->setDate(QDate(2000, 1, 1));
  } else {
    from->setDate(shown);
  }
  JournalWindow& w = *g_world->window;
  if (!orvanta::testing::WaitUntil(
          [&] { return w.Model().Filter() == w.CurrentFilter() && !w.Model().Counting(); }, 60000))
    std::abort();
}

// In the whole journal: a million rows in the table.
void BM_ScrollToTheMiddle(benchmark::State& state) {
  ShowWholeJournal(true);
  int row = kEntries / 2;
  for (auto _ : state) {
    auto* table = g_world->window->findChild<QTableView*>(QStringLiteral("发布记录_表格"));
    table->scrollTo(g_world->window->Model().index(row, 0));
    const double ms = WaitAndMeasure([row] { return RowShown(row); }, g_longestTurnMs);
    state.SetIterationTime(ms / 1000);
    row += 9973;
  }
  ShowWholeJournal(false);
}

// From the moment the typing pause has passed and the window reads the store.
void TypeAndMeasure(benchmark::State& state) {
  auto* edit = g_world->window->findChild<QLineEdit*>(QStringLiteral("发布记录_搜索_编辑框"));
  const char* const texts[] = {"雪纺长裙", "男士衬衫", "儿童外套"};
  int k = 0;
  for (auto _ : state) {
    edit->setText(QString::fromUtf8(texts[k++ % 3]));
    JournalWindow& w = *g_world->window;
    if (!orvanta::testing::WaitUntil([&] { return w.Model().Filter() == w.CurrentFilter(); },
                                     60000))
      std::abort();
    const double ms = WaitAndMeasure(
        [&] { return !w.Model().Counting() && (w.Model().Count() == 0 || RowShown(0)); },
        g_longestTurnMs);
    state.SetIterationTime(ms / 1000);
  }
  edit->clear();
}

void BM_TypedText(benchmark::State& state) {
  TypeAndMeasure(state);
}

void BM_TypedTextOverTheWholeJournal(benchmark::State& state) {
  ShowWholeJournal(true);
  TypeAndMeasure(state);
  ShowWholeJournal(false);
}

void BM_Chart(benchmark::State& state) {
  for (auto _ : state) {
    bool refreshed = false;
    auto c = QObject::connect(&g_world->window->Chart(), &orvanta::ui::JournalChart::refreshed,
                              [&] { refreshed = true; });
    g_world->window->Chart().Refresh();
    const double ms = WaitAndMeasure([&] { return refreshed; }, g_longestTurnMs);
    QObject::disconnect(c);
    state.SetIterationTime(ms / 1000);
  }
}

BENCHMARK(BM_Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollToTheMiddle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TypedText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_TypedTextOverTheWholeJournal)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Chart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  World world;
  g_world = &world;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("longest GUI-thread turn: %.1f ms (budget 50 ms)\n", g_longestTurnMs);
  g_world = nullptr;
  return 0;
}
