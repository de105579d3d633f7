// The refusal reader (publish/RejectionReason) over any answer, as it arrives decoded and as raw
// bytes.
//
// Properties: the reason is at most kMaxRejectionReasonChars characters; valid UTF-8 in gives
// valid UTF-8 out; the reason is one line without control characters and without blanks at
// either end.
#include <string>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "publish/RejectionReason.h"

namespace {

size_t CountChars(std::string_view text) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size();
       i += orvanta::Utf8LeadLength(static_cast<unsigned char>(text[i])))
    ++chars;
  return chars;
}

void Check(std::string_view answer) {
  const std::string reason = orvanta::ReadRejectionReason(answer);
  FUZZ_CHECK(orvanta::IsValidUtf8(reason));
  FUZZ_CHECK(CountChars(reason) <= orvanta::kMaxRejectionReasonChars);
  for (char c : reason) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  if (!reason.empty()) {
    FUZZ_CHECK(reason.front() != ' ' && reason.back() != ' ');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view answer = orvanta::fuzz::AsText(data, size);
  Check(answer);
  Check(orvanta::DecodeTextFile(answer));
  return 0;
}
