// Ten thousand references to large labels in one description: the expansion stops inserting
// label text at its budget, so the description stays bounded and memory stays under 1 GB.
#include <gtest/gtest.h>

#include <string>

#include "content/LabelList.h"
#include "content/Placeholders.h"
#include "support/PeakMemory.h"

namespace orvanta {
namespace {

TEST(ContentBounds, TenThousandLabelReferencesStayWithinTheBudget) {
  testing::ChildRun run = testing::RunInChild([] {
    LabelList labels;
    const std::string big(64 << 10, 'L');  // 64 KB per label: 10,000 uses would be 640 MB
    for (int i = 0; i < 100; ++i) {
      if (labels.AddLabel("标签" + std::to_string(i), big) <= 0) return false;
    }
    std::string description;
    for (int i = 0; i < 10000; ++i)
      description += "【附加标签,标签" + std::to_string(i % 100) + "】";
    const std::string out = ExpandLabels(description, labels);
    // Whole labels up to the budget, nothing after it, no reference left standing.
    return out.size() == kMaxInsertedLabelBytes / big.size() * big.size() &&
           out.find("【") == std::string::npos;
  });
  EXPECT_TRUE(run.passed);
  if (testing::kMemoryFiguresMeaningful) EXPECT_LT(run.peakMegabytes, 1024);
  std::printf("10,000 label references: peak %ld MB\n", run.peakMegabytes);
}

}  // namespace
}  // namespace orvanta
