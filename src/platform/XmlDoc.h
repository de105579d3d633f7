// A path-addressed XML document (pugixml underneath).
//
// Paths: a path ending in "/" loses that "/"; a path not starting with "//" gets "//" in front;
// the result is an XPath location path and the first match is used. So "data/", "data" and
// "//data" all find the first element named data anywhere; "a/b" finds the first b directly below
// an a. A path that matches nothing gives an empty node and every operation on it fails quietly
// (false, 0, empty text). No operation throws.
//
// Texts in and out are UTF-8. `LoadXml`/`LoadFile` take a text that is valid UTF-8 as UTF-8
// whatever its declaration says (the database hands back UTF-8 texts declaring "gbk"), and any
// other text as GBK bytes (the program's documents declare encoding="gbk"). `导出到文件` writes
// GBK bytes when the declaration names gbk, gb2312, gb18030 or cp936, UTF-8 otherwise. Texts
// above 64 MB are refused.
//
// "Node text" is the value of a node's first child: the text of <a>text</a>, empty for <a/>.
//
// Copies of an `XmlDoc` share one document: a change through one is seen through the other, and
// a load through one replaces the document for all. An `XmlNode` keeps its document alive; it
// becomes invalid when its node is removed or replaced (as with pugixml handles).
//
// Thread-safety: one thread at a time per document (copies included).
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace orvanta {

class XmlDoc;

// A reference to a node of an XmlDoc's document; empty when an operation found nothing.
class XmlNode {
 public:
  XmlNode() = default;
  [[nodiscard]] bool Empty() const { return !node_; }
  explicit operator bool() const { return !Empty(); }
  // "nodeName": the element name, "#text", "#cdata-section", "#comment", "#document"...
  [[nodiscard]] std::string Name() const;
  [[nodiscard]] pugi::xml_node Raw() const { return node_; }

 private:
  friend class XmlDoc;
  XmlNode(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node node)
      : doc_(std::move(doc)), node_(node) {}
  std::shared_ptr<pugi::xml_document> doc_;  // keeps the node's document alive
  pugi::xml_node node_;
};

// "<?xml version="1.0" encoding="gbk" ?>\r\n<根></根>", with 根 replaced by the root name.
inline constexpr char InitialXmlText[] = "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n<根></根>";

// The text `导出到文件` reports when it has no place to save to.
inline constexpr char ExportNeedsPathMessage[] = "导出到文件() 命令需要提供在保存的文件位置";

class XmlDoc {
 public:
  XmlDoc();                         // an empty document (no root element)
  XmlDoc(const XmlDoc&) = default;  // shares the document
  XmlDoc& operator=(const XmlDoc&) = default;
  ~XmlDoc() = default;

  // Drops this object's reference; a later load starts a new document.
  void Release();
  bool CreateDocument(const std::string& rootName);
  [[nodiscard]] std::shared_ptr<pugi::xml_document> DomDocument() const;
  bool LoadFile(const std::string& path);
  bool LoadXml(const std::string& text);
  // Saves to `path`, or to the file the document was loaded from when `path` is empty. Without
  // either, `message` (when given) receives ExportNeedsPathMessage and the result is false.
  bool 导出到文件(const std::string& path = {}, std::string* message = nullptr) const;
  [[nodiscard]] std::string DocumentText() const;
  [[nodiscard]] std::string DocumentXml() const;

  bool RenameAttribute(const std::string& path, const std::string& oldName,
                       const std::string& newName);
  bool SetAttribute(const std::string& path, const std::string& name, const std::string& value);
  bool SetNodeText(const std::string& path, const std::string& text);
  bool RenameNode(const std::string& path, const std::string& newName);
  bool AddNode(const std::string& path, const std::string& name, const std::string& value = {},
               bool asCharacterData = false);
  bool RemoveNode(const std::string& path);
  // True when the attribute is new; false when it replaced one (the value is set either way) or
  // when there is no node.
  bool AddAttribute(const std::string& path, const std::string& name, const std::string& value);
  bool RemoveAttribute(const std::string& path, const std::string& name);
  [[nodiscard]] std::string DocumentUrl() const;

  // `name` may be "@N": the N-th attribute counted from 1.
  [[nodiscard]] std::string GetAttribute(const std::string& path, const std::string& name) const;
  [[nodiscard]] std::string GetNodeAttribute(const XmlNode& node, const std::string& name) const;
  // Attributes of the node at `path` (of `node` when `path` is empty); each list given is resized
  // to the count and filled in attribute order. Returns the count.
  int ListAttributes(const std::string& path, const XmlNode& node = {},
                     std::vector<std::string>* names = nullptr,
                     std::vector<std::string>* values = nullptr) const;
  [[nodiscard]] int AttributeCount(const std::string& path) const;
  [[nodiscard]] std::string GetNodeText(const std::string& path) const;
  [[nodiscard]] std::string GetNodeTextOf(const XmlNode& node) const;
  int ListChildNames(const std::string& path, std::vector<std::string>& names) const;
  [[nodiscard]] int ChildCount(const std::string& path) const;
  [[nodiscard]] std::string RootName() const;
  [[nodiscard]] std::string ParentNameOf(const XmlNode& node) const;
  [[nodiscard]] XmlNode RootNode() const;
  [[nodiscard]] XmlNode ParentNode(const std::string& path) const;
  [[nodiscard]] XmlNode SelectNode(const std::string& path) const;
  // A shallow copy (name, attributes, no children) outside the tree, for `ReplaceNode`.
  [[nodiscard]] XmlNode CloneNode(const XmlNode& node) const;
  // Puts `newNode` in the place of `node`; returns a copy of the node taken out (empty when
  // nothing was replaced).
  XmlNode ReplaceNode(const XmlNode& node, const XmlNode& newNode);

 private:
  struct Shared {
    std::shared_ptr<pugi::xml_document> doc;
    std::string url;
  };
  [[nodiscard]] pugi::xml_node Find(const std::string& path) const;
  [[nodiscard]] XmlNode Wrap(pugi::xml_node node) const;
  [[nodiscard]] bool Owns(const XmlNode& node) const;
  // Starts a fresh document for a load, shared with every copy.
  Shared& Reset();

  std::shared_ptr<Shared> shared_;
};

}  // namespace orvanta
