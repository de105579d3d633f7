#include "config/ValueText.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/TextUtil.h"

namespace orvanta {

void AppendEscapedMarkup(std::string& out, std::string_view text) {
  // One pass that gives the same result as the ordered replacements (none of them creates or
  // breaks another's pattern), plus the two escapes that make the text read back exactly.
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* run = p;
    while (p < end && *p != '=' && *p != '<' && *p != '>' && *p != '/' && *p != '&' && *p != '%')
      ++p;
    // Copies the stretch without special characters in one append; only the character that stopped
    // the scan goes through the switch.
    out.append(run, p - run);
    if (p >= end) break;
    std::string_view rest(p, end - p);
    switch (*p) {
      case '=':
        out.append("%3D");
        ++p;
        break;
      case '<':
        out.append("%3C");
        ++p;
        break;
      case '>':
        out.append("%3E");
        ++p;
        break;
      case '%':
        out.append("%25");
        ++p;
        break;
      case '/':
        // The pair is consumed together, so its ">" does not reach the case above. A slash on its
        // own is harmless and stays, so "a/b" is written unchanged.
        if (rest.starts_with("/>")) {
          out.append("%2F%3E");
          p += 2;
        } else {
          out.push_back('/');
          ++p;
        }
        break;
      default:  // '&'
        // Must be recognised before the plain "&" case. Reading back turns "%26" into "&" and then
        // copies "amp;nbsp;" as ordinary text, which restores the original ten characters.
        if (rest.starts_with("&amp;nbsp;")) {
          out.append("%26amp;nbsp;");
          p += 10;
        } else if (rest.starts_with("&nbsp;")) {
          out.append("&amp;nbsp;");
          p += 6;
        } else {
          out.push_back('&');
          ++p;
        }
        break;
    }
  }
}

// Output is never scanned again, which is what makes the reverse exact: "%253D" matches "%25",
// gives "%", and the following "3D" is copied, so the result is "%3D" and not "=".
void AppendUnescapedMarkup(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* run = p;
    while (p < end && *p != '%' && *p != '&') ++p;
    out.append(run, p - run);
    if (p >= end) break;
    std::string_view rest(p, end - p);
    static constexpr struct {
      std::string_view from;
      std::string_view to;
    } kPairs[] = {{"%3D", "="}, {"%3C", "<"}, {"%2F%3E", "/>"},        {"%3E", ">"},
                  {"%26", "&"}, {"%25", "%"}, {"&amp;nbsp;", "&nbsp;"}};
    bool hit = false;
    // No pattern is the beginning of another, so at most one can match and the order of the table
    // does not matter. A new pair must keep this true.
    for (const auto& pair : kPairs) {
      if (rest.starts_with(pair.from)) {
        out.append(pair.to);
        p += pair.from.size();
        hit = true;
        break;
      }
    }
    // An unknown sequence such as "%2F" without "%3E" after it loses nothing: its first character
    // is copied and the scan goes on behind it, so the loop always advances.
    if (!hit) out.push_back(*p++);
  }
}

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  AppendEscapedMarkup(out, text);
  return out;
}

std::string UnescapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendUnescapedMarkup(out, text);
  return out;
}

void AppendAttributeText(std::string& out, std::string_view text) {
  // The reader ends a value at the next double quote and decodes a few entities: write the
  // quote as an entity and protect an "&" that would otherwise be read as one.
  static constexpr std::string_view kDecoded[] = {"lt;", "gt;", "amp;", "apos;", "quot;"};
  // Only an "&" that the reader would decode is changed: "&lt;" is written "&amp;lt;" and read
  // back as "&lt;", while "a&b" stays as it is. Single quotes need no escape because the value
  // stands between double quotes.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      out.append("&quot;");
    } else if (c == '&') {
      std::string_view rest = text.substr(i + 1);
      bool entity = false;
      for (std::string_view e : kDecoded) entity = entity || rest.starts_with(e);
      // "&quote;" starts with "quot" but not with "quot;": it needs its own test.
      entity = entity || rest.starts_with("quote;");
      out.append(entity ? "&amp;" : "&");
    } else {
      out.push_back(c);
    }
  }
}

std::string AttributeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendAttributeText(out, text);
  return out;
}

namespace {

constexpr std::uint32_t kNoParent = std::numeric_limits<std::uint32_t>::max();

// Bytes of 0x80 and above are parts of UTF-8 (or GBK) characters: names may hold them.
bool IsNameStart(char c) {
  // Where char is signed, bytes from 0x80 up are negative and the last comparison would fail
  // without this conversion.
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Walks the attributes of a start tag from just after its element name. Calls
// visit(name, rawValue) for each; visit returns true to stop. Returns the offset just after the
// tag's ">" (and sets selfClosed), or npos when the tag is malformed.
template <class Visit>
size_t ScanAttributes(std::string_view s, size_t p, bool* selfClosed, Visit visit) {
  const size_t n = s.size();
  while (true) {
    while (p < n && IsBlank(s[p])) ++p;
    if (p >= n) return std::string_view::npos;
    if (s[p] == '>') {
      *selfClosed = false;
      return p + 1;
    }
    if (s[p] == '/') {
      if (p + 1 < n && s[p + 1] == '>') {
        *selfClosed = true;
        return p + 2;
      }
      return std::string_view::npos;
    }
    if (!IsNameStart(s[p])) return std::string_view::npos;
    size_t nameBegin = p;
    while (p < n && IsNameChar(s[p])) ++p;
    std::string_view name = s.substr(nameBegin, p - nameBegin);
    while (p < n && IsBlank(s[p])) ++p;
    std::string_view value;
    // An attribute without "=" is accepted and visited with an empty value; after "=" a quoted
    // value is required.
    if (p < n && s[p] == '=') {
      ++p;
      while (p < n && IsBlank(s[p])) ++p;
      if (p >= n || (s[p] != '"' && s[p] != '\'')) return std::string_view::npos;
      char quote = s[p];
      // Searching straight for the closing quote lets a value contain ">" or "/" without ending
      // the tag.
      size_t close = s.find(quote, p + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      value = s.substr(p + 1, close - p - 1);
      p = close + 1;
    }
    // After an early stop the offset is just behind this attribute, not behind the tag, and
    // selfClosed has not been set.
    if (visit(name, value)) return p;
  }
}

// Decodes in one pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<". An "&" that starts none of the entities is copied alone.
std::string DecodeAttribute(std::string_view raw) {
  static constexpr struct {
    std::string_view entity;
    char ch;
  } kEntities[] = {{"&lt;", '<'},    {"&gt;", '>'},    {"&amp;", '&'},
                   {"&apos;", '\''}, {"&quote;", '"'}, {"&quot;", '"'}};
  std::string out;
  out.reserve(raw.size());
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t amp = raw.find('&', pos);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(pos));
      break;
    }
    out.append(raw.substr(pos, amp - pos));
    std::string_view rest = raw.substr(amp);
    bool decoded = false;
    for (const auto& e : kEntities) {
      if (rest.starts_with(e.entity)) {
        out.push_back(e.ch);
        pos = amp + e.entity.size();
        decoded = true;
        break;
      }
    }
    if (!decoded) {
      out.push_back('&');
      pos = amp + 1;
    }
  }
  return out;
}

}  // namespace

void ValueTextReader::Clear() {
  nodes_.clear();
  children_.clear();
}

bool ValueTextReader::Load(std::string text) {
  text_ = std::move(text);
  Clear();
  // Parse can fail with part of the index built. Emptying it makes IsParsed false and lookups find
  // nothing, while Source still returns the rejected text.
  if (!Parse()) {
    Clear();
    return false;
  }
  return true;
}

size_t ValueTextReader::NameEnd(std::uint32_t tagStart) const {
  size_t p = tagStart + 1;
  while (p < text_.size() && IsNameChar(text_[p])) ++p;
  return p;
}

// Repeats the tag scan that Parse has already passed, trading a little time per read for a smaller
// NodeData.
size_t ValueTextReader::InnerBegin(std::uint32_t tagStart) const {
  bool selfClosed = false;
  return ScanAttributes(text_, NameEnd(tagStart), &selfClosed,
                        [](std::string_view, std::string_view) { return false; });
}

bool ValueTextReader::Parse() {
  const std::string_view s = text_;
  const size_t n = s.size();
  // Offsets are stored in 32 bits, so a text they could not address is refused before anything is
  // narrowed.
  if (n >= std::numeric_limits<std::uint32_t>::max()) return false;
  // Every element has at least one "<"; reserving for half of them avoids regrowing (and
  // copying) the index of a large list.
  const size_t tags = static_cast<size_t>(std::count(s.begin(), s.end(), '<'));
  nodes_.reserve(tags / 2 + 1);
  // While parsing, a node's childBegin counts its children.
  std::vector<std::uint32_t> open;  // indexes of the elements not yet closed
  bool rootClosed = false;
  size_t pos = 0;
  while (pos < n && !rootClosed) {
    const void* hit = std::memchr(s.data() + pos, '<', n - pos);
    if (hit == nullptr) break;
    pos = static_cast<const char*>(hit) - s.data();
    if (pos + 1 >= n) break;
    const char c = s[pos + 1];
    if (c == '!' || c == '?') {
      std::string_view close = ">";
      if (s.substr(pos).starts_with("<!--")) {
        close = "-->";
      } else if (s.substr(pos).starts_with("<![CDATA[")) {
        close = "]]>";
      } else if (c == '?') {
        close = "?>";
      }
      size_t end = s.find(close, pos + 2);
      if (end == std::string_view::npos) return false;
      // Skipped for the structure only: a comment or CDATA section inside an element still appears
      // in what TextView returns for that element.
      pos = end + close.size();
      continue;
    }
    if (c == '/') {
      if (open.empty()) return false;
      size_t p = pos + 2;
      while (p < n && IsNameChar(s[p])) ++p;
      // The end tag must name the innermost open element; closing an outer one first makes the
      // whole text fail.
      const std::uint32_t topStart = nodes_[open.back()].tagStart;
      if (s.substr(pos + 2, p - pos - 2) !=
          s.substr(topStart + 1, NameEnd(topStart) - topStart - 1)) {
        return false;
      }
      while (p < n && IsBlank(s[p])) ++p;
      if (p >= n || s[p] != '>') return false;
      nodes_[open.back()].innerEnd = static_cast<std::uint32_t>(pos);
      open.pop_back();
      // Closing the root ends the loop, so whatever follows it is not examined.
      rootClosed = open.empty();
      pos = p + 1;
      continue;
    }
    if (!IsNameStart(c)) {  // a lone "<" inside text
      ++pos;
      continue;
    }
    size_t p = pos + 1;
    while (p < n && IsNameChar(s[p])) ++p;
    bool selfClosed = false;
    size_t after =
        ScanAttributes(s, p, &selfClosed, [](std::string_view, std::string_view) { return false; });
    if (after == std::string_view::npos) return false;
    // Has to run before the new element goes onto `open`, or the element would be counted as its
    // own child.
    if (!open.empty()) ++nodes_[open.back()].childBegin;
    // A self-closed element's inner range is empty and ends where its tag ends.
    nodes_.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(after), 0});
    if (selfClosed) {
      rootClosed = open.empty();
    } else {
      open.push_back(static_cast<std::uint32_t>(nodes_.size() - 1));
    }
    pos = after;
  }
  if (!rootClosed) return false;

  // Turn the child counts into the starts of contiguous child ranges (in node order, so a
  // node's range ends where the next node's begins).
  std::uint32_t next = 0;
  // Example: a root with two rows, the first holding a and b, has counts 2, 2, 0, 0, 0 in document
  // order. The starts become 0, 2, 4, 4, 4, so children_ gets 4 entries: the root's in 0 to 1, the
  // first row's in 2 to 3.
  for (NodeData& node : nodes_) {
    std::uint32_t count = node.childBegin;
    node.childBegin = next;
    next += count;
  }
  children_.resize(next);
  // Walk the nodes in document order with the chain of open ancestors: a node belongs to the
  // nearest ancestor whose inner range holds its tag. Each stack entry carries its fill cursor.
  struct Open {
    std::uint32_t node;
    std::uint32_t cursor;
  };
  std::vector<Open> chain{{0, nodes_[0].childBegin}};
  for (std::uint32_t i = 1; i < nodes_.size(); ++i) {
    while (nodes_[i].tagStart >= nodes_[chain.back().node].innerEnd) chain.pop_back();
    // Nodes arrive in document order, so each child range is filled in that order too. The root is
    // never popped, because parsing stopped at its end and later nodes all start inside it.
    children_[chain.back().cursor++] = i;
    chain.push_back({i, nodes_[i].childBegin});
  }
  return true;
}

// Takes one step at a time: "@1/@2/type" goes from the root to its second child, then to that
// child's first "type". The check after the prefix rejects "@12".
ValueTextReader::Node ValueTextReader::Find(std::string_view path) const {
  if (nodes_.empty() || !path.starts_with("@1")) return {};
  std::string_view rest = path.substr(2);
  if (!rest.empty() && rest.front() != '/') return {};
  Node node = Root();
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the "/"
    size_t slash = rest.find('/');
    std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    // Covers the trailing "/" and also a doubled one, which is ignored.
    if (step.empty()) continue;
    if (step.front() == '@') {
      std::string_view digits = step.substr(1);
      // Nine digits stay below the int limit, so the sum cannot overflow. "@0" passes here and is
      // refused by Child.
      if (digits.empty() || digits.size() > 9) return {};
      int k = 0;
      for (char d : digits) {
        if (d < '0' || d > '9') return {};
        k = k * 10 + (d - '0');
      }
      node = Child(node, k);
    } else {
      node = ChildByName(node, step);
    }
    if (!node) return {};
  }
  return node;
}

int ValueTextReader::ChildCount(Node node) const {
  if (!node || static_cast<size_t>(node.index) >= nodes_.size()) return 0;
  size_t i = static_cast<size_t>(node.index);
  // The last node has no successor, so its range ends with children_ itself.
  std::uint32_t end = i + 1 < nodes_.size() ? nodes_[i + 1].childBegin
                                            : static_cast<std::uint32_t>(children_.size());
  return static_cast<int>(end - nodes_[i].childBegin);
}

ValueTextReader::Node ValueTextReader::Child(Node node, int n) const {
  if (n < 1 || n > ChildCount(node)) return {};
  return Node{static_cast<std::int32_t>(children_[nodes_[node.index].childBegin + n - 1])};
}

// Compares names one after another, so the cost grows with the number of children, whereas Child
// goes directly to its entry. For long lists, pick rows by number and use names only within a row.
ValueTextReader::Node ValueTextReader::ChildByName(Node node, std::string_view name) const {
  int count = ChildCount(node);
  for (int i = 1; i <= count; ++i) {
    Node child = Child(node, i);
    if (Name(child) == name) return child;
  }
  return {};
}

std::string_view ValueTextReader::Name(Node node) const {
  if (!node || static_cast<size_t>(node.index) >= nodes_.size()) return {};
  std::uint32_t start = nodes_[node.index].tagStart;
  return std::string_view(text_).substr(start + 1, NameEnd(start) - start - 1);
}

std::vector<std::string> ValueTextReader::ChildNames(std::string_view path) const {
  Node node = Find(path);
  std::vector<std::string> names;
  int count = ChildCount(node);
  names.reserve(count);
  for (int i = 1; i <= count; ++i) names.emplace_back(Name(Child(node, i)));
  return names;
}

// The first attribute of that name wins, compared byte for byte. A missing attribute and an empty
// one give the same result.
std::string ValueTextReader::Attribute(Node node, std::string_view name) const {
  if (!node || static_cast<size_t>(node.index) >= nodes_.size()) return {};
  std::string_view found;
  bool hit = false;
  bool selfClosed = false;
  ScanAttributes(text_, NameEnd(nodes_[node.index].tagStart), &selfClosed,
                 [&](std::string_view attr, std::string_view value) {
                   if (attr != name) return false;
                   found = value;
                   hit = true;
                   return true;
                 });
  return hit ? DecodeAttribute(found) : std::string();
}

std::string_view ValueTextReader::TextView(Node node) const {
  if (!node || static_cast<size_t>(node.index) >= nodes_.size()) return {};
  const NodeData& d = nodes_[node.index];
  size_t begin = InnerBegin(d.tagStart);
  // For a self-closed element both offsets are equal, which gives an empty text.
  if (begin == std::string_view::npos || begin >= d.innerEnd) return {};
  return TrimBlanks(std::string_view(text_).substr(begin, d.innerEnd - begin));
}

}  // namespace orvanta
