// Composition of one offer from the captured offer form body: the subject, details and picture
// fields are rewritten for this offer, every other field stays as the form submitted it.
//
// FormEncode turns a text into a form field value the way the marketplace expects it: a few HTML
// entities become their characters, the text is taken as GBK bytes (a character GBK lacks becomes
// "&#N;", as a browser sends it), every byte but ASCII letters, digits, "-" and "." is written as
// %XX (upper-case hex), then "%20" reads "+" and "%2A" reads "*".
//
// Pure functions; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

[[nodiscard]] std::string FormEncode(std::string_view utf8);

// What goes into one offer. The title comes from the row the publishing run took; the
// description is already chosen and expanded; the pictures are addresses in order.
struct OfferParts {
  std::string title;
  std::string description;
  std::vector<std::string> pictures;
};

struct ComposedOffer {
  std::string body;   // the bytes to post
  std::string error;  // empty, or the failure reason written after "发布失败[原因]:"
};

inline constexpr char kTitleEmpty[] = "标题信息内容不能为空！";
inline constexpr char kDescriptionEmpty[] = "产品描述不能为空！";
inline constexpr char kNoPicture[] = "至少应该选择一张产品图片！";
inline constexpr char kNoPostAddress[] = "发布地址错误！";

// `ComposeOffer`: the body of one offer, composed from the captured form body, which stays as it
// was captured (every offer of a run starts from the same fields): every "subject=…&" becomes
// "subject=" + FormEncode(title) + "&", every "details=…&" likewise with the description
// (shortest value up to the next "&", matches left to right, case-sensitive; a field without a
// following "&" keeps its value), every "pictureUrl=…&" is deleted, then "&pictureUrl=" +
// FormEncode(address) is appended per picture and a final "&". Every step runs even when a check
// fails; of several failed checks the last reported wins (pictures over description over title).
[[nodiscard]] ComposedOffer ComposeOffer(std::string_view captured, const OfferParts& parts);

}  // namespace orvanta
