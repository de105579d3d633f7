// Title files at the import's limits: the largest file accepted (256 MB) loads within 1 GB of
// memory (one byte more is refused, see title_import_test), and a file of more titles than a
// list may hold is refused before it costs memory.
#include <gtest/gtest.h>

#include <fstream>

#include "support/PeakMemory.h"
#include "support/TempDir.h"
#include "titles/TitleImport.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

TEST(TitleBounds, AFileAtTheSizeLimitLoadsWithinOneGigabyte) {
  testing::TempDir dir;
  const std::string path = dir.File("big.txt");
  const std::string line = "供应优质不锈钢板材 304 冷轧 现货批发 厂家直销\r\n";  // ~64 bytes
  size_t lines = 0;
  {
    std::string block;
    while (block.size() + line.size() <= (1u << 20)) block += line;
    std::ofstream out(path, std::ios::binary);
    size_t written = 0;
    while (written + block.size() <= kMaxTitleFileBytes) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      written += block.size();
      lines += block.size() / line.size();
    }
    const std::string rest(kMaxTitleFileBytes - written, 'x');  // one last title, no break
    out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
    lines += rest.empty() ? 0 : 1;
  }
  testing::ChildRun run = testing::RunInChild([&] {
    TitleList list;
    TitleFileResult r = ImportTitleFile(path, list);
    return r.ok && r.added == lines && list.RowCount() == lines;
  });
  EXPECT_TRUE(run.passed);
  if (testing::kMemoryFiguresMeaningful) EXPECT_LT(run.peakMegabytes, 1024);
  RecordProperty("peak_mb", std::to_string(run.peakMegabytes));
  std::printf("256 MB title file: %zu titles, peak %ld MB\n", lines, run.peakMegabytes);
}

TEST(TitleBounds, MoreTitlesThanAListMayHoldAreRefusedWhole) {
  testing::TempDir dir;
  std::string manyShort;
  for (size_t i = 0; i < kMaxTitleRows; ++i) manyShort += "a\n";
  const std::string over = dir.Write("over.txt", manyShort + "b");
  {
    TitleList list;
    TitleFileResult r = ImportTitleFile(over, list);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("标题太多"), std::string::npos) << r.error;
    EXPECT_EQ(list.RowCount(), 0u);
  }
  {
    // Empty lines are not titles; a list that has rows already has less room.
    TitleList list;
    ASSERT_TRUE(ImportTitleFile(dir.Write("blank.txt", "\n\n" + manyShort), list).ok);
    EXPECT_EQ(list.RowCount(), kMaxTitleRows);
    EXPECT_FALSE(ImportTitleFile(dir.Write("one.txt", "c\r\n"), list).ok);
    EXPECT_EQ(list.RowCount(), kMaxTitleRows);
  }
}

}  // namespace
}  // namespace orvanta
