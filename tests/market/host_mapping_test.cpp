/*
 * Checks the resolver rules built from the endpoints: empty text without an override, otherwise
 * one rule per distinct usable host.
 */
#include "market/HostMapping.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(HostMapping, MapsEveryHostOnceToTheOverride) {
  Endpoints e;
  EXPECT_EQ(HostResolverRules(e), "");
  e.ConnectToOverride = "127.0.0.1:4242";
  e.MarketplaceAlbumHost = e.MarketplaceOfferHost;  // duplicates appear once
  e.PortalHost = "bad host, MAP *";                 // never breaks the list
  std::string rules = HostResolverRules(e);
  // The host with spaces and a comma is left out whole, since a comma separates rules.
  EXPECT_EQ(rules,
            "MAP www.1688.com 127.0.0.1:4242, MAP work.1688.com 127.0.0.1:4242, "
            "MAP login.1688.com 127.0.0.1:4242, MAP offer.1688.com 127.0.0.1:4242, "
            "MAP ping.baidu.com 127.0.0.1:4242, MAP www.baidu.com 127.0.0.1:4242");
}

}  // namespace
}  // namespace orvanta
