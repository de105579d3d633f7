#include "platform/XmlDoc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

// 64 * 1,048,576 = 67,108,864 bytes; a text of exactly that size is still accepted.
constexpr std::size_t kMaxXmlBytes = 64u << 20;
// Line breaks are kept as written (no end-of-line normalisation): the program's texts use CR LF,
// and the printer writes CR as it is, so a text stored with CR LF must read back with CR LF after
// a save and a load.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_eol) |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

// Expects a name already passed through Lower, since the comparison is exact.
bool IsGbkName(const std::string& encoding) {
  return encoding == "gbk" || encoding == "gb2312" || encoding == "gb18030" ||
         encoding == "cp936" || encoding == "x-gbk";
}

// An XML name as far as it matters here: no markup, blanks or quotes can sneak into the document
// through a node or attribute name.
bool IsXmlName(std::string_view name) {
  if (name.empty()) return false;
  auto c0 = static_cast<unsigned char>(name.front());
  // "item-1" passes, while "1item" fails here and "a b" fails in the scan below. Bytes from 0x80
  // up are accepted so that names in Chinese work.
  if (!(std::isalpha(c0) || c0 == '_' || c0 == ':' || c0 >= 0x80)) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return std::isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80;
  });
}

std::string NodeName(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_element:
    case pugi::node_pi:
      return node.name();
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    case pugi::node_document:
      return "#document";
    case pugi::node_declaration:
      return "xml";
    case pugi::node_doctype:
      return "#doctype";
    default:
      return {};
  }
}

// "nodeValue" of the node's first child.
std::string FirstChildValue(pugi::xml_node node) {
  // Only the first child counts: an element that starts with a child element gives an empty text
  // even when text follows it. A null node has a null child and also ends in the default case.
  pugi::xml_node child = node.first_child();
  switch (child.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
      return child.value();
    default:
      return {};
  }
}

std::string Serialize(const pugi::xml_document& doc) {
  std::string out;
  // Top-level nodes are printed one by one because raw format adds no line breaks; the CR LF goes
  // between them, for example after the declaration. Printing nodes rather than saving the
  // document also means pugixml adds no declaration of its own.
  for (pugi::xml_node child : doc.children()) {
    std::ostringstream piece;
    child.print(piece, "", pugi::format_raw, pugi::encoding_utf8);
    if (!out.empty()) out += "\r\n";
    out += piece.str();
  }
  return out;
}

// Walks the subtree depth first without recursion, so deep nesting uses no call stack. For
// <a>x<b>y</b>z</a> it goes down to y, climbs from y to b, moves on to z and gives "xyz".
void CollectText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node n = node.first_child(); n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling() && n != node) n = n.parent();
    // Climbing back to the starting node means the subtree is done; its own siblings are not
    // visited.
    if (!n || n == node) break;
    n = n.next_sibling();
  }
}

}  // namespace

std::string XmlNode::Name() const {
  return NodeName(node_);
}

XmlDoc::XmlDoc() : shared_(std::make_shared<Shared>()) {
  shared_->doc = std::make_shared<pugi::xml_document>();
}

// Reads give empty results after this, until the next load or creation builds a new block through
// Reset.
void XmlDoc::Release() {
  shared_.reset();
}

XmlDoc::Shared& XmlDoc::Reset() {
  if (!shared_) shared_ = std::make_shared<Shared>();
  // A new document object rather than reloading the old one: nodes handed out earlier keep their
  // own document alive and stay valid.
  shared_->doc = std::make_shared<pugi::xml_document>();
  // Cleared so that a document loaded from memory does not inherit an earlier file's path, which
  // 导出到文件 uses when given none.
  shared_->url.clear();
  return *shared_;
}

std::shared_ptr<pugi::xml_document> XmlDoc::DomDocument() const {
  return shared_ ? shared_->doc : nullptr;
}

bool XmlDoc::CreateDocument(const std::string& rootName) {
  // A refused name still empties the document, just as a failed load does.
  if (!IsXmlName(rootName)) {
    Reset();
    return false;
  }
  std::string text = InitialXmlText;
  // Replaces at most two placeholders in the template, and stops early if there are fewer.
  for (int i = 0; i < 2; ++i) {
    size_t at = text.find("根");
    if (at == std::string::npos) break;
    text.replace(at, std::string_view("根").size(), rootName);
  }
  return LoadXml(text);
}

bool XmlDoc::LoadXml(const std::string& text) {
  // Resetting first means that every failure below leaves an empty document, not the previous one.
  Shared& shared = Reset();
  if (text.size() > kMaxXmlBytes) return false;
  std::string utf8;
  std::string_view input = StripUtf8Bom(text);
  // Bytes that are not valid UTF-8 are taken as GBK, whatever the declaration says. The converted
  // string is declared outside this block because input points into it until parsing is done.
  if (!IsValidUtf8(input)) {
    utf8 = GbkToUtf8(input);
    input = utf8;
  }
  pugi::xml_parse_result result =
      shared.doc->load_buffer(input.data(), input.size(), kParseOptions, pugi::encoding_utf8);
  // pugixml keeps what it parsed before an error, so a fresh document replaces the partial tree. A
  // text without a root element is refused too.
  if (!result || !shared.doc->document_element()) {
    shared.doc = std::make_shared<pugi::xml_document>();
    return false;
  }
  return true;
}

bool XmlDoc::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) {
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size >= 0 && static_cast<std::size_t>(size) <= kMaxXmlBytes) {
      in.seekg(0);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      // Closing is the signal for the is_open test below: an oversized file, or one whose size
      // can't be told, fails without being read.
      in.close();
    }
  }
  if (!in.is_open() || !LoadXml(bytes)) {
    Reset();
    return false;
  }
  // Set only after LoadXml, whose Reset clears the address.
  shared_->url = path;
  return true;
}

bool XmlDoc::导出到文件(const std::string& path, std::string* message) const {
  std::string target(TrimBlanks(path.empty() ? DocumentUrl() : path));
  if (target.empty()) {
    if (message) *message = ExportNeedsPathMessage;
    return false;
  }
  if (!shared_) return false;
  std::string bytes = Serialize(*shared_->doc);
  pugi::xml_node decl = shared_->doc->first_child();
  if (decl.type() == pugi::node_declaration &&
      IsGbkName(LowerAscii(decl.attribute("encoding").value()))) {
    bytes = Utf8ToGbk(bytes);
  }
  // Written beside the target and renamed over it, so a failed write never leaves half a file.
  const std::string temporary = target + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

std::string XmlDoc::DocumentText() const {
  std::string out;
  if (shared_) CollectText(*shared_->doc, out);
  return out;
}

std::string XmlDoc::DocumentXml() const {
  return shared_ ? Serialize(*shared_->doc) : "";
}

std::string XmlDoc::DocumentUrl() const {
  return shared_ ? shared_->url : "";
}

pugi::xml_node XmlDoc::Find(const std::string& path) const {
  if (!shared_) return {};
  pugi::xml_node root = shared_->doc->document_element();
  if (!root) return {};
  std::string p = path;
  // "a/b/" becomes "//a/b", and a bare "price" becomes "//price", which matches at any depth.
  if (!p.empty() && p.back() == '/') p = "//" + p.substr(0, p.size() - 1);
  if (!p.starts_with("//")) p = "//" + p;
  try {
    pugi::xpath_query query(p.c_str());
    if (!query) return {};
    // The first match in document order wins. A path that selects an attribute gives a null node,
    // since node() is empty for attributes.
    return query.evaluate_node(root).node();
  } catch (const std::exception&) {
    return {};  // not a location path
  }
}

XmlNode XmlDoc::Wrap(pugi::xml_node node) const {
  if (!node || !shared_) return {};
  return XmlNode(shared_->doc, node);
}

// A node taken before a reload fails this test, because its document pointer is no longer the
// current one.
bool XmlDoc::Owns(const XmlNode& node) const {
  return shared_ && node.node_ && node.doc_ == shared_->doc;
}

bool XmlDoc::RenameAttribute(const std::string& path, const std::string& oldName,
                             const std::string& newName) {
  pugi::xml_node node = Find(path);
  pugi::xml_attribute attr = node.attribute(oldName.c_str());
  if (!attr || !IsXmlName(newName)) return false;
  // Must come before the next step: with equal names, the lookup of the new name would find this
  // same attribute and remove it.
  if (oldName == newName) return true;
  // An attribute that already has the new name gives way, so the element does not end up with
  // duplicates.
  if (pugi::xml_attribute other = node.attribute(newName.c_str())) node.remove_attribute(other);
  return attr.set_name(newName.c_str());
}

bool XmlDoc::SetAttribute(const std::string& path, const std::string& name,
                          const std::string& value) {
  // Changes an existing attribute only; AddAttribute is the method that creates one.
  pugi::xml_attribute attr = Find(path).attribute(name.c_str());
  return attr && attr.set_value(value.c_str());
}

bool XmlDoc::SetNodeText(const std::string& path, const std::string& text) {
  // Overwrites the first child in place and creates none, so an empty element, or one that starts
  // with a child element, gives false.
  pugi::xml_node child = Find(path).first_child();
  switch (child.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
      return child.set_value(text.c_str());
    default:
      return false;
  }
}

bool XmlDoc::RenameNode(const std::string& path, const std::string& newName) {
  pugi::xml_node node = Find(path);
  if (node.type() != pugi::node_element || !IsXmlName(newName)) return false;
  // Renamed in place: text, attributes and child elements all stay with the node.
  return node.set_name(newName.c_str());
}

bool XmlDoc::AddNode(const std::string& path, const std::string& name, const std::string& value,
                     bool asCharacterData) {
  pugi::xml_node parent = Find(path);
  if (parent.type() != pugi::node_element || !IsXmlName(name)) return false;
  pugi::xml_node element = parent.append_child(name.c_str());
  if (!element) return false;
  // A CDATA child is made even for an empty value. Plain text is skipped when empty, which leaves
  // the element childless, and SetNodeText then returns false for it.
  if (asCharacterData)
    return static_cast<bool>(element.append_child(pugi::node_cdata).set_value(value.c_str()));
  if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(value.c_str());
  return true;
}

bool XmlDoc::RemoveNode(const std::string& path) {
  pugi::xml_node node = Find(path);
  // The root element can be removed as well, since its parent is the document; Find then gives
  // null until another document is loaded.
  return node && node.parent().remove_child(node);
}

bool XmlDoc::AddAttribute(const std::string& path, const std::string& name,
                          const std::string& value) {
  pugi::xml_node node = Find(path);
  if (node.type() != pugi::node_element || !IsXmlName(name)) return false;
  // An existing attribute takes the new value, yet the result is false: true means that an
  // attribute was added.
  if (pugi::xml_attribute existing = node.attribute(name.c_str())) {
    existing.set_value(value.c_str());
    return false;
  }
  return node.append_attribute(name.c_str()).set_value(value.c_str());
}

bool XmlDoc::RemoveAttribute(const std::string& path, const std::string& name) {
  pugi::xml_node node = Find(path);
  if (node.type() != pugi::node_element) return false;
  // The result tells whether the element was found, not whether it had the attribute.
  node.remove_attribute(name.c_str());
  return true;
}

std::string XmlDoc::GetAttribute(const std::string& path, const std::string& name) const {
  pugi::xml_node node = Find(path);
  if (name.find('@') == std::string::npos) return node.attribute(name.c_str()).value();
  // "@2" reads the second attribute, counting from 1. "@0" or "@x" gives 0, which matches no
  // position, so the result is empty.
  const int n = ToIntOrZero(std::string_view(name).substr(1));
  int i = 1;
  for (pugi::xml_attribute attr : node.attributes()) {
    if (i++ == n) return attr.value();
  }
  return {};
}

std::string XmlDoc::GetNodeAttribute(const XmlNode& node, const std::string& name) const {
  return node.node_.attribute(name.c_str()).value();
}

int XmlDoc::ListAttributes(const std::string& path, const XmlNode& node,
                           std::vector<std::string>* names,
                           std::vector<std::string>* values) const {
  // The path takes precedence, and the node is used only when the path is empty. If neither leads
  // to a node, the output lists stay as they were.
  pugi::xml_node n = path.empty() ? node.node_ : Find(path);
  if (!n) return 0;
  std::vector<std::string> foundNames;
  std::vector<std::string> foundValues;
  for (pugi::xml_attribute attr : n.attributes()) {
    foundNames.emplace_back(attr.name());
    foundValues.emplace_back(attr.value());
  }
  // Counted before the moves below, which may leave the local lists empty.
  const int count = static_cast<int>(foundNames.size());
  if (names) *names = std::move(foundNames);
  if (values) *values = std::move(foundValues);
  return count;
}

int XmlDoc::AttributeCount(const std::string& path) const {
  pugi::xml_node node = Find(path);
  return static_cast<int>(std::distance(node.attributes_begin(), node.attributes_end()));
}

std::string XmlDoc::GetNodeText(const std::string& path) const {
  return FirstChildValue(Find(path));
}

std::string XmlDoc::GetNodeTextOf(const XmlNode& node) const {
  return FirstChildValue(node.node_);
}

int XmlDoc::ListChildNames(const std::string& path, std::vector<std::string>& names) const {
  pugi::xml_node node = Find(path);
  // A missing node leaves the caller's list untouched, while a node without children clears it;
  // both return 0.
  if (!node) return 0;
  names.clear();
  for (pugi::xml_node child : node.children()) names.push_back(NodeName(child));
  return static_cast<int>(names.size());
}

int XmlDoc::ChildCount(const std::string& path) const {
  pugi::xml_node node = Find(path);
  return static_cast<int>(std::distance(node.begin(), node.end()));
}

std::string XmlDoc::RootName() const {
  return shared_ ? std::string(shared_->doc->document_element().name()) : "";
}

std::string XmlDoc::ParentNameOf(const XmlNode& node) const {
  // For the root element the parent is the document itself, so this gives "#document".
  return node ? NodeName(node.node_.parent()) : "";
}

XmlNode XmlDoc::RootNode() const {
  return shared_ ? Wrap(shared_->doc->document_element()) : XmlNode();
}

XmlNode XmlDoc::ParentNode(const std::string& path) const {
  return Wrap(Find(path).parent());
}

XmlNode XmlDoc::SelectNode(const std::string& path) const {
  return Wrap(Find(path));
}

XmlNode XmlDoc::CloneNode(const XmlNode& node) const {
  pugi::xml_node source = node.node_;
  if (!source || source.type() == pugi::node_document) return {};
  auto scratch = std::make_shared<pugi::xml_document>();
  pugi::xml_node copy;
  // An element is copied with its name and attributes but without its children; other node types
  // are copied whole. The copy lives in its own scratch document, which the returned XmlNode keeps
  // alive, so changing it does not affect the source.
  if (source.type() == pugi::node_element) {
    copy = scratch->append_child(source.name());
    for (pugi::xml_attribute attr : source.attributes()) copy.append_copy(attr);
  } else {
    copy = scratch->append_copy(source);
  }
  return XmlNode(std::move(scratch), copy);
}

XmlNode XmlDoc::ReplaceNode(const XmlNode& node, const XmlNode& newNode) {
  // The node to be replaced must belong to the current document, while the new one may come from
  // another.
  if (!Owns(node) || !newNode) return {};
  pugi::xml_node parent = node.node_.parent();
  if (!parent || newNode.node_.type() == pugi::node_document) return {};
  if (newNode.node_ == node.node_) return node;
  auto scratch = std::make_shared<pugi::xml_document>();
  // Copied before the removal below, which destroys the original. The caller gets this copy back,
  // and the handle passed in as node must not be used after a successful replacement.
  pugi::xml_node taken = scratch->append_copy(node.node_);
  // A node of this document is moved and so leaves its old place; one from another document is
  // copied and its source stays as it is. Inserting before the old node keeps the position among
  // the siblings.
  pugi::xml_node inserted = Owns(newNode) ? parent.insert_move_before(newNode.node_, node.node_)
                                          : parent.insert_copy_before(newNode.node_, node.node_);
  if (!inserted || !parent.remove_child(node.node_)) return {};
  return XmlNode(std::move(scratch), taken);
}

}  // namespace orvanta
