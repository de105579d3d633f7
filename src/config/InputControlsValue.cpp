/*
 * Writes the parameter page's controls as strict XML and rebuilds them from such a text. Writing
 * cuts long edit texts first and then encodes them, so the cut never splits a character reference.
 * Reading runs two checks over the raw text before pugixml parses it, since pugixml accepts input
 * that XML forbids; after that the type attribute decides how the rest of an element is
 * understood. Lists and combo boxes keep their items in the element's text, edit boxes keep theirs
 * in an attribute.
 */
#include "config/InputControlsValue.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "config/ValueText.h"
#include "platform/Encoding.h"
#include "platform/TextUtil.h"
#include "platform/XmlDoc.h"

namespace orvanta {
namespace {

// Counted in GBK bytes, not UTF-8 bytes or characters. The note about the omitted part comes on
// top of it.
constexpr size_t kInputTextLimit = 50000;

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
      // Bytes of multi-byte UTF-8 characters land here. The unsigned cast keeps them: with a
      // signed char they would compare as negative and be dropped.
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
    // Six bits arrive per character and a byte leaves once eight are waiting. For "TW" the values
    // 19 and 22 give 1238 with 12 bits; shifting right by 4 yields 77, "M", and 4 bits stay for
    // the next round. Older bits fall off the top of the unsigned buffer harmlessly, and fewer
    // than eight bits left at the end are discarded.
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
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
    // Here semi is also the length of the name, so an empty name or one above ten characters is
    // refused. In "a & b;" the name is " b", which passes this test but fails the "#" test below.
    if (semi == std::string_view::npos || semi == 0 || semi > 10) return false;
    std::string_view name = rest.substr(0, semi);
    if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") continue;
    if (name[0] != '#' || name.size() < 2) return false;
    // XML allows just the lower-case "x": "&#x41;" passes, while "&#X41;" fails because "X" is
    // then checked as a decimal digit.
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
  bool inTag = false;
  char quote = 0;
  for (char c : text) {
    if (!inTag) {
      inTag = c == '<';
    } else if (quote) {
      if (c == '<') return false;
      // Only the quote character that opened the value closes it, so the other kind may appear
      // inside. A ">" within quotes does not end the tag either.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      inTag = false;
    }
  }
  return true;
}

}  // namespace

std::string CutLongInputText(std::string_view text) {
  // Cheap test first: a GBK character is never longer than its UTF-8 form.
  if (text.size() < kInputTextLimit) return std::string(text);
  size_t total = GbkLength(text);
  if (total < kInputTextLimit) return std::string(text);
  size_t kept = 0;  // GBK bytes
  size_t pos = 0;   // UTF-8 bytes
  while (pos < text.size()) {
    // The clamp keeps a character cut off at the end of the text from moving pos past the end.
    size_t len = std::min(Utf8LeadLength(static_cast<unsigned char>(text[pos])), text.size() - pos);
    size_t gbk = len == 1 ? 1 : GbkLength(text.substr(pos, len));
    // Stops before a character that would cross the limit, so whole characters remain. With 30,000
    // two-byte characters, 25,000 are kept and 10,000 bytes reported; with one ASCII letter in
    // front, kept stops at 49,999 and 10,002 are reported.
    if (kept + gbk > kInputTextLimit) break;
    kept += gbk;
    pos += len;
  }
  return std::string(text.substr(0, pos)) + "...后面略掉" + std::to_string(total - kept) +
         "个字符...";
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
      case InputControl::Kind::kGrid:
        // This continues the loop over the controls, not the switch, so type is set whenever the
        // code below appends it.
        continue;  // grids are never written
    }
    out.append("<input name=\"");
    AppendXmlText(out, c.name);
    out.append("\" type=\"").append(type);
    if (c.kind == InputControl::Kind::kEdit) {
      out.append("\" text=\"");
      AppendXmlText(out, CutLongInputText(c.text));
      out.append("\"></input>\r\n");
      continue;
    }
    out.append("\" select=\"").append(std::to_string(c.select)).append("\">");
    // Hidden items leave the element empty, which is the very sign ReadInputControlsValue uses to
    // set itemsHidden. Otherwise the text looks like "1,red|2,blue".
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

std::optional<std::vector<InputControl>> ReadInputControlsValue(std::string_view text) {
  if (!EntitiesWellFormed(text) || !NoMarkupInAttributes(text)) return std::nullopt;
  XmlDoc outer;
  if (!outer.LoadXml(std::string(text))) return std::nullopt;
  XmlNode data = outer.SelectNode("data/");
  if (!data) return std::nullopt;
  std::vector<InputControl> controls;
  pugi::xml_node tab =
      data.Raw().find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  // Well-formed data without a child element gives an empty list, which callers can tell from the
  // nullopt of a refused text.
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
      // A piece such as "3,red, dark" becomes value 3 with text "red, dark"; a piece without a
      // comma is all value and gets an empty text.
      for (const std::string& piece : SplitText(items, "|")) {
        size_t comma = piece.find(',');
        // The text is everything after the first ",", so texts with commas survive.
        c.items.emplace_back(ToIntOrZero(piece.substr(0, comma)),
                             comma == std::string::npos ? std::string() : piece.substr(comma + 1));
      }
      char* end = nullptr;
      double number = std::strtod(select.c_str(), &end);
      // Accepts a leading number within 0.0000001 above its whole part: "2" gives 2, while "2.5"
      // and an empty text give -1. The 1e9 bound below keeps the cast inside the range of int.
      bool whole = end != select.c_str() && std::abs(number - std::trunc(number)) <= 0.0000001;
      c.select = whole && std::abs(number) < 1e9 ? static_cast<int>(std::trunc(number)) : -1;
    } else if (type == "高级表格") {
      c.kind = InputControl::Kind::kGrid;
      for (const std::string& row : SplitText(items, "|")) {
        std::vector<std::string> cells = SplitText(row, ",");
        // Short rows are padded with empty cells so the fixed indexes below stay valid. Cells 0
        // and 2 are copied as they are to columns 1 and 3, cells 1, 3 and 4 are decoded into
        // columns 2, 4 and 5, and column 0 holds the row number from 1. Base64 contains neither
        // "|" nor ",", so encoded cells survive both splits.
        cells.resize(5);
        std::array<std::string, 6> out;
        out[0] = std::to_string(c.grid.size() + 1);
        out[1] = cells[0];
        out[3] = cells[2];
        for (size_t k : {1u, 3u, 4u}) out[k + 1] = DecodeBase64(UnescapeMarkup(cells[k]));
        c.grid.push_back(std::move(out));
      }
    } else {
      // An unknown type skips this control alone; the others are still returned.
      continue;
    }
    controls.push_back(std::move(c));
  }
  return controls;
}

}  // namespace orvanta
