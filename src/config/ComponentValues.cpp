/*
 * Converts the main window's component values between structs and the stored `data` texts. Most
 * writers join the text by hand, escaping attribute values and element bodies differently, and
 * their readers walk the root's children with ValueTextReader and undo that escaping. The input
 * controls take another path: AppendXmlText writes them, and pugixml reads them after two extra
 * syntax checks. The login panel value is edited inside its stored document rather than built
 * anew. No state is kept between calls, so each writer and its reader must agree on tag order,
 * attribute names and escaping.
 */
#include "config/ComponentValues.h"

#include <pugixml.hpp>

#include <cctype>
#include <cmath>
#include <sstream>

#include "config/ValueText.h"
#include "platform/Encoding.h"
#include "platform/TextUtil.h"
#include "platform/XmlDoc.h"

namespace orvanta {
namespace {

// Counted in GBK bytes, not in characters or UTF-8 bytes.
constexpr size_t kInputTextLimit = 50000;
constexpr std::string_view kBreak = "\r\n";

// A text as XML needs it in an attribute or element of the strictly read input controls.
// Characters that XML would normalise (CR, LF, tab) are written as character references.
void AppendXmlText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\r':
        out.append("&#13;");
        break;
      case '\n':
        out.append("&#10;");
        break;
      case '\t':
        out.append("&#9;");
        break;
      // The cast matters for UTF-8: where char is signed, bytes from 0x80 up are negative and
      // would be dropped as control characters.
      default:
        // Other control characters cannot appear in XML at all; they are dropped.
        if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
        break;
    }
  }
}

// Standard Base64; characters outside the alphabet are skipped, decoding stops at "=".
std::string DecodeBase64(std::string_view text) {
  std::string out;
  // Pending bits, newest at the low end; `bits` counts those not yet given out. Used bits are not
  // cleared: they move up until they fall off the unsigned value, and the 0xFF mask hides them
  // meanwhile.
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=')
      break;
    else
      continue;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    // Each character adds six bits, so a byte is ready from the second one on. For "TQ==", T is 19
    // and Q is 16: 19 * 64 + 16 = 1232, shifted right by the 4 bits left over, gives 77, "M". The
    // 4 leftover bits are discarded at the "=".
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

// pugixml lets a bare "&" through; an XML parser must not. Every "&" has to start one of the
// five predefined entities or a character reference.
bool EntitiesWellFormed(std::string_view text) {
  for (size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
    std::string_view rest = text.substr(amp + 1);
    size_t semi = rest.find(';');
    // `semi` is also the length of the name, so "&;" fails, and so does a bare "&" whose next ";"
    // is more than ten bytes away. The reference body "#x10FFFF" has 8 bytes and fits.
    if (semi == std::string_view::npos || semi == 0 || semi > 10) return false;
    std::string_view name = rest.substr(0, semi);
    if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") continue;
    if (name[0] != '#' || name.size() < 2) return false;
    // XML allows only the lower-case x. "&#X41;" is taken as decimal here and then fails on the
    // "X".
    bool hex = name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    for (char c : digits)
      if (!(std::isdigit(static_cast<unsigned char>(c)) ||
            (hex && std::isxdigit(static_cast<unsigned char>(c)))))
        return false;
  }
  return true;
}

// pugixml also takes a "<" inside an attribute value, which XML forbids.
bool NoMarkupInAttributes(std::string_view text) {
  // A small state machine: outside a tag, inside a tag, or inside a quoted value. A ">" within
  // quotes does not end the tag, and a value closes only at the quote character that opened it, so
  // an apostrophe between double quotes changes nothing.
  bool inTag = false;
  char quote = 0;
  for (char c : text) {
    if (!inTag) {
      inTag = c == '<';
    } else if (quote) {
      if (c == '<') return false;
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      inTag = false;
    }
  }
  return true;
}

// The match is exact: "True" and "1" both read as false.
bool ReadFlag(const ValueTextReader& r, ValueTextReader::Node node, std::string_view name) {
  return r.Attribute(node, name) == "true";
}

}  // namespace

// Shorter texts come back unchanged. A longer one keeps the whole characters that fit, followed by
// a note with the number of GBK bytes left out: 60000 ASCII characters keep 50000 and the note
// says 10000.
std::string CutLongInputText(std::string_view text) {
  // Cheap test first: a GBK character is never longer than its UTF-8 form.
  if (text.size() < kInputTextLimit) return std::string(text);
  size_t total = GbkLength(text);
  if (total < kInputTextLimit) return std::string(text);
  size_t kept = 0;  // GBK bytes
  size_t pos = 0;   // UTF-8 bytes
  while (pos < text.size()) {
    // The minimum keeps a character that is broken off at the end of the text from reaching past
    // it.
    size_t len = std::min(Utf8LeadLength(static_cast<unsigned char>(text[pos])), text.size() - pos);
    size_t gbk = len == 1 ? 1 : GbkLength(text.substr(pos, len));
    // Stops before a character that would cross the limit, so none is split: with 49999 bytes
    // kept, a two-byte character ends the loop and the result stays at 49999.
    if (kept + gbk > kInputTextLimit) break;
    kept += gbk;
    pos += len;
  }
  return std::string(text.substr(0, pos)) + "...后面略掉" + std::to_string(total - kept) +
         "个字符...";
}

std::string WriteContentValue(const std::vector<ContentItem>& items, int currentTreeIndex,
                              ContentChoiceMode mode) {
  // `contype` "2" is what ReadContentValue turns into checkedOnly; any other mode is stored as
  // "1".
  std::string out = "<data select=\"" + std::to_string(currentTreeIndex) + "\" contype=\"" +
                    (mode == ContentChoiceMode::k指定随机 ? "2" : "1") + "\">\r\n";
  for (const ContentItem& item : items) {
    out.append("<tab name=\"");
    // The name is escaped twice, as markup and then as attribute text, which is why
    // ReadContentValue calls UnescapeMarkup on it after reading the attribute. `model` gets the
    // attribute escaping alone and is read without that call.
    AppendAttributeText(out, EscapeMarkup(item.内容名字));
    // Stored with the item, but ReadContentValue does not read it back.
    out.append("\" ID=\"").append(std::to_string(item.ID));
    out.append("\" checked=\"").append(FlagText(item.是否选中 == 1));
    out.append("\" model=\"");
    AppendAttributeText(out, item.model);
    out.append("\" >");
    AppendEscapedMarkup(out, item.内容文本);
    out.append("</tab>\r\n");
  }
  out.append("</data>");
  return out;
}

// ReadIntervalValue finds the two values by these `name` texts, so a change here has to be made
// there as well.
std::string WriteIntervalValue(std::string_view from, std::string_view to) {
  std::string out = "<data>\r\n<tab name=\"发布间隔起始_编辑框\" value=\"";
  AppendAttributeText(out, from);
  out.append("\" />\r\n<tab name=\"发布间隔结束_编辑框\" value=\"");
  AppendAttributeText(out, to);
  out.append("\" />\r\n</data>");
  return out;
}

// Page 1 or 2 marks its tab as checked. Page 3 has no tab here, so both flags are written as false
// and ReadSourcesValue leaves pageToShow at its default.
std::string WriteSourcesValue(std::string_view sentences, std::string_view paragraphs,
                              int sourcePage) {
  std::string out = "<data>\r\n<tab name=\"tab4_1\" title=\"句子\"checked=\"";
  out.append(FlagText(sourcePage == 1)).append("\" >\r\n");
  AppendEscapedMarkup(out, sentences);
  out.append("</tab>\r\n<tab name=\"tab4_2\" title=\"段落\"checked=\"");
  out.append(FlagText(sourcePage == 2)).append("\" >\r\n");
  AppendEscapedMarkup(out, paragraphs);
  out.append("</tab>\r\n</data>");
  return out;
}

std::string WriteInputControlsValue(const std::vector<InputControl>& inputs) {
  std::string out = "<data>\r\n<tab>\r\n";
  for (const InputControl& c : inputs) {
    const char* type = nullptr;
    switch (c.kind) {
      case InputControl::Kind::kEdit:
        type = "文本框";
        break;
      case InputControl::Kind::kList:
        type = "列表框";
        break;
      case InputControl::Kind::kCombo:
        type = "组合框";
        break;
      // `continue` acts on the for loop, not on the switch: the grid is passed over before any
      // output, and `type` is set for each kind that gets below.
      case InputControl::Kind::kGrid:
        continue;  // grids are never written
    }
    out.append("<input name=\"");
    AppendXmlText(out, c.name);
    out.append("\" type=\"").append(type);
    if (c.kind == InputControl::Kind::kEdit) {
      out.append("\" text=\"");
      // Cut before escaping, so the limit counts the text itself and cannot break a character
      // reference in two.
      AppendXmlText(out, CutLongInputText(c.text));
      out.append("\"></input>\r\n");
      continue;
    }
    out.append("\" select=\"").append(std::to_string(c.select)).append("\">");
    // Hidden items leave the element body empty, and ReadInputControlsValue takes an empty body as
    // itemsHidden. Otherwise the body holds number and text pairs: items 1 "A" and 2 "B,C" become
    // "1,A|2,B,C", which still reads back because the reader splits a pair at its first comma.
    if (!c.itemsHidden) {
      for (size_t i = 0; i < c.items.size(); ++i) {
        if (i > 0) out.push_back('|');
        out.append(std::to_string(c.items[i].first)).push_back(',');
        AppendXmlText(out, c.items[i].second);
      }
    }
    out.append("</input>\r\n");
  }
  out.append("</tab>\r\n</data>");
  return out;
}

std::string WriteGeneratorValue(std::string_view pattern, const std::array<std::string, 3>& words) {
  std::string out = "<data format=\"";
  AppendAttributeText(out, pattern);
  out.append("\">\r\n");
  for (int i = 0; i < 3; ++i) {
    // The names count from 1, but ReadGeneratorValue ignores them and goes by position, so the
    // order of the words has to stay.
    out.append("<tab name=\"字符").append(std::to_string(i + 1)).append("_编辑框\">\r\n");
    AppendEscapedMarkup(out, words[i]);
    out.append("</tab>\r\n");
  }
  out.append("</data>");
  return out;
}

std::string WriteLabelsValue(const std::vector<LabelEntry>& labels) {
  std::string out = "<data>\r\n";
  for (const LabelEntry& label : labels) {
    out.append("<tab bz=\"");
    AppendAttributeText(out, label.标签备注);
    out.append("\">\r\n");
    AppendEscapedMarkup(out, label.标签内容);
    out.append("</tab>\r\n");
  }
  out.append("</data>");
  return out;
}

// Works on the stored document so that its other elements and attributes survive a save. With
// nothing stored there is nothing to edit, and the result is empty.
std::string WriteLoginPanelValue(std::string_view stored, std::string_view accountCredentials) {
  if (stored.empty()) return std::string();
  pugi::xml_document doc;
  if (!doc.load_buffer(stored.data(), stored.size(), pugi::parse_default, pugi::encoding_utf8)) {
    // Not strict XML but readable by the lenient reader: keep it as it is rather than lose it.
    return ValueTextReader(std::string(stored)).IsParsed() ? std::string(stored) : std::string();
  }
  pugi::xml_node root = doc.document_element();
  std::vector<std::string> parts = SplitText(accountCredentials, ",");
  // Only credentials that split into exactly two parts replace the user name; with any other count
  // the stored name stays. parts[1] is not used.
  if (parts.size() == 2) {
    pugi::xml_node user = root.child("username");
    if (user) {
      pugi::xml_attribute value = user.attribute("value");
      if (!value) value = user.append_attribute("value");
      value.set_value(parts[0].c_str());
    }
  }
  // The password never goes into the database, whatever an older save left there.
  if (pugi::xml_node password = root.child("password")) {
    if (pugi::xml_attribute value = password.attribute("value")) value.set_value("");
  }
  std::ostringstream out;
  // format_raw adds no indentation or line breaks, and the second flag stops pugixml from putting
  // an XML declaration in front of the root.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// ---- readers ----

ContentValue ReadContentValue(std::string_view text) {
  ContentValue value;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  value.checkedOnly = r.Attribute(root, "contype") == "2";
  int select = ToIntOrZero(r.Attribute(root, "select"));
  // Index 0 is the tree's root, and ToIntOrZero also gives 0 for text that is no number; both end
  // up on the first item.
  value.select = select == 0 ? 1 : select;
  // ValueTextReader numbers children from 1, so this loop and those of the other readers run to n
  // inclusive.
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    auto child = r.Child(root, i);
    value.entries.push_back({UnescapeMarkup(r.Attribute(child, "name")),
                             r.Attribute(child, "model"), UnescapeMarkup(r.TextView(child)),
                             ReadFlag(r, child, "checked")});
  }
  return value;
}

// Goes by name, so the order of the tabs does not matter. Tabs with other names are ignored, and
// of two with the same name the later one counts.
IntervalValue ReadIntervalValue(std::string_view text) {
  IntervalValue value;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    auto child = r.Child(root, i);
    std::string name = r.Attribute(child, "name");
    if (name == "发布间隔起始_编辑框") value.from = r.Attribute(child, "value");
    if (name == "发布间隔结束_编辑框") value.to = r.Attribute(child, "value");
  }
  return value;
}

SourcesValue ReadSourcesValue(std::string_view text) {
  SourcesValue value;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    auto child = r.Child(root, i);
    std::string name = r.Attribute(child, "name");
    std::string split = r.Attribute(child, "split");
    std::string body = UnescapeMarkup(r.TextView(child));
    // Each piece followed by the separator and a line break; no separator: the whole text.
    std::string result;
    // Holds views into `body`, which therefore has to stay alive and unchanged until `result` is
    // built.
    std::vector<std::string_view> pieces;
    if (split.empty()) {
      if (!body.empty()) pieces.push_back(body);
    } else {
      pieces = SplitTextViews(body, split);
    }
    // The last piece gets the separator too: "a#b" with separator "#" becomes "a#", line break,
    // "b#", line break. An empty body without a separator has no pieces and stays empty instead of
    // turning into a lone line break.
    for (std::string_view piece : pieces) result.append(piece).append(split).append(kBreak);
    SourcesValue::Source source{r.Attribute(child, "title"), std::move(result),
                                ReadFlag(r, child, "checked")};
    if (name == "tab4_1") {
      // If both tabs are checked, the one later in the document decides the page.
      if (source.checked) value.pageToShow = 1;
      value.sentences = std::move(source);
    } else if (name == "tab4_2") {
      if (source.checked) value.pageToShow = 2;
      value.paragraphs = std::move(source);
    }
  }
  return value;
}

// nullopt means the text could not be read as the expected XML; an empty vector means it could but
// held no usable control. Callers have to tell the two apart.
std::optional<std::vector<InputControl>> ReadInputControlsValue(std::string_view text) {
  if (!EntitiesWellFormed(text) || !NoMarkupInAttributes(text)) return std::nullopt;
  XmlDoc outer;
  if (!outer.LoadXml(std::string(text))) return std::nullopt;
  XmlNode data = outer.SelectNode("data/");
  if (!data) return std::nullopt;
  std::vector<InputControl> controls;
  // Only the first child element of `data` is searched for inputs; comments and text before it are
  // passed over.
  pugi::xml_node tab =
      data.Raw().find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  if (!tab) return controls;
  for (pugi::xml_node input : tab.children()) {
    if (input.type() != pugi::node_element) continue;
    // A repeated attribute name: the last one counts.
    std::string type, name, textAttr, select;
    for (pugi::xml_attribute a : input.attributes()) {
      std::string_view n = a.name();
      if (n == "type") type = a.value();
      if (n == "name") name = a.value();
      if (n == "text") textAttr = a.value();
      if (n == "select") select = a.value();
    }
    std::string items = input.first_child().value();
    InputControl c;
    c.name = name;
    if (type == "文本框") {
      c.kind = InputControl::Kind::kEdit;
      c.text = textAttr;
    } else if (type == "列表框" || type == "组合框") {
      c.kind = type == "列表框" ? InputControl::Kind::kList : InputControl::Kind::kCombo;
      c.itemsHidden = items.empty();
      for (const std::string& piece : SplitText(items, "|")) {
        size_t comma = piece.find(',');
        // The text is everything after the first ",", so texts with commas survive.
        c.items.emplace_back(ToIntOrZero(piece.substr(0, comma)),
                             comma == std::string::npos ? std::string() : piece.substr(comma + 1));
      }
      char* end = nullptr;
      double number = std::strtod(select.c_str(), &end);
      // "3" gives 3; "2.5" gives -1 because its fraction is above the tolerance; an empty or
      // non-numeric text gives -1 because strtod consumes nothing. The 1e9 bound keeps the cast
      // within int. NaN and infinity fail the fraction test, since comparing NaN is false.
      bool whole = end != select.c_str() && std::abs(number - std::trunc(number)) <= 0.0000001;
      c.select = whole && std::abs(number) < 1e9 ? static_cast<int>(std::trunc(number)) : -1;
    } else if (type == "高级表格") {
      c.kind = InputControl::Kind::kGrid;
      for (const std::string& row : SplitText(items, "|")) {
        std::vector<std::string> cells = SplitText(row, ",");
        // Pads a short row with empty cells and cuts a long one, so the indexes 0 to 4 below exist
        // for any input.
        cells.resize(5);
        std::array<std::string, 6> out;
        // Column 0 is a row number made here, counting from 1, so stored cells move one column to
        // the right. Cells 0 and 2 are plain text for columns 1 and 3; cells 1, 3 and 4 hold
        // Base64 for columns 2, 4 and 5.
        out[0] = std::to_string(c.grid.size() + 1);
        out[1] = cells[0];
        out[3] = cells[2];
        for (size_t k : {1u, 3u, 4u}) out[k + 1] = DecodeBase64(UnescapeMarkup(cells[k]));
        c.grid.push_back(std::move(out));
      }
    } else {
      // An unknown type drops the whole control, so the result can be shorter than the stored
      // list.
      continue;
    }
    controls.push_back(std::move(c));
  }
  return controls;
}

GeneratorValue ReadGeneratorValue(std::string_view text) {
  GeneratorValue value;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  value.pattern = r.Attribute(root, "format");
  // Adds one word per child without checking the count, so `words` need not have three entries.
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i)
    value.words.push_back(UnescapeMarkup(r.TextView(r.Child(root, i))));
  return value;
}

std::vector<std::pair<std::string, std::string>> ReadLabelsValue(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> labels;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    auto child = r.Child(root, i);
    labels.emplace_back(r.Attribute(child, "bz"), UnescapeMarkup(r.TextView(child)));
  }
  return labels;
}

// `readable` may be null. An empty text counts as readable with no account, so false is reported
// only for a text that does not parse.
std::string ReadLoginAccount(std::string_view text, bool* readable) {
  if (readable) *readable = true;
  if (text.empty()) return std::string();
  ValueTextReader r{std::string(text)};
  if (!r.IsParsed()) {
    if (readable) *readable = false;
    return std::string();
  }
  // The same attribute that WriteLoginPanelValue fills with the account name.
  return r.Attribute("@1/username", "value");
}

}  // namespace orvanta
