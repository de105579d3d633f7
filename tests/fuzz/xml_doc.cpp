// XmlDoc over untrusted documents (pages, downloaded and stored XML) and the path lookups the
// program makes on them. Fields: document | path | attribute name | text to store.
//
// Properties: every lookup gives a defined result; a loaded document's own text loads again and
// then prints the same; a text or attribute value stored through a path reads back unchanged, also
// after the document was printed and loaded again.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "platform/XmlDoc.h"

namespace {

// Paths are written by the program, not by outsiders: keep the fuzzed one to the location-path
// characters the program uses, so the fuzzer explores documents rather than XPath's cost.
std::string ProgramLikePath(std::string_view raw) {
  std::string out;
  for (char c : raw.substr(0, 80)) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || u >= 0x80 || c == '/' || c == '@' || c == '_' || c == '-' || c == '.') {
      out += c;
    }
  }
  return out;
}

// Control characters other than tab and line breaks cannot be written into XML 1.0.
bool StorableText(std::string_view text) {
  if (!orvanta::IsValidUtf8(text)) return false;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 4);
  orvanta::XmlDoc doc;
  if (!doc.LoadXml(std::string(f[0]))) {
    FUZZ_CHECK(doc.ChildCount("data") == 0 && doc.GetNodeText("data").empty());
    return 0;
  }
  const std::string path = ProgramLikePath(f[1]);
  const std::string attribute(f[2]);
  for (const std::string& p : {path, std::string("data"), std::string("data/"), doc.RootName()}) {
    (void)doc.ChildCount(p);
    (void)doc.GetNodeText(p);
    (void)doc.GetAttribute(p, attribute);
    (void)doc.GetAttribute(p, "@1");
    (void)doc.AttributeCount(p);
    std::vector<std::string> names, values;
    (void)doc.ListChildNames(p, names);
    (void)doc.ListAttributes(p, {}, &names, &values);
    orvanta::XmlNode node = doc.SelectNode(p);
    (void)doc.GetNodeTextOf(node);
    (void)doc.ParentNameOf(node);
    (void)doc.ParentNode(p);
  }
  (void)doc.DocumentText();

  // A text node of blanks only (say "&#13;" between two elements) is dropped by the next load, as
  // in any DOM that does not keep blank text; after that first print and load, printing and
  // loading again changes nothing.
  orvanta::XmlDoc again, third;
  FUZZ_CHECK(again.LoadXml(doc.DocumentXml()));
  const std::string printed = again.DocumentXml();
  FUZZ_CHECK(third.LoadXml(printed));
  FUZZ_CHECK(third.DocumentXml() == printed);

  // Store into a document of the program's own shape and read back, before and after a print and
  // a load.
  const std::string text(f[3]);
  if (!StorableText(text)) return 0;
  orvanta::XmlDoc made;
  FUZZ_CHECK(made.CreateDocument("data"));
  FUZZ_CHECK(made.AddNode("data", "item", text));
  FUZZ_CHECK(made.AddAttribute("data/item", "v", text));
  orvanta::XmlDoc stored;
  FUZZ_CHECK(stored.LoadXml(made.DocumentXml()));
  // A text of blanks only is no text node once loaded again, as in any DOM that drops blank text.
  const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
  for (const orvanta::XmlDoc* d : {&made, &stored}) {
    FUZZ_CHECK(d->GetAttribute("data/item", "v") == text);
    if (!blank) FUZZ_CHECK(d->GetNodeText("data/item") == text);
  }
  return 0;
}
