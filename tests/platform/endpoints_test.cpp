/*
 * Checks how endpoint values come about: built-in defaults, overridden by the [Endpoints] section
 * of endpoints.ini, overridden in turn by --Name=value arguments. A value that fails the rules
 * leaves the one from the layer before. SetEndpoint is also tested directly, and the last test
 * covers ReadIniValue, which looks up one value in an INI file.
 */
#include <gtest/gtest.h>

#include "platform/Endpoints.h"
#include "platform/Encoding.h"
#include "platform/Ini.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

TEST(Endpoints, DefaultsThenIniThenArguments) {
  testing::TempDir dir;
  dir.Write("endpoints.ini",
            "; demo settings\r\n[Other]\r\nMarketplaceOfferHost=wrong.example\r\n"
            "[Endpoints]\r\nMarketplaceOfferHost = offer.demo.test:8080\r\n"
            "portalhost=\"portal.test\"\r\nUnknownKey=1\r\nMarketplaceLoginHost=bad/host\r\n"
            "CaFile=/etc/test-ca.pem\r\n");
  // --BaiduPingHost has no value and ftp is not an accepted scheme, so both settings keep their
  // defaults. The host under [Other] is not picked up.
  Endpoints e = LoadEndpoints(dir.Path(), {"orvanta", "--demo", "--PortalHost=arg.test",
                                           "--BaiduPingHost", "--UpdateServiceUrl=ftp://x"});
  EXPECT_EQ(e.MarketplaceOfferHost, "offer.demo.test:8080");
  EXPECT_EQ(e.PortalHost, "arg.test");
  EXPECT_EQ(e.MarketplaceLoginHost, "login.1688.com");  // refused value, default kept
  EXPECT_EQ(e.BaiduPingHost, "ping.baidu.com");
  EXPECT_EQ(e.UpdateServiceUrl, "");
  EXPECT_EQ(e.CaFile, "/etc/test-ca.pem");
  EXPECT_EQ(e.MarketplaceDomain, "1688.com");
  EXPECT_EQ(e.OfferFormAddress(), "http://offer.demo.test:8080/offer/post/fill_product_info.htm");

  // A folder that does not exist gives the defaults, not an error.
  Endpoints defaults = LoadEndpoints(dir.File("nowhere"), {});
  EXPECT_EQ(defaults.OfferFormAddress(), "http://offer.1688.com/offer/post/fill_product_info.htm");
}

TEST(Endpoints, SetEndpointRefusesUnknownNamesAndUnfitValues) {
  Endpoints e;
  EXPECT_TRUE(SetEndpoint(e, "ConnectToOverride", "127.0.0.1:5000"));
  EXPECT_TRUE(SetEndpoint(e, "baiduSEARCHhost", " [::1]:81 "));
  EXPECT_EQ(e.BaiduSearchHost, "[::1]:81");
  EXPECT_TRUE(SetEndpoint(e, "UpdateServiceUrl", "https://update.test/v?x=1"));
  EXPECT_TRUE(SetEndpoint(e, "PortalDomain", ""));
  // The rows share one object, so the check after the loop can show that a refused value changes
  // nothing.
  for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"NoSuchHost", "a.test"},
           {"MarketplaceHomeHost", "evil.test/path"},
           {"MarketplaceHomeHost", "1688.com@evil.test"},
           {"MarketplaceHomeHost", "a.test\r\nX: 1"},
           {"OnlineEditorUrl", "javascript:alert(1)"},
           {"OnlineEditorUrl", "http://a b"},
       }) {
    EXPECT_FALSE(SetEndpoint(e, name, value)) << name << "=" << value;
  }
  EXPECT_EQ(e.MarketplaceHomeHost, "www.1688.com");
}

TEST(Ini, ReadsValuesLikeTheProgramFiles) {
  testing::TempDir dir;
  const std::string path = dir.Write(
      "Config.ini", "[Config]\nVer=1.2.3\n\n[config]\nVer=9\nName=\xCE\xD2\n");  // GBK value
  EXPECT_EQ(ReadIniValue(path, "Config", "Ver"), "1.2.3");
  EXPECT_EQ(ReadIniValue(path, "CONFIG", "ver"), "1.2.3");
  EXPECT_EQ(ReadIniValue(path, "Config", "Missing"), "");
  EXPECT_EQ(ReadIniValue(path, "Nope", "Ver"), "");
  EXPECT_EQ(ReadIniValue(dir.File("absent.ini"), "Config", "Ver"), "");
  // Name stands in the second [config], so the lookup goes on past a matching section that lacks
  // the key. For Ver the first match, 1.2.3, wins over 9. The GBK bytes come back as UTF-8.
  EXPECT_EQ(ReadIniValue(path, "config", "Name"), "我");
  EXPECT_EQ(ReadIniValue(std::string(ORVANTA_SOURCE_DIR) + "/data/Config.ini", "Config", "Ver"),
            "1.0.0");
}

}  // namespace
}  // namespace orvanta
