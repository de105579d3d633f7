// The offer list view at 100,000 offers: one flush of the table model after a worker appended a
// page of 20 rows, and after a delete worker removed one row near the top. Each flush runs on the
// GUI thread, so each must stay far below the 50 ms a GUI-thread step may take.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include "tools/OfferList.h"
#include "tools/ui/OfferTableModel.h"

namespace {

using namespace orvanta;

std::string OfferPage(long id) {
  return "http://detail.example.cn/offer/" + std::to_string(id) + ".html";
}

void Fill(OfferList& list, long n, long from = 0) {
  std::vector<ParsedOffer> batch;
  for (long id = from; id < from + n; ++id) {
    batch.push_back(
        {std::to_string(id), "优质环氧树脂胶 厂家直销 耐高温", "2026-12-13 18:40", OfferPage(id)});
  }
  (void)list.AppendNew(batch);
}

void BM_FlushAfterAppendingAPage(benchmark::State& state) {
  OfferList list;
  Fill(list, 100000);
  ui::OfferTableModel model(list);
  QTableView view;
  view.setModel(&model);
  view.resize(900, 500);
  view.show();
  long next = 100000;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(list, 20, next);
    next += 20;
    state.ResumeTiming();
    model.Flush();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_FlushAfterAppendingAPage)->Unit(benchmark::kMillisecond);

void BM_FlushAfterARemoval(benchmark::State& state) {
  OfferList list;
  Fill(list, 100000);
  ui::OfferTableModel model(list);
  QTableView view;
  view.setModel(&model);
  view.resize(900, 500);
  view.show();
  for (auto _ : state) {
    state.PauseTiming();
    (void)list.Remove(list.RowAt(5)->key);
    state.ResumeTiming();
    model.Flush();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_FlushAfterARemoval)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
