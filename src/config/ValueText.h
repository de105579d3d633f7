// Value texts: the small XML-like documents in which every component of the main window keeps
// its state in a configuration (root element `data`).
//
// ValueTextReader parses a value text once into a compact index of nodes (offsets into the
// text; no copies of names or texts) and then answers path reads in constant time per path
// step, so reading every row of a title list of a million rows stays linear.
//
// Paths:
//   "@1"  or "@1/"     the root element (its attributes; counting its children)
//   "@1/@n"            the n-th child element of the root, counted from 1
//   "@1/@n/@m/..."     deeper children, any depth
//   "@1/@n/name"       the first child named `name` of that child
//   "@1/name"          the first child of the root named `name`
// A trailing "/" names the same node. Any other path, or a step that does not exist, names no
// node: counts are 0 and reads are empty.
//
// What the reader accepts: attributes need no blank between them; an attribute value runs from
// its opening quote to the next quote of the same kind; in attribute values "&lt;", "&gt;",
// "&amp;", "&apos;", "&quote;" and "&quot;" are decoded and any other "&" text is left as it is.
// Element texts are returned as written (no entity decoding), with blanks, tabs, CR and LF
// removed from both ends. A "<" that cannot start markup is taken as text. Declarations,
// comments and processing instructions are skipped. A text that does not parse (no root
// element, an unclosed element, a mismatched end tag, an unterminated tag) yields no nodes at
// all. Malformed input never crashes and nothing is read past the end of the text.
//
// Thread-safety: a loaded reader is immutable; concurrent const calls are safe. Load() must not
// run concurrently with anything else on the same reader. The free functions are pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// EscapeMarkup: replaces, in this order and each time every occurrence, "=" by "%3D", "<" by
// "%3C", "/>" by "%2F%3E", ">" by "%3E", "&nbsp;" by "&amp;nbsp;". Two more escapes make every
// text read back exactly as it was: "%" is written "%25" (so a typed "%3D" stays "%3D") and a
// literal "&amp;nbsp;" is written "%26amp;nbsp;" (so it does not read back as "&nbsp;"). Texts
// without "%" are written byte for byte as the ordered replacements alone would write them.
[[nodiscard]] std::string EscapeMarkup(std::string_view text);
// UnescapeMarkup: the reverse, in one left-to-right pass: "%3D" "=", "%3C" "<", "%2F%3E" "/>",
// "%3E" ">", "%26" "&", "%25" "%", "&amp;nbsp;" "&nbsp;". Any other text stays as it is.
[[nodiscard]] std::string UnescapeMarkup(std::string_view text);
// The same, appending to `out` (no temporary; for long lists).
void AppendEscapedMarkup(std::string& out, std::string_view text);
void AppendUnescapedMarkup(std::string& out, std::string_view text);

// A text as written between the double quotes of an attribute so that the reader gives it back
// unchanged: a double quote becomes "&quot;", and "&" becomes "&amp;" where it would start one
// of the entities the reader decodes. Any other text is written as it is.
[[nodiscard]] std::string AttributeText(std::string_view text);
void AppendAttributeText(std::string& out, std::string_view text);

// A flag as the values write it.
[[nodiscard]] constexpr std::string_view FlagText(bool on) {
  return on ? "true" : "false";
}

class ValueTextReader {
 public:
  // A handle to a node of the loaded text; valid until the next Load().
  struct Node {
    std::int32_t index = -1;
    [[nodiscard]] explicit operator bool() const { return index >= 0; }
    friend bool operator==(Node, Node) = default;
  };

  ValueTextReader() = default;
  explicit ValueTextReader(std::string text) { Load(std::move(text)); }

  // Replaces the document. Returns whether the text parsed; when it did not, the reader holds
  // no nodes.
  bool Load(std::string text);
  [[nodiscard]] bool IsParsed() const { return !nodes_.empty(); }
  [[nodiscard]] const std::string& Source() const { return text_; }

  // ---- reads by path ----
  [[nodiscard]] Node Find(std::string_view path) const;
  [[nodiscard]] int ChildCount(std::string_view path) const { return ChildCount(Find(path)); }
  [[nodiscard]] std::vector<std::string> ChildNames(std::string_view path) const;
  // The decoded value of the named attribute; empty when the node or the attribute is missing.
  [[nodiscard]] std::string Attribute(std::string_view path, std::string_view name) const {
    return Attribute(Find(path), name);
  }
  // The node's text, trimmed; empty for a missing node.
  [[nodiscard]] std::string Text(std::string_view path) const {
    return std::string(TextView(Find(path)));
  }
  // The same as a view into Source(); valid until the next Load().
  [[nodiscard]] std::string_view TextView(std::string_view path) const {
    return TextView(Find(path));
  }

  // ---- reads by node (no path parsing; for long lists) ----
  [[nodiscard]] Node Root() const { return nodes_.empty() ? Node{} : Node{0}; }
  [[nodiscard]] int ChildCount(Node node) const;
  // The n-th child (1-based); none when out of range.
  [[nodiscard]] Node Child(Node node, int n) const;
  // The first child with this element name.
  [[nodiscard]] Node ChildByName(Node node, std::string_view name) const;
  [[nodiscard]] std::string_view Name(Node node) const;
  [[nodiscard]] std::string Attribute(Node node, std::string_view name) const;
  // The node's text as a view into Source(), trimmed. For an element with child elements this
  // is its whole inner text, markup included.
  [[nodiscard]] std::string_view TextView(Node node) const;

 private:
  // 12 bytes a node: a list of a million rows has four million of them. The element name and
  // the start of the inner text are found again from tagStart when they are read.
  struct NodeData {
    std::uint32_t tagStart;    // offset of "<"
    std::uint32_t innerEnd;    // offset of the end tag's "<"; for a self-closed element, the
                               // offset after its "/>"
    std::uint32_t childBegin;  // first index into children_; the next node's is the end
  };

  bool Parse();
  void Clear();
  size_t NameEnd(std::uint32_t tagStart) const;
  // Offset after the start tag's ">"; npos when the tag is malformed.
  size_t InnerBegin(std::uint32_t tagStart) const;

  std::string text_;
  std::vector<NodeData> nodes_;          // document order; nodes_[0] is the root
  std::vector<std::uint32_t> children_;  // each node's children, contiguous, in order
};

}  // namespace orvanta
