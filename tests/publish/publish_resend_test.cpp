// A selection the journal sent again is published row by row, not as the span between its first
// and last row nor, for one row, to the end of the list; any other selection keeps its meaning.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace orvanta::publish_test {
namespace {

TEST_F(Run, AResendSelectionPublishesItsRowsAlone) {
  struct Case {
    std::vector<std::string> titles;
    std::vector<size_t> published;
  };
  const Case cases[] = {{{"title 2", "title 6"}, {2, 6}},
                        {{"title 4"}, {4}},
                        {{"title 1", "title 2", "title 8"}, {1, 2, 8}}};
  AddRows(10);
  for (const Case& c : cases) {
    started.clear();
    titles.ClearStatuses();
    (void)titles.SelectForResend(c.titles, false);
    scheduler.StartRun();
    Drive();
    EXPECT_EQ(StartedRows(), c.published);
    EXPECT_FALSE(scheduler.Running());
  }
  // The failure pass stays within the rows sent again.
  settings.failureLoop = true;
  started.clear();
  titles.ClearStatuses();
  for (size_t r : {3u, 5u}) titles.SetStatus(r, "发布失败[原因]:未知！");
  outcomes[7] = {PublishOutcome::kFailed};
  const std::vector<std::string> again = {"title 7"};
  (void)titles.SelectForResend(again, false);
  scheduler.StartRun();
  Drive();
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{7, 7}));
  // A plain selection of one row still runs to the end of the list.
  settings.failureLoop = false;
  started.clear();
  titles.ClearStatuses();
  titles.SelectOnly(8);
  scheduler.StartRun();
  Drive();
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{8, 9}));
}

}  // namespace
}  // namespace orvanta::publish_test
