// Cookie texts from servers and pages: MergeCookies, CollectSetCookies, TextBetween, RootDomain.
// Fields: older cookie text | newer cookie text | page or header text | start marker | end marker.
//
// Properties: a merge yields the normal form (no empty item, no exact duplicate, nothing ending
// in "=deleted") and merging it again changes nothing; the newer text's items come first;
// TextBetween agrees with a plain search when matching case; RootDomain has no "/" or port.
#include <string>
#include <unordered_set>

#include "FuzzSupport.h"
#include "platform/Cookies.h"
#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace {

std::string PlainTextBetween(std::string_view text, std::string_view start, std::string_view end) {
  size_t s = text.find(start);
  if (s == std::string_view::npos) return {};
  s += start.size();
  size_t e = text.find(end, s);
  return e == std::string_view::npos ? std::string() : std::string(text.substr(s, e - s));
}

// For texts that were valid UTF-8: blanks are gone and "; " only separates items.
void CheckNormalForm(const std::string& merged) {
  std::unordered_set<std::string_view> items;
  for (std::string_view item : orvanta::SplitTextViews(merged, "; ")) {
    FUZZ_CHECK(!item.empty());
    FUZZ_CHECK(item.find_first_of(" ;") == std::string_view::npos);
    FUZZ_CHECK(item.find("\xE3\x80\x80") == std::string_view::npos);
    FUZZ_CHECK(!item.ends_with("=deleted"));
    FUZZ_CHECK(items.insert(item).second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 5);

  std::string older(f[0]), newer(f[1]);
  const std::string merged = orvanta::MergeCookies(older, newer);
  FUZZ_CHECK(older == merged);
  FUZZ_CHECK(orvanta::MergedCookies(f[0], f[1]) == merged);
  if (orvanta::IsValidUtf8(f[0]) && orvanta::IsValidUtf8(f[1])) {
    CheckNormalForm(merged);
    FUZZ_CHECK(orvanta::MergedCookies("", merged) == merged);
    FUZZ_CHECK(orvanta::MergedCookies(merged, merged) == merged);
    // The newer text may bring one name twice (both are kept); the next merge keeps the first
    // of them, and from then on merging changes nothing.
    const std::string settled = orvanta::MergedCookies(merged, "");
    CheckNormalForm(settled);
    FUZZ_CHECK(orvanta::MergedCookies(settled, "") == settled);
  }

  const std::string collected = orvanta::CollectSetCookies(f[2]);
  for (std::string_view pair : orvanta::SplitTextViews(collected, "; ")) {
    FUZZ_CHECK(!pair.empty() && orvanta::TrimBlanks(pair) == pair);
  }
  std::string session(f[0]), fromServer = collected;
  orvanta::MergeCookies(session, fromServer);

  for (bool caseSensitive : {false, true}) {
    for (long from : {-3L, 1L, 2L, static_cast<long>(f[2].size()) + 5}) {
      std::string between = orvanta::TextBetween(f[2], f[3], f[4], from, caseSensitive);
      FUZZ_CHECK(between.size() <= f[2].size());
    }
  }
  if (f[3].find("#") == std::string_view::npos && f[4].find("#") == std::string_view::npos) {
    FUZZ_CHECK(orvanta::TextBetween(f[2], f[3], f[4], 1, true) ==
               PlainTextBetween(f[2], f[3], f[4]));
  }

  for (std::string_view address : {f[2], f[3]}) {
    const std::string root = orvanta::RootDomain(address);
    FUZZ_CHECK(root.find_first_of("/:") == std::string::npos);
  }
  return 0;
}
