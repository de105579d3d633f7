/*
 * Checks how PrepareDemoDatabase gives a demo session its own copy of the shipped database. The
 * fixture keeps the shipped file and the user's home in two separate folders, so a write to the
 * wrong side shows up. The main test runs two starts with a save between them, then looks at both
 * sides; the other one covers a missing source and a target that cannot be created.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/ConfigStore.h"
#include "config/DemoDatabase.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::BuildDemoDatabase;
using testing::ReadFileBytes;
using testing::TempDir;
namespace fs = std::filesystem;

class DemoDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(BuildDemoDatabase(shipped_.Path())); }
  // Neither of these two folder levels exists at first, so the first start has to create them.
  std::string DemoDir() const { return home_.Path() + "/Orvanta/demo"; }

  TempDir shipped_;
  TempDir home_;
};

TEST_F(DemoDatabaseTest, FirstStartCopiesLaterStartsKeepTheCopyAndTheShippedFileIsNeverWritten) {
  const std::string shippedFile = shipped_.File("dat.db");
  const std::string shippedBytes = ReadFileBytes(shippedFile);
  const auto shippedTime = fs::last_write_time(shippedFile);

  DemoDatabaseResult first = PrepareDemoDatabase(shipped_.Path(), DemoDir());
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_TRUE(first.copied);
  EXPECT_EQ(ReadFileBytes(DemoDir() + "/dat.db"), shippedBytes);

  // A demo session saves into its copy.
  {
    // The inner scope destroys this store before the second start looks at the copy.
    ConfigStore demo(DemoDir());
    ASSERT_EQ(demo.Open().outcome, ConfigOpenReport::Outcome::kReady);
    ASSERT_TRUE(demo.InsertConfig("演示保存", {}).HasValue());
  }
  DemoDatabaseResult second = PrepareDemoDatabase(shipped_.Path(), DemoDir());
  ASSERT_TRUE(second.ok);
  EXPECT_FALSE(second.copied);
  ConfigStore again(DemoDir());
  EXPECT_TRUE(again.ConfigIdByName("演示保存").HasValue())
      << "the second demo run lost the first one's data";

  EXPECT_EQ(ReadFileBytes(shippedFile), shippedBytes);
  // Equal bytes alone would not reveal a rewrite with the same content; the time does.
  EXPECT_EQ(fs::last_write_time(shippedFile), shippedTime);
  ConfigStore real(shipped_.Path());
  EXPECT_TRUE(real.ConfigIdByName("演示保存").IsMissing());
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(DemoDir())) ++files;
  // Counts everything in the folder, so the database must be its sole entry.
  EXPECT_EQ(files, 1);
}

TEST_F(DemoDatabaseTest, FailsWithAReasonAndCreatesNoDatabase) {
  TempDir empty;
  DemoDatabaseResult missing = PrepareDemoDatabase(empty.Path(), DemoDir());
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.error.empty());
  EXPECT_FALSE(fs::exists(DemoDir() + "/dat.db"));

  // The demo folder's place is taken by a file: nothing can be written there.
  const std::string blocked = home_.Write("blocked", "x");
  DemoDatabaseResult unwritable = PrepareDemoDatabase(shipped_.Path(), blocked + "/demo");
  EXPECT_FALSE(unwritable.ok);
  EXPECT_FALSE(unwritable.error.empty());
}

}  // namespace
}  // namespace orvanta
