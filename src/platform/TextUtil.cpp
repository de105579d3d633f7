#include "platform/TextUtil.h"

#include <charconv>

namespace orvanta {

std::vector<std::string_view> SplitTextViews(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  if (sep.empty()) {
    out.push_back(text);
    return out;
  }
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(sep, pos);
    if (hit == std::string_view::npos) {
      // With "," the text "a,,b," gives "a", "" and "b"; nothing follows the last separator, so no
      // fourth piece is added.
      if (pos < text.size()) out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, hit - pos));
    pos = hit + sep.size();
  }
  return out;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view sep) {
  std::vector<std::string> out;
  for (std::string_view v : SplitTextViews(text, sep)) out.emplace_back(v);
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  if (from.empty()) return std::string(text);
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The position moves on in the source, not in the output: "aaa" with "aa" replaced by "b"
    // gives "ba".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

void AppendPercentByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       keep.find(ch) != std::string_view::npos;
    if (plain) {
      out += ch;
    } else {
      AppendPercentByte(out, c);
    }
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  size_t b = text.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(kBlanks);
  return text.substr(b, e - b + 1);
}

bool IsBlankText(std::string_view text, std::string_view fullWidth) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
    } else if (!fullWidth.empty() && text.substr(i, fullWidth.size()) == fullWidth) {
      i += fullWidth.size();
    } else {
      return false;
    }
  }
  return true;
}

int ToIntOrZero(std::string_view text) {
  text = TrimBlanks(text);
  // std::from_chars accepts a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return 0;
  (void)ptr;
  return value;
}

long FindText(std::string_view text, std::string_view needle, long from) {
  if (from < 1) from = 1;
  // A start just past the end is still allowed, so an empty needle is found there.
  if (static_cast<size_t>(from - 1) > text.size()) return -1;
  size_t hit = text.find(needle, static_cast<size_t>(from - 1));
  return hit == std::string_view::npos ? -1 : static_cast<long>(hit) + 1;
}

}  // namespace orvanta
