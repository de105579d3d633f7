#include <gtest/gtest.h>

#include <set>

#include "images/ImageChoice.h"
#include "images/ImageLibrary.h"
#include "platform/Random.h"

namespace orvanta {
namespace {

// Numbers the pictures from 1 in the order given and puts them all under the same parent, so a
// case differs from another only in addresses and ticks.
std::vector<ImageRecord> Pictures(std::vector<std::pair<std::string, bool>> items) {
  std::vector<ImageRecord> out;
  int id = 1;
  for (auto& [address, ticked] : items) {
    out.push_back(ImageRecord{id++, 500, address, ticked, kImageEntry});
  }
  return out;
}

TEST(ChooseImages, Table) {
  auto seven = Pictures({{"a", false},
                         {"b", false},
                         {"c", false},
                         {"d", false},
                         {"e", false},
                         {"f", false},
                         {"g", false}});
  // Ticked pictures shut out the rest: with b and d ticked and a limit of 4, the choice is those
  // two and is not filled up from the five unticked ones.
  auto twoTicked = Pictures({{"a", false},
                             {"b", true},
                             {"c", false},
                             {"d", true},
                             {"e", false},
                             {"f", false},
                             {"g", false}});
  // Three records with a single address count as one picture, so even a limit of 4 yields one x.
  auto repeated = Pictures({{"x", false}, {"x", false}, {"x", false}});
  struct Case {
    const char* name;
    std::vector<ImageRecord> pictures;
    const char* maxpic;
    ImageChoiceMode mode;
    // A limit of 0, a negative one or one that is not a number gives 0 here, not an error.
    size_t count;                    // how many are chosen
    std::vector<std::string> exact;  // when set, exactly these in this order
    std::set<std::string> from;      // otherwise all drawn from these
  };
  const std::set<std::string> all = {"a", "b", "c", "d", "e", "f", "g"};
  Case cases[] = {
      {"2 ticked of 7, sequential, max 4",
       twoTicked,
       "4",
       ImageChoiceMode::kSequential,
       2,
       {"b", "d"},
       {}},
      {"2 ticked of 7, random, max 4", twoTicked, "4", ImageChoiceMode::kRandom, 2, {}, {"b", "d"}},
      {"2 ticked, max 1", twoTicked, "1", ImageChoiceMode::kSequential, 1, {}, {"b", "d"}},
      {"7 unticked, sequential, max 4", seven, "4", ImageChoiceMode::kSequential, 4, {}, all},
      {"7 unticked, unset mode, max 4", seven, "4", ImageChoiceMode::kUnset, 4, {}, all},
      {"7 unticked, sequential, max 7",
       seven,
       "7",
       ImageChoiceMode::kSequential,
       7,
       {"a", "b", "c", "d", "e", "f", "g"},
       {}},
      {"one address three times, random", repeated, "4", ImageChoiceMode::kRandom, 1, {"x"}, {}},
      {"one address three times, sequential max 2",
       repeated,
       "2",
       ImageChoiceMode::kSequential,
       1,
       {"x"},
       {}},
      {"maxpic 0", seven, "0", ImageChoiceMode::kSequential, 0, {}, {}},
      {"maxpic x", seven, "x", ImageChoiceMode::kRandom, 0, {}, {}},
      {"maxpic -2", seven, "-2", ImageChoiceMode::kRandom, 0, {}, {}},
      {"empty group", {}, "4", ImageChoiceMode::kRandom, 0, {}, {}},
  };
  // Each case runs under 20 fixed seeds, so a failure that depends on the draw can be repeated.
  for (int seed = 1; seed <= 20; ++seed) {
    ScopedRandomSeed fixed(static_cast<uint64_t>(seed));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto chosen = ChooseImages(c.pictures, c.maxpic, c.mode);
      // The assertion leaves the whole test at the first wrong size; the checks after it may rely
      // on the count.
      ASSERT_EQ(chosen.size(), c.count);
      // Cases that choose nothing also have an empty exact list; they go on to the checks below,
      // which hold for an empty choice.
      if (!c.exact.empty()) {
        EXPECT_EQ(chosen, c.exact);
        continue;
      }
      // A set drops repeats, so equal sizes mean that no address was chosen twice.
      std::set<std::string> distinct(chosen.begin(), chosen.end());
      EXPECT_EQ(distinct.size(), chosen.size()) << "duplicates";
      for (const auto& a : chosen) EXPECT_TRUE(c.from.count(a)) << a;
    }
  }
}

TEST(ChooseImages, RandomDrawsVaryAndEndWithHeavyRepetition) {
  // 999 copies of one address and one other: both must come out, at once.
  std::vector<std::pair<std::string, bool>> items(999, {"many", false});
  items.push_back({"rare", false});
  auto chosen = ChooseImages(Pictures(items), "2", ImageChoiceMode::kRandom);
  // Compared as sets because the order of a random choice is not fixed.
  EXPECT_EQ(std::set<std::string>(chosen.begin(), chosen.end()),
            (std::set<std::string>{"many", "rare"}));

  auto seven = Pictures({{"a", false},
                         {"b", false},
                         {"c", false},
                         {"d", false},
                         {"e", false},
                         {"f", false},
                         {"g", false}});
  // Whole lists are stored, so the same four addresses in another order count as a new result.
  // More than 5 different lists must come out of 30 draws.
  std::set<std::vector<std::string>> seen;
  for (int i = 0; i < 30; ++i) seen.insert(ChooseImages(seven, "4", ImageChoiceMode::kRandom));
  EXPECT_GT(seen.size(), 5u);
}

TEST(ImageLibrary, ChooseOfferImagesUsesTheCurrentGroupAndSettings) {
  ImageLibrary lib;
  EXPECT_EQ(lib.ChoiceMode(), ImageChoiceMode::kUnset);
  lib.SetSettings({"图片分组", "", "1", "4"});
  int g1 = lib.AddGroup("一");
  lib.AddImages(g1, {"a1", "a2"});
  int g2 = lib.AddGroup("二");
  lib.AddImages(g2, {"b1", "b2", "b3"});
  lib.SetChoiceMode(ImageChoiceMode::kSequential);
  EXPECT_EQ(lib.CurrentGroup(), g2);
  // Three pictures are fewer than the limit of 4, so the whole group comes back in the order it
  // was added.
  EXPECT_EQ(lib.ChooseOfferImages(), (std::vector<std::string>{"b1", "b2", "b3"}));
  ASSERT_TRUE(lib.SelectGroup(g1));
  EXPECT_EQ(ChooseOfferImages(lib), (std::vector<std::string>{"a1", "a2"}));
  ASSERT_TRUE(lib.DeleteGroup(g1));
  // Deleting the current group leaves none current, shown as 0; the mark does not move to g2,
  // which still exists. Choosing then gives an empty list.
  EXPECT_EQ(lib.CurrentGroup(), 0);
  EXPECT_TRUE(lib.ChooseOfferImages().empty());
}

// 每条信息最少图片数: every offer carries at least that many while the group holds them, and the
// shortage names what the group holds (its ticked pictures when some are ticked).
TEST(ImageLibrary, TheLeastNumberOfPicturesIsCarriedOrItsShortageSaid) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> pictures;
    const char* minpic;
    const char* maxpic;
    ImageChoiceMode mode;
    size_t carried;
    const char* shortage;
  } cases[] = {
      {"least below most", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, "2", "3",
       ImageChoiceMode::kRandom, 3, ""},
      {"least above a saved most", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, "3", "1",
       ImageChoiceMode::kRandom, 3, ""},
      {"least above a saved most, sequential", {{"a", 0}, {"b", 0}, {"c", 0}}, "3", "1",
       ImageChoiceMode::kSequential, 3, ""},
      {"group short", {{"a", 0}, {"b", 0}}, "3", "4", ImageChoiceMode::kRandom, 2,
       "图片不足：分组只有 2 张"},
      {"ticked ones short", {{"a", 1}, {"b", 0}, {"c", 0}}, "2", "2",
       ImageChoiceMode::kRandom, 1, "图片不足：分组只有 1 张"},
      {"repeated address counts once", {{"x", 0}, {"x", 0}, {"x", 0}}, "2", "3",
       ImageChoiceMode::kRandom, 1, "图片不足：分组只有 1 张"},
      {"empty group", {}, "1", "4", ImageChoiceMode::kRandom, 0, "图片不足：分组只有 0 张"},
      {"no least (not a number)", {}, "x", "4", ImageChoiceMode::kRandom, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLibrary lib;
    lib.SetSettings({"图片分组", "", c.minpic, c.maxpic});
    lib.SetChoiceMode(c.mode);
    const int group = lib.AddGroup("组");
    for (const auto& [address, ticked] : c.pictures) {
      const int id = lib.AddImage(group, address);
      if (ticked) ASSERT_TRUE(lib.SetTicked(id, true));
    }
    EXPECT_EQ(lib.ChooseOfferImages().size(), c.carried);
    EXPECT_EQ(lib.OfferPictureShortage(), c.shortage);
  }
}

TEST(ImageLibrary, GroupOperations) {
  ImageLibrary lib;
  // Adding a group makes it current; a single add goes into it.
  int g1 = lib.AddGroup();
  ASSERT_GT(g1, 0);
  auto group = lib.Find(g1);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->text, "新图片分组");
  EXPECT_EQ(group->parent, -1);
  EXPECT_EQ(group->kind, kImageGroup);
  EXPECT_TRUE(group->checked);
  EXPECT_EQ(lib.CurrentGroup(), g1);
  int pic = lib.AddImage(lib.CurrentGroup(), "http://x/1.jpg");
  ASSERT_GT(pic, 0);
  // Compares the whole record: a picture added alone is unticked and has the group's id as its
  // parent.
  EXPECT_EQ(lib.Find(pic), (ImageRecord{pic, g1, "http://x/1.jpg", false, kImageEntry}));

  // A second group takes the mark; only one group is ever marked.
  int g2 = lib.AddGroup("B");
  EXPECT_FALSE(lib.Find(g1)->checked);
  EXPECT_TRUE(lib.Find(g2)->checked);
  EXPECT_TRUE(lib.SelectGroup(g1));
  EXPECT_TRUE(lib.Find(g1)->checked);
  EXPECT_FALSE(lib.Find(g2)->checked);
  EXPECT_FALSE(lib.SelectGroup(pic));  // a picture is no group
  EXPECT_FALSE(lib.SelectGroup(0));
  EXPECT_EQ(lib.CurrentGroup(), g1);

  // Rename: groups only, never empty.
  EXPECT_TRUE(lib.RenameGroup(g2, "新名字"));
  EXPECT_EQ(lib.Find(g2)->text, "新名字");
  EXPECT_FALSE(lib.RenameGroup(g2, ""));
  EXPECT_FALSE(lib.RenameGroup(pic, "x"));
  EXPECT_EQ(lib.Find(g2)->text, "新名字");

  // Ticks; deleting a picture; a picture cannot be added to a picture.
  EXPECT_TRUE(lib.SetTicked(pic, true));
  EXPECT_TRUE(lib.Find(pic)->checked);
  // Ticks belong to pictures. A group's checked field marks the current group and changes through
  // SelectGroup.
  EXPECT_FALSE(lib.SetTicked(g2, true));
  EXPECT_EQ(lib.AddImage(pic, "y"), -1);
  EXPECT_EQ(lib.AddImage(0, "y"), -1);
  int pic2 = lib.AddImage(g2, "http://x/2.jpg");
  EXPECT_TRUE(lib.DeleteImage(pic2));
  EXPECT_FALSE(lib.DeleteImage(pic2));
  EXPECT_FALSE(lib.DeleteImage(g2));

  // Deleting a group removes its pictures and nothing else.
  lib.AddImages(g1, {"http://x/3.jpg", "http://x/4.jpg"});
  auto removed = lib.DeleteGroup(g1);
  ASSERT_TRUE(removed);
  // The result lists the ids of the removed pictures without the group's own: pic plus the two
  // just added make 3, with pic first.
  EXPECT_EQ(removed->size(), 3u);
  EXPECT_EQ(removed->front(), pic);
  // Only g2 is left, since its single picture was deleted above.
  EXPECT_EQ(lib.Size(), 1u);
  EXPECT_FALSE(lib.DeleteGroup(g1));
  EXPECT_FALSE(lib.DeleteGroup(0));
}

TEST(ImageLibrary, AGroupReusingADeletedGroupsIdStartsEmpty) {
  ScopedRandomSeed fixed(7);
  ImageLibrary lib;
  int g = lib.AddGroup("A");
  lib.AddImages(g, {"1", "2", "3"});
  ASSERT_TRUE(lib.DeleteGroup(g));
  // With 999 ids taken, the next record must reuse the deleted group's id.
  int filler = lib.AddGroup("filler");
  // The filler group and 998 pictures make 999 records, which leaves one place and one id free.
  std::vector<std::string> many(lib.kMaxRecords - 2, "p");
  ASSERT_EQ(lib.AddImages(filler, many).size(), many.size());
  std::set<int> used;
  for (const auto& r : lib.Records()) used.insert(r.id);
  ASSERT_EQ(used.size(), 999u);
  int again = lib.AddGroup("B");
  ASSERT_GT(again, 0);
  // A picture left behind by the deleted group would still name this id as its parent and would
  // turn up in the new group.
  EXPECT_TRUE(lib.ImagesOf(again).empty());
  EXPECT_EQ(lib.ChooseOfferImages(), std::vector<std::string>{});
}

// An album synchronised again brings the pictures the group has: only the new ones are added.
// Another group's pictures do not count, and an address repeated in one answer is added once.
TEST(ImageLibrary, AddNewImagesLeavesOutWhatTheGroupHolds) {
  ImageLibrary lib;
  int g = lib.AddGroup("A");
  int other = lib.AddGroup("B");
  lib.AddImages(g, {"http://x/1.jpg"});
  lib.AddImages(other, {"http://x/3.jpg"});
  auto fresh = lib.AddNewImages(
      g, {"http://x/1.jpg", "http://x/2.jpg", "http://x/3.jpg", "http://x/2.jpg"});
  EXPECT_EQ(fresh.alreadyInGroup, 2u);
  ASSERT_EQ(fresh.added.size(), 2u);
  EXPECT_EQ(fresh.added[0].text, "http://x/2.jpg");
  EXPECT_EQ(fresh.added[1].text, "http://x/3.jpg");
  EXPECT_EQ(lib.ImagesOf(g).size(), 3u);
  auto again = lib.AddNewImages(g, {"http://x/1.jpg", "http://x/2.jpg", "http://x/3.jpg"});
  EXPECT_TRUE(again.added.empty());
  EXPECT_EQ(again.alreadyInGroup, 3u);
  EXPECT_EQ(lib.AddNewImages(-5, {"http://x/9.jpg"}).added.size(), 0u);
}

TEST(ImageLibrary, TheThousandAndFirstRecordIsRefused) {
  ImageLibrary lib;
  int g = lib.AddGroup("A");
  std::vector<std::string> addresses(1200, "http://x/p.jpg");
  auto added = lib.AddImages(g, addresses);
  // The group itself takes one of the 1000 places, so 999 of the 1200 addresses fit. The rest are
  // dropped without failing the call.
  EXPECT_EQ(added.size(), 999u);
  EXPECT_EQ(lib.Size(), 1000u);
  std::set<int> ids;
  for (const auto& r : lib.Records()) {
    EXPECT_GE(r.id, 1);
    EXPECT_LE(r.id, 1000);
    ids.insert(r.id);
  }
  // 1000 different ids, all between 1 and 1000, mean that every id is in use.
  EXPECT_EQ(ids.size(), 1000u);
  auto before = lib.Records();
  EXPECT_EQ(lib.AddGroup("B"), -1);
  EXPECT_EQ(lib.AddImage(g, "one more"), -1);
  EXPECT_TRUE(lib.AddImages(g, {"more"}).empty());
  EXPECT_EQ(lib.NewRecord("x", false, g, kImageEntry), -1);
  // The refused calls must leave the records exactly as they were, in content and order.
  EXPECT_EQ(lib.Records(), before);
  // A delete frees a place again.
  ASSERT_TRUE(lib.DeleteImage(added.back().id));
  EXPECT_GT(lib.AddImage(g, "fits again"), 0);
}

TEST(ImageLibrary, ReplaceAndSnapshot) {
  ImageLibrary lib;
  lib.SetChoiceMode(ImageChoiceMode::kSequential);
  (void)lib.AddGroup("old");
  // Two groups are marked checked on purpose, to show which one wins, and the third has no
  // pictures.
  std::vector<LoadedImageGroup> groups = {
      {"一", true, {{"u1", true}, {"u2", false}}},
      {"二", true, {{"v1", false}}},
      {"三", false, {}},
  };
  // Returns how many records did not fit. The 6 records found below are 3 groups and 3 pictures,
  // so "old" is gone.
  EXPECT_EQ(lib.Replace({"图片分组", "r", "1", "3"}, groups), 0u);
  auto snap = lib.Snapshot();
  ASSERT_EQ(snap.records.size(), 6u);
  EXPECT_EQ(snap.settings, (ImageLibrarySettings{"图片分组", "r", "1", "3"}));
  EXPECT_EQ(snap.choiceMode, ImageChoiceMode::kSequential);  // kept across loads
  // Document order; the last checked group is current and the only one marked.
  const auto& r = snap.records;
  EXPECT_EQ(r[0].text, "一");
  EXPECT_FALSE(r[0].checked);
  EXPECT_EQ(r[1], (ImageRecord{r[1].id, r[0].id, "u1", true, kImageEntry}));
  EXPECT_EQ(r[2], (ImageRecord{r[2].id, r[0].id, "u2", false, kImageEntry}));
  EXPECT_EQ(r[3].text, "二");
  EXPECT_TRUE(r[3].checked);
  EXPECT_EQ(r[4].parent, r[3].id);
  EXPECT_EQ(r[5], (ImageRecord{r[5].id, -1, "三", false, kImageGroup}));
  EXPECT_EQ(snap.currentGroup, r[3].id);

  // A load bigger than the library keeps the first 1000 records and says how many it left out.
  std::vector<LoadedImageGroup> big = {{"a", false, std::vector<LoadedImage>(1100, {"p", false})},
                                       {"b", true, {}}};
  // The load holds 1 + 1100 + 1 = 1102 records, so 102 are left out: 101 pictures of "a" and the
  // group "b".
  EXPECT_EQ(lib.Replace({}, big), 102u);
  EXPECT_EQ(lib.Size(), 1000u);
  // The only checked group was among those left out, so no group is current.
  EXPECT_EQ(lib.CurrentGroup(), 0);
}

TEST(ImageLibrary, ObserversHearChangesAfterTheLockIsReleased) {
  ImageLibrary lib;
  // Filled by the observer and read without waiting, so each call must have notified its observers
  // before it returns.
  std::vector<ImageLibraryChange::Kind> heard;
  ObserverHandle observer = lib.AddObserver([&](const ImageLibraryChange& c) {
    heard.push_back(c.kind);
    (void)lib.Snapshot();  // reading from an observer must not deadlock
  });
  int g = lib.AddGroup();
  lib.AddImages(g, {"a"});
  lib.AddImages(g, {});  // nothing added, nothing heard
  (void)lib.Replace({}, {});
  // Ends the subscription, so the group added next leaves no trace in the list.
  observer.Reset();
  (void)lib.AddGroup();
  using C = ImageLibraryChange;
  // AddGroup reports twice, once for the new group and once for the change of current group.
  // Replace reports once, even when it loads nothing.
  EXPECT_EQ(heard, (std::vector<C::Kind>{C::kGroupAdded, C::kCurrentGroup, C::kImagesAdded,
                                         C::kReplaced}));
}

}  // namespace
}  // namespace orvanta
