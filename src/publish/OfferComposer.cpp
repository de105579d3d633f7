#include "publish/OfferComposer.h"

#include <algorithm>

#include "market/FormEncoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

bool StartsWithIgnoreCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[at + i]) != LowerAscii(prefix[i])) {
      return false;
    }
  }
  return true;
}

// The entity replacements, each over the whole text in turn (so "&amp;lt;" ends as "<", as the
// replacements applied one after another give).
std::string ReplaceEntities(std::string_view utf8) {
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&nbsp;", " "},  {"&amp;", "&"},  {"&lt;", "<"},   {"&gt;", ">"},
      {"&quot;", "\""}, {"&ensp;", " "}, {"&emsp;", " "},
  };
  std::string text(utf8);
  for (const auto& [entity, replacement] : kEntities) {
    size_t amp = text.find('&');
    if (amp == std::string::npos) break;
    std::string out;
    size_t copied = 0;
    for (; amp != std::string::npos; amp = text.find('&', amp + 1)) {
      if (!StartsWithIgnoreCase(text, amp, entity)) continue;
      if (out.empty()) out.reserve(text.size());
      out.append(text, copied, amp - copied);
      out += replacement;
      copied = amp + entity.size();
      amp = copied - 1;
    }
    if (copied == 0) continue;
    out.append(text, copied, std::string::npos);
    text = std::move(out);
  }
  return text;
}

// Replaces the value of every "key…&" (shortest value) by `value`, left to right without
// overlap, as the pattern "key[\s\S]*?&" would.
void RewriteFields(std::string& body, std::string_view key, std::string_view value) {
  // The rewritten body goes into a buffer kept per thread and is swapped in: a 40 KB template
  // rewritten three times per offer then costs no allocation.
  thread_local std::string out;
  size_t copied = 0;
  size_t from = 0;
  bool changed = false;
  for (;;) {
    size_t at = body.find(key, from);
    if (at == std::string::npos) break;
    size_t amp = body.find('&', at + key.size());
    if (amp == std::string::npos) break;  // no later match can end in "&" either
    if (!changed) {
      out.clear();
      out.reserve(body.size() + value.size() + 16);
      changed = true;
    }
    out.append(body, copied, at - copied);
    out += key;
    out += value;
    out += '&';
    copied = amp + 1;
    from = amp + 1;
  }
  if (!changed) return;
  out.append(body, copied, std::string::npos);
  body.swap(out);
}

// Deletes every "key…&" (shortest value, separator included). A deletion can join the text
// before it to the text after it into a new match ("picture" + "Url=…&"); those go too, or the
// offer would carry a field it was meant to lose. The result is what deleting the first match
// until none is left gives, in one pass.
void DropFields(std::string& body, std::string_view key) {
  if (body.find(key) == std::string::npos) return;
  // A buffer kept per thread, as in RewriteFields: no allocation per offer.
  thread_local std::string out;
  out.clear();
  out.reserve(body.size());
  size_t i = 0;  // body[0, i) is done: kept in `out` or deleted
  for (;;) {
    // Kept text ending in the key's first k bytes, followed by its rest, is a match that ends
    // before any match lying wholly after i; the longest such k ends first.
    size_t joined = 0;
    for (size_t k = std::min(key.size() - 1, out.size()); k > 0 && joined == 0; --k) {
      if (std::string_view(out).ends_with(key.substr(0, k)) &&
          std::string_view(body).substr(i).starts_with(key.substr(k))) {
        joined = k;
      }
    }
    size_t at = i;
    size_t after = i + key.size() - joined;
    if (joined == 0) {
      at = body.find(key, i);
      if (at == std::string::npos) break;
      after = at + key.size();
    }
    const size_t amp = body.find('&', after);
    if (amp == std::string::npos) break;  // no later match can end in "&" either
    if (joined > 0) {
      out.resize(out.size() - joined);
    } else {
      out.append(body, i, at - i);
    }
    i = amp + 1;
  }
  out.append(body, i, std::string::npos);
  body.swap(out);
}

}  // namespace

std::string FormEncode(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = ReplaceEntities(utf8);
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII is its own GBK: addresses and plain titles skip the converter.
  const std::string bytes = ascii ? std::move(text) : ToGbkWithReferences(text);
  std::string out(bytes.size() * 3, '\0');
  char* o = out.data();
  for (unsigned char c : bytes) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '*') {  // "%2A" reads "*"
      *o++ = static_cast<char>(c);
    } else if (c == ' ') {
      *o++ = '+';  // "%20" reads "+"
    } else {
      *o++ = '%';
      *o++ = kHex[c >> 4];
      *o++ = kHex[c & 15];
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

ComposedOffer ComposeOffer(std::string_view captured, const OfferParts& parts) {
  ComposedOffer result;
  // A copy: the captured body is the template of every offer of the run and stays untouched.
  std::string body(captured);
  const std::string title = FormEncode(parts.title);
  RewriteFields(body, "subject=", title);
  if (title.empty()) result.error = kTitleEmpty;

  const std::string description = FormEncode(parts.description);
  RewriteFields(body, "details=", description);
  if (description.empty()) result.error = kDescriptionEmpty;

  if (parts.pictures.empty()) result.error = kNoPicture;
  DropFields(body, "pictureUrl=");
  body.reserve(body.size() + parts.pictures.size() * 160 + 1);
  for (const std::string& address : parts.pictures) {
    body += "&pictureUrl=";
    body += FormEncode(address);
  }
  body += '&';
  result.body = std::move(body);
  return result;
}

}  // namespace orvanta
