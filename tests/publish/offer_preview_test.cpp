// The preview of the next offer: the row the run takes next, composed byte for byte as the run's
// publication of it with the same composition seed, with nothing of the run, the title list or
// the random-text pools changed; and the run's own words where there is nothing to compose or
// the composition would fail.
#include <gtest/gtest.h>

#include "content/ContentState.h"
#include "images/ImageLibrary.h"
#include "platform/HttpClient.h"
#include "publish/OfferPreview.h"
#include "run_fixture.h"

namespace orvanta::publish_test {
namespace {

class CountingTransport final : public HttpTransport {
 public:
  HttpResponse Request(const HttpRequestOptions&) const override {
    ++requests;
    HttpResponse answer;
    answer.status = 200;
    answer.body = "ok";
    return answer;
  }
  mutable int requests = 0;
};

// Every cell of every row, and the selection.
struct RowState {
  std::vector<std::string> cells;
  std::vector<size_t> selected;
  bool operator==(const RowState&) const = default;
};

class Preview : public Run {
 public:
  Preview() {
    // Enough choice everywhere that a preview which spent the pools' no-repeat memory, or drew
    // from another seed, would compose a different offer.
    for (int i = 1; i <= 3; ++i) {
      (void)content.library.AddContent(
          "html", "说明" + std::to_string(i),
          "<p>【插入标题】第" + std::to_string(i) + "款：【随机句子】&nbsp;【随机段落】</p>", 1);
    }
    content.sentences.SetText("现货供应。厂家直销。量大从优。支持定制。");
    content.paragraphs.SetText("第一段\r\n\r\n第二段\r\n\r\n第三段");
    const int group = images.AddGroup("演示");
    for (int i = 1; i <= 5; ++i) {
      (void)images.AddImage(group, "http://img.example/" + std::to_string(i) + ".jpg");
    }
    ImageLibrarySettings pictures;
    pictures.maxpic = "2";
    images.SetSettings(pictures);
    images.SetChoiceMode(ImageChoiceMode::kRandom);
    captured.Set(EncodeFormBody({{"categoryId", "1031910"},
                                 {"subject", "这里是标题，不要动"},
                                 {"details", "这里是内容，不要动"},
                                 {"pictureUrl", "http://img.example/old.jpg"},
                                 {"unit", "件"}},
                                FormCharset::Gbk) +
                 "&");
  }

  PublishContext Context() {
    return PublishContext{titles,   types,     content,
                          captured, transport, [this] { return images.ChooseOfferImages(); }};
  }
  OfferPreview PreviewNext(uint64_t seed) {
    return PreviewOffer(Context(), scheduler.PeekNext(settings), types.Current(), seed);
  }
  RowState Rows() const {
    RowState s;
    for (size_t i = 0; i < titles.RowCount(); ++i) {
      const TitleRow row = *titles.Row(i);
      s.cells.push_back(std::to_string(row.number) + "|" + row.title + "|" + row.publishType + "|" +
                        row.status);
    }
    s.selected = titles.SelectedRows();
    return s;
  }
  // Ticks the run until it has started one more publication.
  const PublishJob& NextStarted() {
    const size_t before = started.size();
    for (int i = 0; i < 1000 && started.size() == before && timer.period > 0; ++i) {
      clock.Advance(std::chrono::milliseconds(timer.period));
      scheduler.Tick();
    }
    EXPECT_EQ(started.size(), before + 1);
    return started.back().job;
  }

  ContentState content;
  ImageLibrary images;
  CountingTransport transport;
};

// A preview of its own for each case of a table.
struct Fresh final : Preview {
  using Run::AddRows;
  using Run::captured;
  using Run::outcomes;
  using Run::scheduler;
  using Run::settings;
  using Run::titles;
  using Run::types;
  void TestBody() override {}
};

TEST_F(Preview, IsTheOfferTheRunSendsNextWithTheSameSeed) {
  AddRows(4);
  titles.SetStatus(0, "发布成功");  // the run skips it
  const RowState rowsBefore = Rows();
  const int sentencePick = content.LastSentencePick();
  const int paragraphPick = content.LastParagraphPick();

  SeedCompositions(99);
  const uint64_t seed = NextCompositionSeed();
  const OfferPreview preview = PreviewNext(seed);
  ASSERT_EQ(preview.message, "");
  EXPECT_EQ(preview.rowStatus, "");
  EXPECT_EQ(preview.row, 1u);
  EXPECT_EQ(preview.rowNumber, titles.Row(1)->number);
  EXPECT_EQ(preview.title, "title 1");
  EXPECT_EQ(preview.publishType, "供应信息");
  EXPECT_EQ(preview.postAddress, "http://offer.1688.com/post");

  // Nothing was posted and nothing of the run, the list or the pools moved.
  EXPECT_EQ(transport.requests, 0);
  EXPECT_EQ(Rows(), rowsBefore);
  EXPECT_FALSE(scheduler.Running());
  EXPECT_TRUE(scheduler.RetryTable().empty());
  EXPECT_EQ(content.LastSentencePick(), sentencePick);
  EXPECT_EQ(content.LastParagraphPick(), paragraphPick);

  // The fields as the marketplace reads them: GBK decoded, the drawn parts in place.
  std::vector<FormEntry> expected = {{"categoryId", "1031910"},
                                     {"subject", "title 1"},
                                     {"details", preview.description},
                                     {"unit", "件"}};
  for (const std::string& p : preview.pictures) expected.emplace_back("pictureUrl", p);
  EXPECT_EQ(preview.fields, expected);
  EXPECT_EQ(preview.pictures.size(), 2u);
  EXPECT_EQ(preview.description.rfind("<p>title 1 第", 0), 0u) << preview.description;
  EXPECT_EQ(preview.description.find("【"), std::string::npos) << preview.description;

  // Another seed (换一组) draws other choices for the same row.
  const OfferPreview other = PreviewNext(seed + 1);
  EXPECT_EQ(other.row, 1u);
  EXPECT_NE(other.body, preview.body);

  // The run, its seeds drawn alike, takes that row and composes exactly that body.
  SeedCompositions(99);
  scheduler.StartRun();
  const PublishJob job = NextStarted();
  EXPECT_EQ(job.row, 1u);
  EXPECT_EQ(job.compositionSeed, seed);
  // The fixture's host marks the row at once; the worker would compose it from here.
  OfferParts parts;
  const ComposedOffer sent = SubmitOffer(Context(), job, &parts);
  EXPECT_EQ(sent.body, preview.body);
  EXPECT_EQ(parts.pictures, preview.pictures);
}

TEST_F(Preview, ShowsTheRowTheRunTakesNext) {
  struct Case {
    const char* name;
    std::function<void(Fresh&)> setUp;
    size_t row;
  } cases[] = {
      {"idle, no selection", [](Fresh&) {}, 0},
      {"idle, rows already published or in flight",
       [](Fresh& p) {
         p.titles.SetStatus(0, "发布成功");
         p.titles.SetStatus(1, "正在发布");
       },
       2},
      {"idle, a title GBK cannot carry first",
       [](Fresh& p) {
         const TitleRowInput rows[] = {{"表情😀", "", ""}, {"好", "", ""}};
         p.titles.Assign(rows);
       },
       1},
      {"idle, a range selected",
       [](Fresh& p) {
         p.titles.SetSelected(2, true);
         p.titles.SetSelected(3, true);
       },
       2},
      {"idle, one row selected", [](Fresh& p) { p.titles.SetSelected(3, true); }, 3},
      {"running, after a success",
       [](Fresh& p) {
         p.scheduler.StartRun();
         (void)p.NextStarted();
       },
       1},
      {"running, a failed row due for its retry",
       [](Fresh& p) {
         p.settings.retriesPerTitle = 1;
         p.outcomes[0] = {PublishOutcome::kFailed};
         p.scheduler.StartRun();
         (void)p.NextStarted();
       },
       0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh p;
    p.AddRows(5);
    c.setUp(p);
    const auto retries = p.scheduler.RetryTable();
    const OfferPreview preview = p.PreviewNext(1);
    ASSERT_EQ(preview.message, "");
    EXPECT_EQ(preview.row, c.row);
    EXPECT_EQ(p.scheduler.RetryTable(), retries);
    if (!p.scheduler.Running()) p.scheduler.StartRun();
    EXPECT_EQ(p.NextStarted().row, c.row);
  }
}

TEST_F(Preview, SaysWhatTheRunWouldSayOrWriteIntoTheRow) {
  // Nothing to compose: the run's own texts.
  struct Message {
    const char* name;
    std::function<void(Fresh&)> setUp;
    std::string message;
  } messages[] = {
      {"no captured form", [](Fresh& p) { p.captured.Set(""); }, kNoOfferFormAdvice},
      {"no publish type", [](Fresh& p) { p.types.ReplaceAll({}); }, kStatusNoPublishType},
      {"no titles", [](Fresh& p) { p.titles.Clear(); }, kStatusNoTitles},
      {"every row published",
       [](Fresh& p) {
         for (size_t i = 0; i < p.titles.RowCount(); ++i) p.titles.SetStatus(i, "发布成功");
       },
       kPreviewNothingToPublish},
  };
  for (Message& m : messages) {
    SCOPED_TRACE(m.name);
    Fresh p;
    p.AddRows(2);
    m.setUp(p);
    const OfferPreview preview = p.PreviewNext(1);
    EXPECT_EQ(preview.message, m.message);
    EXPECT_EQ(preview.body, "");
    EXPECT_TRUE(preview.fields.empty());
  }
  // The advice is the run's own, less its "ended".
  EXPECT_EQ(std::string(kStatusNoOfferForm), std::string("发布结束：") + kNoOfferFormAdvice);

  // A composition the run would refuse: the preview reads as the row the worker writes.
  struct Refusal {
    const char* name;
    std::function<void(Fresh&)> setUp;
  } refusals[] = {
      {"no description",
       [](Fresh& p) {
         for (const auto& item : p.content.library.Items()) {
           (void)p.content.library.SetContentField(item.ID, "是否选中", "否");
         }
         p.content.library.SetChoiceMode(ContentChoiceMode::k指定随机);
       }},
      {"no picture", [](Fresh& p) { p.images.SetSettings({}); }},
      {"no post address",
       [](Fresh& p) {
         PublishType t = *p.types.Type(1);
         t.发布类型POST地址.clear();
         p.types.ReplaceAll({t});
         p.types.Select(1);
       }},
  };
  for (Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    Fresh p;
    p.AddRows(2);
    r.setUp(p);
    const OfferPreview preview = p.PreviewNext(1);
    EXPECT_EQ(preview.message, "");
    EXPECT_EQ(p.titles.Row(0)->status, "");
    PublishJob job;
    job.typeIndex = 1;
    job.title = p.titles.Title(0);
    job.compositionSeed = 1;
    (void)PublishOffer(p.Context(), job);
    EXPECT_EQ(p.transport.requests, 0);
    EXPECT_EQ(preview.rowStatus, p.titles.Row(0)->status);
    EXPECT_EQ(preview.rowStatus.rfind(kStatusFailedPrefix, 0), 0u) << preview.rowStatus;
  }
}

}  // namespace
}  // namespace orvanta::publish_test
