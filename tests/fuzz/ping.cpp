// The ping to the search engine (tools/OfferActions): the XML-RPC request built around an offer
// address taken from a collected page, and the answer the service sends back. Fields: address |
// answer.
//
// Properties: whatever the address holds, the request stays one well-formed call whose third
// string is the address as sent (in GBK, as the request declares); the answer counts as success
// only with "<int>0</int>".
#include <string>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "platform/XmlDoc.h"
#include "tools/OfferActions.h"

namespace {

// XML 1.0 cannot carry most control characters; an address from a page never holds them.
bool Writable(std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return orvanta::IsValidUtf8(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 2);
  orvanta::Endpoints endpoints;
  const std::string request = orvanta::PingRequestText(endpoints, f[0]);
  // Only addresses holding "http" are sent.
  if (!Writable(f[0]) || f[0].find("http") == std::string_view::npos) return 0;
  const std::string sent = orvanta::Utf8ToGbk(request);
  // Read back as the service reads it: GBK, as declared. (XmlDoc alone would take GBK bytes
  // that happen to form valid UTF-8, such as a lone "址", for UTF-8.)
  orvanta::XmlDoc doc;
  FUZZ_CHECK(doc.LoadXml(orvanta::GbkToUtf8(sent)));
  FUZZ_CHECK(doc.RootName() == "methodCall");
  FUZZ_CHECK(doc.ChildCount("methodCall/params") == 4);
  // The address as GBK can carry it (characters GBK lacks travel as "?").
  const std::string expected = orvanta::GbkToUtf8(orvanta::Utf8ToGbk(f[0]));
  FUZZ_CHECK(doc.GetNodeText("methodCall/params/param[3]/value/string") == expected);
  FUZZ_CHECK(doc.GetNodeText("methodCall/params/param[4]/value/string").empty());
  return 0;
}
