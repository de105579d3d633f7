// The publish journal's store: every field comes back, filters match what they say (text
// literally, in Chinese too), pages and positions walk newest first without gaps or repeats,
// day counts agree with counting the entries, the export is a safe spreadsheet file, and a
// failure never reads as an empty journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "config/ConfigSchema.h"
#include "config/ConfigStore.h"
#include "journal/JournalStore.h"
#include "platform/Migrations.h"
#include "support/RawSql.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::TempDir;
using O = JournalOutcome;

constexpr std::int64_t kBase = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
constexpr int kChina = 8 * 3600;

JournalEntry Make(std::int64_t time, O outcome, std::string title, std::string reason = "",
                  std::string offerId = "") {
  JournalEntry e;
  e.timeUtc = time;
  e.configuration = "默认配置";
  e.account = "shop01";
  e.rowNumber = 1;
  e.title = std::move(title);
  e.publishType = "普通";
  e.outcome = outcome;
  e.reason = std::move(reason);
  e.httpStatus = 200;
  e.elapsedMs = 10;
  e.offerId = std::move(offerId);
  return e;
}

// A shipped dat.db in a temporary folder, with a store on it.
struct Journal {
  Journal() {
    EXPECT_TRUE(testing::BuildDemoDatabase(dir.Path()));
    store.emplace(dir.File("dat.db"));
  }
  std::vector<std::int64_t> AppendAll(const std::vector<JournalEntry>& entries) {
    EXPECT_TRUE(store->Append(entries));
    std::vector<std::int64_t> ids;
    for (const JournalRow& r : All()) ids.push_back(r.id);
    return ids;
  }
  std::vector<JournalRow> All(const JournalFilter& filter = {}) {
    return store->Page(filter, std::nullopt, 1'000'000).Value();
  }
  TempDir dir;
  std::optional<JournalStore> store;
};

// The schema steps before the one named: a file as an earlier version left it.
std::span<const Migration> StepsBefore(std::string_view step) {
  const auto steps = ConfigMigrations();
  size_t n = 0;
  while (n < steps.size() && steps[n].what != step) ++n;
  EXPECT_LT(n, steps.size()) << step;
  return steps.first(n);
}

std::vector<std::string> Titles(const std::vector<JournalRow>& rows) {
  std::vector<std::string> titles;
  for (const JournalRow& r : rows) titles.push_back(r.entry.title);
  return titles;
}

TEST(JournalStore, EveryFieldComesBackAndTheExcerptOnlyWithTheEntry) {
  Journal j;
  JournalEntry full;
  full.timeUtc = kBase;
  full.configuration = "夏季'促销";
  full.account = "店铺\"甲\"";
  full.rowNumber = 123456;
  full.title = "连衣裙 2024, 新款\r\n第二行";
  full.publishType = "批量发布";
  full.outcome = O::kUncertain;
  full.reason = "超时";
  full.httpStatus = 502;
  full.elapsedMs = 30'123;
  full.offerId = "600123456789";
  full.answerExcerpt = std::string(kAnswerExcerptBytes, 'x');
  JournalEntry bare = Make(kBase + 1, O::kConfirmedOnList, "");
  bare.httpStatus = 0;
  ASSERT_TRUE(j.store->Append(std::vector{full, bare}));

  std::vector<JournalRow> rows = j.All();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].entry, bare);
  JournalEntry listed = full;
  listed.answerExcerpt.clear();
  EXPECT_EQ(rows[1].entry, listed);
  EXPECT_FALSE(rows[1].live.has_value());

  DbResult<JournalRow> one = j.store->Entry(rows[1].id);
  ASSERT_TRUE(one.HasValue());
  EXPECT_EQ(one->entry, full);
  EXPECT_EQ(j.store->Entry(rows[0].id)->entry, bare);
  EXPECT_TRUE(j.store->Entry(rows[0].id + 100).IsMissing());

  // The live check's marks; an entry matched by title gets the listed offer's ID.
  ASSERT_TRUE(j.store->MarkLive(rows[1].id, LiveState::kNotFound, ""));
  ASSERT_TRUE(j.store->MarkLive(rows[0].id, LiveState::kOnline, "600999"));
  rows = j.All();
  EXPECT_EQ(rows[0].live, LiveState::kOnline);
  EXPECT_EQ(rows[0].entry.offerId, "600999");
  EXPECT_EQ(rows[1].live, LiveState::kNotFound);
  EXPECT_EQ(rows[1].entry.offerId, "600123456789");
  const DbStatus gone = j.store->MarkLive(rows[0].id + 100, LiveState::kOnline, "");
  EXPECT_FALSE(gone);
  EXPECT_EQ(gone.Error().code, DbError::kRefused);
  // A check's marks go in whole or not at all.
  const JournalLiveMark marks[] = {{rows[1].id, LiveState::kOnline, "600555", std::nullopt, {}},
                                   {rows[0].id + 100, LiveState::kOnline, "", std::nullopt, {}}};
  EXPECT_FALSE(j.store->MarkLive(marks));
  EXPECT_EQ(j.All()[1].live, LiveState::kNotFound);
  EXPECT_EQ(j.store->Count({std::nullopt, std::nullopt, {}, "600555"}).Value(), 0);

  ASSERT_TRUE(j.store->Clear());
  EXPECT_EQ(j.store->Count({}).Value(), 0);
  EXPECT_TRUE(j.store->Entry(rows[1].id).IsMissing());
  EXPECT_EQ(testing::QueryNumber(j.dir.File("dat.db"), "select count(*) from 发布记录回答表"), 0);

  // After the clear an id names another entry: a mark bound to the old entry's time and title
  // does not land on the new one, a mark bound to the new one's does.
  const JournalRow old = rows[1];
  ASSERT_TRUE(j.store->Append(std::vector{Make(kBase + 500, O::kSucceeded, "新的记录")}));
  const std::int64_t reused = j.All()[0].id;
  const JournalLiveMark stale{reused, LiveState::kNotFound, "", old.entry.timeUtc, old.entry.title};
  EXPECT_FALSE(j.store->MarkLive(std::span(&stale, 1)));
  EXPECT_FALSE(j.All()[0].live.has_value());
  const JournalLiveMark fresh{reused, LiveState::kOnline, "", kBase + 500, "新的记录"};
  EXPECT_TRUE(j.store->MarkLive(std::span(&fresh, 1)));
  EXPECT_EQ(j.All()[0].live, LiveState::kOnline);
}

TEST(JournalStore, FiltersMatchTimeOutcomeAndLiteralText) {
  Journal j;
  JournalEntry other = Make(kBase + 50, O::kSucceeded, "男士衬衫");
  other.configuration = "冬季配置";
  other.account = "ShopTwo";
  ASSERT_TRUE(j.store->Append(std::vector{
      Make(kBase + 10, O::kSucceeded, "女装连衣裙", "", "600111"),
      Make(kBase + 20, O::kFailed, "儿童T恤", "标题含有违禁词"),
      Make(kBase + 30, O::kUncertain, "100%纯棉 Shirt"),
      Make(kBase + 40, O::kConfirmedOnList, "a_b 毛巾", "", "600222"),
      other,
      Make(kBase + 60, O::kFailed, "路径C:\\temp", "网络错误"),
  }));
  struct Case {
    const char* name;
    JournalFilter filter;
    std::vector<std::string> titles;  // newest first
  };
  const std::vector<std::string> all = {"路径C:\\temp",   "男士衬衫", "a_b 毛巾",
                                        "100%纯棉 Shirt", "儿童T恤",  "女装连衣裙"};
  const Case cases[] = {
      {"no filter", {}, all},
      {"from is inclusive, to exclusive",
       {kBase + 20, kBase + 40, {}, ""},
       {"100%纯棉 Shirt", "儿童T恤"}},
      {"only from", {kBase + 50, std::nullopt, {}, ""}, {"路径C:\\temp", "男士衬衫"}},
      {"only to", {std::nullopt, kBase + 11, {}, ""}, {"女装连衣裙"}},
      {"one outcome", {std::nullopt, std::nullopt, {O::kFailed}, ""}, {"路径C:\\temp", "儿童T恤"}},
      {"two outcomes merge newest first",
       {std::nullopt, std::nullopt, {O::kSucceeded, O::kConfirmedOnList}, ""},
       {"男士衬衫", "a_b 毛巾", "女装连衣裙"}},
      {"every outcome",
       {std::nullopt,
        std::nullopt,
        {O::kSucceeded, O::kFailed, O::kUncertain, O::kConfirmedOnList},
        ""},
       all},
      {"Chinese in the title", {std::nullopt, std::nullopt, {}, "连衣"}, {"女装连衣裙"}},
      {"Chinese in the reason", {std::nullopt, std::nullopt, {}, "违禁"}, {"儿童T恤"}},
      {"configuration", {std::nullopt, std::nullopt, {}, "冬季"}, {"男士衬衫"}},
      {"account, any case", {std::nullopt, std::nullopt, {}, "shoptwo"}, {"男士衬衫"}},
      {"offer ID digits", {std::nullopt, std::nullopt, {}, "600222"}, {"a_b 毛巾"}},
      {"ASCII case folded in titles",
       {std::nullopt, std::nullopt, {}, "SHIRT"},
       {"100%纯棉 Shirt"}},
      {"percent is a character", {std::nullopt, std::nullopt, {}, "0%纯"}, {"100%纯棉 Shirt"}},
      {"percent with letters", {std::nullopt, std::nullopt, {}, "%纯棉 s"}, {"100%纯棉 Shirt"}},
      {"underscore is a character", {std::nullopt, std::nullopt, {}, "a_b"}, {"a_b 毛巾"}},
      {"underscore matches no other", {std::nullopt, std::nullopt, {}, "_"}, {"a_b 毛巾"}},
      {"backslash", {std::nullopt, std::nullopt, {}, "c:\\t"}, {"路径C:\\temp"}},
      {"text, outcome and range together",
       {kBase + 15, kBase + 61, {O::kFailed, O::kUncertain}, "T"},
       {"路径C:\\temp", "100%纯棉 Shirt", "儿童T恤"}},
      {"nothing matches", {std::nullopt, std::nullopt, {O::kUncertain}, "连衣"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Titles(j.All(c.filter)), c.titles);
    EXPECT_EQ(j.store->Count(c.filter).Value(), static_cast<std::int64_t>(c.titles.size()));
    EXPECT_EQ(Titles(j.store->RowsAt(c.filter, 1, 100).Value()),
              std::vector<std::string>(c.titles.begin() + std::min<size_t>(1, c.titles.size()),
                                       c.titles.end()));
  }
}

// Folding touches ASCII letters only: the neighbours of 'A'..'Z' and 'a'..'z' in the code table
// and the bytes of other characters stay as they are (the first bytes go through the filter's
// eight-at-a-time folding, the rest one by one).
TEST(JournalStore, TheTextFilterFoldsOnlyAsciiLetters) {
  Journal j;
  ASSERT_TRUE(j.store->Append(std::vector{Make(kBase, O::kSucceeded, "X@[Y`{Zà tail Q@[R`{Sà")}));
  const struct {
    const char* text;
    bool matches;
  } cases[] = {
      {"x@[y", true}, {"x`", false}, {"y`{z", true}, {"{y", false}, {"zà", true}, {"zÀ", false},
      {"q@[r", true}, {"q`", false}, {"r`{s", true}, {"{r", false}, {"sà", true}, {"sÀ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(j.store->Count({std::nullopt, std::nullopt, {}, c.text}).Value(), c.matches ? 1 : 0)
        << c.text;
  }
}

// Many entries share a second (parallel workers): the order must still be total and stable.
TEST(JournalStore, PagesAndPositionsWalkNewestFirstWithoutGapsOrRepeats) {
  Journal j;
  std::vector<JournalEntry> entries;
  const O outcomes[] = {O::kSucceeded,       O::kFailed,    O::kSucceeded, O::kUncertain,
                        O::kConfirmedOnList, O::kSucceeded, O::kFailed};
  for (int i = 0; i < 1500; ++i) {
    // Times go back and forth so that id order and time order differ.
    const std::int64_t time = kBase + (i % 300) / 7 * 10 + (i % 2) * 5;
    entries.push_back(
        Make(time, outcomes[i % 7], (i % 5 == 0 ? "目标" : "其他") + std::to_string(i)));
  }
  ASSERT_TRUE(j.store->Append(entries));

  const JournalFilter filters[] = {
      {},
      {std::nullopt, std::nullopt, {O::kFailed, O::kUncertain}, ""},
      {std::nullopt, std::nullopt, {}, "目标"},
      {kBase + 40, kBase + 300, {O::kSucceeded, O::kConfirmedOnList}, "目标"},
  };
  for (const JournalFilter& filter : filters) {
    SCOPED_TRACE(filter.text + " / " + std::to_string(filter.outcomes.size()));
    // Expected: the entries that match, ordered by (time, id) descending; ids follow append order.
    std::vector<std::pair<std::int64_t, int>> expected;
    const std::vector<JournalRow> everything = j.All();
    for (const JournalRow& r : everything) {
      const JournalEntry& e = r.entry;
      if (filter.fromUtc && e.timeUtc < *filter.fromUtc) continue;
      if (filter.toUtc && e.timeUtc >= *filter.toUtc) continue;
      if (!filter.outcomes.empty() && !filter.outcomes.contains(e.outcome)) continue;
      if (e.title.find(filter.text) == std::string::npos) continue;
      expected.push_back({r.entry.timeUtc, static_cast<int>(r.id)});
    }
    std::sort(expected.begin(), expected.end(), std::greater<>());
    std::vector<std::int64_t> expectedIds;
    for (const auto& [time, id] : expected) expectedIds.push_back(id);
    ASSERT_GT(expectedIds.size(), 50u);

    std::vector<std::int64_t> paged;
    std::optional<JournalCursor> cursor;
    while (true) {
      std::vector<JournalRow> page = j.store->Page(filter, cursor, 37).Value();
      if (page.empty()) break;
      for (const JournalRow& r : page) paged.push_back(r.id);
      cursor = JournalCursor{page.back().entry.timeUtc, page.back().id};
    }
    EXPECT_EQ(paged, expectedIds);

    // Positions in any order: a jump far down, back up, across an anchor, past the end.
    const auto n = static_cast<std::int64_t>(expectedIds.size());
    for (std::int64_t at : {n - 5, std::int64_t{0}, std::int64_t{255}, std::int64_t{256},
                            std::int64_t{100}, n - 1, n, n + 300}) {
      std::vector<std::int64_t> got;
      for (const JournalRow& r : j.store->RowsAt(filter, at, 20).Value()) got.push_back(r.id);
      const auto from = std::min(at, n);
      const auto to = std::min(at + 20, n);
      EXPECT_EQ(got,
                std::vector<std::int64_t>(expectedIds.begin() + from, expectedIds.begin() + to))
          << "at " << at;
    }
  }

  // New entries come in on top: positions move with them, the anchors learnt before do not lie.
  const std::int64_t before = j.store->RowsAt({}, 700, 1).Value().at(0).id;
  ASSERT_TRUE(j.store->Append(
      std::vector{Make(kBase + 9999, O::kSucceeded, "新"), Make(kBase + 9999, O::kFailed, "新")}));
  EXPECT_EQ(j.store->RowsAt({}, 702, 1).Value().at(0).id, before);
}

TEST(JournalStore, DailyCountsAgreeWithCountingTheEntries) {
  Journal j;
  std::vector<JournalEntry> entries;
  const O outcomes[] = {O::kSucceeded, O::kFailed, O::kUncertain, O::kConfirmedOnList,
                        O::kSucceeded};
  const std::int64_t midnight = (kBase / 86400 + 1) * 86400;  // a UTC midnight
  for (int i = 0; i < 600; ++i) {
    entries.push_back(Make(midnight + i * 6151 - 20 * 86400, outcomes[i * 7 % 5], "t"));
  }
  // Right at the edges of a local day.
  entries.push_back(Make(midnight - kChina, O::kFailed, "at local midnight"));
  entries.push_back(Make(midnight - kChina - 1, O::kFailed, "a second before"));
  ASSERT_TRUE(j.store->Append(entries));

  for (int offset : {kChina, 0, -5 * 3600}) {
    SCOPED_TRACE(offset);
    const std::int64_t fromDay = (midnight + offset) / 86400 - 15;
    const int days = 30;
    std::vector<JournalDayCount> expected(days);
    for (int d = 0; d < days; ++d) expected[d].day = fromDay + d;
    for (const JournalEntry& e : entries) {
      const std::int64_t day = (e.timeUtc + offset) / 86400 - fromDay;
      if (day < 0 || day >= days) continue;
      if (IsSuccess(e.outcome)) ++expected[day].successes;
      if (e.outcome == O::kFailed) ++expected[day].failures;
      if (e.outcome == O::kUncertain) ++expected[day].uncertain;
    }
    EXPECT_EQ(j.store->DailyCounts(fromDay, days, offset).Value(), expected);
  }
  EXPECT_TRUE(j.store->DailyCounts(0, 0, 0).Value().empty());
}

TEST(JournalStore, ExportIsASafeSpreadsheetFileOfTheFilteredRows) {
  Journal j;
  JournalEntry tricky =
      Make(kBase, O::kFailed, "=HYPERLINK(\"http://x\"),\"新\"", "第一行\r\n第二行");
  tricky.account = "-1+1";
  tricky.answerExcerpt = "<html>never exported</html>";
  ASSERT_TRUE(j.store->Append(
      std::vector{tricky, Make(kBase + 60, O::kSucceeded, "普通, 标题", "", "600")}));
  ASSERT_TRUE(j.store->MarkLive(j.All()[0].id, LiveState::kOnline, ""));

  std::ostringstream out;
  ASSERT_TRUE(j.store->ExportCsv({}, out, kChina));
  EXPECT_EQ(
      out.str(),
      "\xEF\xBB\xBF"
      "时间,配置,账号,序号,标题,发布类型,结果,原因,HTTP状态,用时毫秒,信息编号,上线核对\r\n"
      "2023-11-15 06:14:20,默认配置,shop01,1,\"普通, 标题\",普通,成功,,200,10,600,已上线\r\n"
      "2023-11-15 06:13:20,默认配置,'-1+1,1,\"'=HYPERLINK(\"\"http://x\"\"),\"\"新\"\"\",普通,失败,"
      "\"第一行\r\n第二行\",200,10,,\r\n");

  std::ostringstream failures;
  ASSERT_TRUE(j.store->ExportCsv({std::nullopt, std::nullopt, {O::kFailed}, ""}, failures));
  EXPECT_NE(failures.str().find("2023-11-14 22:13:20"), std::string::npos);
  EXPECT_EQ(failures.str().find("普通, 标题"), std::string::npos);

  // A text filter's rows are read by their keys: the same lines, in the same order.
  std::ostringstream byText;
  ASSERT_TRUE(j.store->ExportCsv({std::nullopt, std::nullopt, {}, "默认"}, byText, kChina));
  EXPECT_EQ(byText.str(), out.str());

  for (const std::string& text : {std::string(), std::string("shop")}) {
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    const DbStatus refused = j.store->ExportCsv({std::nullopt, std::nullopt, {}, text}, broken);
    EXPECT_FALSE(refused) << text;
    EXPECT_EQ(refused.Error().code, DbError::kRefused) << text;
  }
}

// The text filter searches a packed copy of the texts: it must follow every change of the rows
// (an offer ID the live check found, a clear, new entries from this store or another program)
// and be built for a journal written before the copy existed.
TEST(JournalStore, TheTextFilterFollowsEveryChangeOfTheEntries) {
  TempDir dir;
  ASSERT_TRUE(testing::BuildLandedDatabase(dir.Path()));
  const std::string path = dir.File("dat.db");
  {
    Database db = Database::Open(path, Database::Access::kReadWrite).Value();
    ASSERT_EQ(Migrate(db, StepsBefore("发布记录检索表")).outcome,
              MigrationReport::Outcome::kMigrated);
    // 70 entries (three blocks) as the version before wrote them.
    constexpr char kInsert[] =
        "INSERT INTO 发布记录表 (时间, 配置, 账号, 标题, 结果)"
        " VALUES (?, '默认配置', 'Shop', ?, ?)";
    for (int i = 1; i <= 70; ++i) {
      const std::string title = (i % 10 == 0 ? "旧的连衣裙" : "旧的T恤") + std::to_string(i);
      ASSERT_TRUE(
          db.Execute(kInsert, {kBase + i, title, std::string_view(i % 2 ? "成功" : "失败")}));
    }
  }
  ASSERT_EQ(ConfigStore(dir.Path()).Open().outcome, ConfigOpenReport::Outcome::kReady);
  const JournalFilter dresses{std::nullopt, std::nullopt, {}, "连衣裙"};
  const JournalFilter failedDresses{kBase + 20, kBase + 61, {O::kFailed}, "连衣裙"};

  // The first thing after the upgrade is a write: the older entries must be found all the same.
  JournalStore store(path);
  ASSERT_TRUE(store.Append(std::vector{Make(kBase + 80, O::kSucceeded, "升级后的连衣裙")}));
  EXPECT_EQ(store.Count(dresses).Value(), 8);
  EXPECT_EQ(Titles(store.Page(failedDresses, std::nullopt, 10).Value()),
            (std::vector<std::string>{"旧的连衣裙60", "旧的连衣裙50", "旧的连衣裙40",
                                      "旧的连衣裙30", "旧的连衣裙20"}));
  EXPECT_EQ(store.Count({std::nullopt, std::nullopt, {}, "shop"}).Value(), 71);

  // An offer ID found later is searchable at once.
  const std::int64_t id = store.RowsAt(dresses, 0, 1).Value().at(0).id;
  EXPECT_EQ(store.Count({std::nullopt, std::nullopt, {}, "600777"}).Value(), 0);
  ASSERT_TRUE(store.MarkLive(id, LiveState::kOnline, "600777"));
  EXPECT_EQ(store.Count({std::nullopt, std::nullopt, {}, "600777"}).Value(), 1);

  // Another program's entry is seen by a filter this store has already answered.
  EXPECT_EQ(store.Count(dresses).Value(), 8);
  ASSERT_TRUE(JournalStore(path).Append(std::vector{Make(kBase + 100, O::kFailed, "新连衣裙")}));
  EXPECT_EQ(store.Count(dresses).Value(), 9);
  EXPECT_EQ(store.RowsAt(dresses, 0, 1).Value().at(0).entry.title, "新连衣裙");

  ASSERT_TRUE(store.Clear());
  EXPECT_EQ(store.Count(dresses).Value(), 0);
  ASSERT_TRUE(store.Append(std::vector{Make(kBase + 200, O::kSucceeded, "清空后的连衣裙")}));
  EXPECT_EQ(Titles(store.Page(dresses, std::nullopt, 10).Value()),
            std::vector<std::string>{"清空后的连衣裙"});
}

// The search blocks are read from a file that may be damaged: whatever their bytes, a search
// stays within them (the sanitizer builds check every read) and answers.
TEST(JournalStore, DamagedSearchBlocksNeverTakeASearchOutOfBounds) {
  const char* const damages[] = {
      "UPDATE 发布记录检索表 SET 键 = x'01'",                // shorter than one key
      "UPDATE 发布记录检索表 SET 文本 = x''",                // keys point past the text
      "UPDATE 发布记录检索表 SET 键 = randomblob(21 * 40)",  // any ends, ids, outcomes
      "UPDATE 发布记录检索表 SET 键 = zeroblob(21 * 3)",     // every end at zero
      "UPDATE 发布记录检索表 SET 键 = 5, 文本 = 7",          // not blobs at all
  };
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    Journal j;
    std::vector<JournalEntry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(Make(kBase + i, O::kFailed, "连衣裙", "违禁"));
    ASSERT_TRUE(j.store->Append(entries));
    ASSERT_TRUE(testing::ExecuteSql(j.dir.File("dat.db"), damage));
    JournalStore reopened(j.dir.File("dat.db"));
    for (const char* text : {"连衣裙", "a", "违禁"}) {
      const JournalFilter filter{std::nullopt, std::nullopt, {O::kFailed}, text};
      EXPECT_TRUE(reopened.Count(filter).HasValue());
      EXPECT_TRUE(reopened.RowsAt(filter, 0, 10).HasValue());
    }
  }
}

TEST(JournalStore, TimesAreWrittenAsLocalCalendarTimes) {
  const struct {
    std::int64_t utc;
    int offset;
    const char* text;
  } cases[] = {
      {0, 0, "1970-01-01 00:00:00"},           {kBase, kChina, "2023-11-15 06:13:20"},
      {951'782'400, 0, "2000-02-29 00:00:00"},  // a leap day of a century year
      {0, -1, "1969-12-31 23:59:59"},          {4'102'444'799, 0, "2099-12-31 23:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatJournalTime(c.utc, c.offset), c.text) << c.utc;
}

TEST(JournalStore, TheLastEntryOfATitleIsTheNewestOfExactlyThatTitle) {
  Journal j;
  // Appended out of time order, with a tie in time that the order of appending breaks.
  j.AppendAll({Make(kBase + 50, O::kFailed, "连衣裙", "第二次"),
               Make(kBase + 10, O::kFailed, "连衣裙", "第一次"),
               Make(kBase + 50, O::kUncertain, "连衣裙", "第三次"),
               Make(kBase + 90, O::kSucceeded, "连衣裙 新款"),
               Make(kBase + 99, O::kFailed, "T恤", "别的标题")});
  DbResult<JournalRow> last = j.store->LastOfTitle("连衣裙");
  ASSERT_TRUE(last.HasValue());
  EXPECT_EQ(last->entry.reason, "第三次");
  EXPECT_EQ(last->entry.outcome, O::kUncertain);
  EXPECT_TRUE(j.store->LastOfTitle("连衣").IsMissing());  // exact, not a substring
  EXPECT_TRUE(j.store->LastOfTitle("t恤").IsMissing());   // and with case

  // A file from before the title index gets it at start.
  TempDir dir;
  ASSERT_TRUE(testing::BuildLandedDatabase(dir.Path()));
  {
    Database db = Database::Open(dir.File("dat.db"), Database::Access::kReadWrite).Value();
    ASSERT_EQ(Migrate(db, StepsBefore("发布记录表_标题索引")).outcome,
              MigrationReport::Outcome::kMigrated);
    JournalStore before(dir.File("dat.db"));
    EXPECT_TRUE(before.LastOfTitle("连衣裙").IsFailed());
  }
  ASSERT_EQ(ConfigStore(dir.Path()).Open().outcome, ConfigOpenReport::Outcome::kReady);
  JournalStore store(dir.File("dat.db"));
  ASSERT_TRUE(store.Append(std::vector{Make(kBase, O::kFailed, "连衣裙", "标题重复")}));
  EXPECT_EQ(store.LastOfTitle("连衣裙")->entry.reason, "标题重复");
}

TEST(JournalStore, AFailureNeverReadsAsAnEmptyJournal) {
  TempDir dir;
  JournalStore missing(dir.File("dat.db"));
  EXPECT_TRUE(missing.Count({}).IsFailed());
  EXPECT_TRUE(missing.Page({}, std::nullopt, 10).IsFailed());
  EXPECT_TRUE(missing.Entry(1).IsFailed());
  EXPECT_FALSE(missing.Append(std::vector{Make(kBase, O::kSucceeded, "x")}));

  // A file whose upgrade has not run (or failed): no journal table is a failure, not zero rows.
  ASSERT_TRUE(testing::BuildLandedDatabase(dir.Path()));
  JournalStore unmigrated(dir.File("dat.db"));
  EXPECT_TRUE(unmigrated.Count({}).IsFailed());
  EXPECT_TRUE(unmigrated.DailyCounts(0, 30, 0).IsFailed());
  EXPECT_TRUE(unmigrated.RowsAt({}, 0, 10).IsFailed());
  std::ostringstream out;
  EXPECT_FALSE(unmigrated.ExportCsv({}, out));
}

TEST(JournalStore, AFileOfThePreviousVersionIsBroughtForwardWithAnEmptyJournal) {
  TempDir dir;
  ASSERT_TRUE(testing::BuildLandedDatabase(dir.Path()));
  const std::string path = dir.File("dat.db");
  {
    Database db = Database::Open(path, Database::Access::kReadWrite).Value();
    const auto previous = ConfigMigrations().first(ConfigMigrations().size() - 1);
    ASSERT_EQ(Migrate(db, previous).outcome, MigrationReport::Outcome::kMigrated);
  }
  ASSERT_EQ(ConfigStore(dir.Path()).Open().outcome, ConfigOpenReport::Outcome::kReady);

  JournalStore store(path);
  EXPECT_EQ(store.Count({}).Value(), 0);
  EXPECT_TRUE(store.Page({}, std::nullopt, 10)->empty());
  EXPECT_TRUE(store.Append(std::vector{Make(kBase, O::kSucceeded, "第一条")}));
  EXPECT_EQ(store.Count({}).Value(), 1);
}

TEST(JournalStore, AFileOfANewerProgramIsReadButNeverWritten) {
  Journal j;
  ASSERT_TRUE(j.store->Append(std::vector{Make(kBase, O::kSucceeded, "旧")}));
  const std::string path = j.dir.File("dat.db");
  ASSERT_TRUE(Database::Open(path, Database::Access::kReadWrite)
                  .Value()
                  .SetUserVersion(ConfigSchemaVersion() + 1));
  const std::string before = testing::ReadFileBytes(path);

  JournalStore store(path);
  EXPECT_EQ(store.Count({}).Value(), 1);
  for (const DbStatus& refused : {store.Append(std::vector{Make(kBase, O::kFailed, "新")}),
                                  store.MarkLive(1, LiveState::kOnline, ""), store.Clear()}) {
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.Error().code, DbError::kRefused);
  }
  EXPECT_EQ(testing::ReadFileBytes(path), before);
}

}  // namespace
}  // namespace orvanta
