/*
 * Checks how an update announcement is parsed, which download addresses may go to a browser, how
 * versions are compared, and how the announcement is fetched over HTTP. The first three tests call
 * the functions directly on literals. The fixture tests start a local DemoMarket and point
 * FetchUpdateInfo at its update path. An empty address, an error status, broken JSON and a stalled
 * answer must all end in the same empty result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RawServer.h"
#include "demo_market/DemoMarket.h"
#include "platform/HttpClient.h"
#include "platform/UpdateInfo.h"

namespace orvanta {
namespace {

using testing::RawServer;

TEST(UpdateInfoTest, ParsesTheServiceAnswerAndRefusesEverythingElse) {
  auto info = ParseUpdateInfo(
      R"({"version":"1.2.0","notes":"第一行\r\n第二行","url":"https://x.test/d","forced":true})"
      "\n");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->version, "1.2.0");
  EXPECT_EQ(info->notes, "第一行\r\n第二行");
  EXPECT_EQ(info->url, "https://x.test/d");
  EXPECT_TRUE(info->forced);

  // Only "version" is required; the other members read as empty / not forced when missing or
  // of the wrong type.
  info = ParseUpdateInfo(R"({"version":"2","notes":7,"url":null,"forced":"true"})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->notes, "");
  EXPECT_EQ(info->url, "");
  EXPECT_FALSE(info->forced);

  // A version of the wrong type, text after the closing brace or bytes that are not UTF-8 refuse
  // the whole answer, whereas a wrong type in an optional member does not. The notes of the last
  // entry fill the size bound alone, so the JSON around them pushes it over.
  const std::vector<std::string> bad = {
      "", "garbage", "<html>500</html>", "[]", R"("1.2")", R"({"version":1.2})", R"({"notes":"x"})",
      R"({"version":"1")", R"({"version":"1"} trailing)", "{\"version\":\"\xff\xfe\"}",
      // Nesting deeper than the parser's bound, and an answer over the size bound.
      std::string(10000, '[') + std::string(10000, ']'),
      "{\"version\":\"1\",\"notes\":\"" + std::string(kMaxUpdateAnswerBytes, 'x') + "\"}"};
  for (const std::string& b : bad) {
    EXPECT_FALSE(ParseUpdateInfo(b)) << b.substr(0, 40);
  }
}

TEST(UpdateInfoTest, OnlyHttpAndHttpsAddressesGoToTheBrowser) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"http://example.com/download", true},
      {"HTTPS://example.com/", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com/x", false},
      {"", false},
      {"http://", false},
      {"http:///path", false},
      {"http://exa mple.com", false},
      {"https://example.com/\r\nx", false},
      {" http://example.com", false},
  };
  // The scheme matches in either case and needs a host after it. Blanks and line breaks refuse the
  // address; they are not trimmed away.
  for (const Case& c : cases) EXPECT_EQ(IsBrowserAddress(c.url), c.ok) << c.url;
}

TEST(UpdateInfoTest, VersionsCompareByteForByte) {
  UpdateInfo info;
  info.version = "1.0.0";
  EXPECT_FALSE(UpdateAvailable(info, "1.0.0"));
  // Inequality alone is enough, so a trailing blank or an empty second argument already counts as
  // an update.
  EXPECT_TRUE(UpdateAvailable(info, "1.0.0 "));
  EXPECT_TRUE(UpdateAvailable(info, ""));
}

class FetchUpdateInfoTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body, so no test asks for the address of a server that
  // did not start.
  void SetUp() override { ASSERT_TRUE(market_.Start()); }
  HttpClient Client() { return HttpClient(demo::DemoEndpoints(market_), session_); }
  std::string Url() { return market_.BaseUrl() + demo::kUpdateInfoPath; }

  demo::DemoMarket market_;
  SessionCookie session_;
};

TEST_F(FetchUpdateInfoTest, ReadsTheDemoAnnouncement) {
  demo::UpdateInfo announced;
  announced.version = "9.9.9";
  announced.forced = true;
  market_.SetUpdateInfo(announced);
  auto info = FetchUpdateInfo(Client(), Url());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->version, "9.9.9");
  EXPECT_TRUE(info->forced);
  EXPECT_EQ(info->notes, announced.notes);
  EXPECT_TRUE(IsBrowserAddress(info->url));
}

TEST_F(FetchUpdateInfoTest, NoServiceFailureOrStallGivesNothingWithinTheTimeOut) {
  EXPECT_FALSE(FetchUpdateInfo(Client(), ""));

  market_.SetFault(demo::kUpdateInfoPath, {demo::Fault::Fail500, 0});
  EXPECT_FALSE(FetchUpdateInfo(Client(), Url()));

  // With a 200 status, the broken JSON is the only reason left to refuse this answer.
  RawServer garbage([](RawServer&, int fd, const std::string&) {
    RawServer::Send(fd, RawServer::Answer(200, "", "{\"version\": oops"));
  });
  EXPECT_FALSE(FetchUpdateInfo(Client(), garbage.Url("/update.json")));

  market_.SetFault(demo::kUpdateInfoPath, {demo::Fault::Stall, 0});
  // The steady clock is not moved by changes of the system time. The two seconds on top of the
  // timeout leave room for connecting and for a busy machine.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(FetchUpdateInfo(Client(), Url()));
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::seconds(kUpdateTimeoutSeconds + 2));
}

}  // namespace
}  // namespace orvanta
