// The index count of a search result page (tools/InclusionQuery), over any page as UTF-8 or GBK.
//
// Properties: the count is the text between the first lead sentence and the next "个" of the
// page as read, so it never holds "个" and is found right after the lead in the page.
#include <string>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "tools/InclusionQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = orvanta::fuzz::AsText(data, size);
  const std::string count = orvanta::FindInclusionCount(bytes);
  const std::string page =
      orvanta::IsValidUtf8(bytes) ? std::string(bytes) : orvanta::GbkToUtf8(bytes);
  static constexpr std::string_view kLead = "百度为您找到相关结果";
  const size_t lead = page.find(kLead);
  const size_t end =
      lead == std::string::npos ? std::string::npos : page.find("个", lead + kLead.size());
  if (end == std::string::npos) {
    FUZZ_CHECK(count.empty());
  } else {
    FUZZ_CHECK(count == page.substr(lead + kLead.size(), end - lead - kLead.size()));
  }
  return 0;
}
