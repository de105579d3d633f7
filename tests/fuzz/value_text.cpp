// The value-text reader over any text: parse, then read every node by node and by path. Views
// must stay inside the source, texts come back trimmed, and a path names the same node as the
// node walk that spells it.
#include <string>

#include "FuzzSupport.h"
#include "config/ValueText.h"
#include "platform/TextUtil.h"

using orvanta::ValueTextReader;

namespace {

bool InsideSource(const ValueTextReader& reader, std::string_view view) {
  const std::string& source = reader.Source();
  if (view.empty()) return true;
  return view.data() >= source.data() && view.data() + view.size() <= source.data() + source.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto fields = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 2);
  ValueTextReader reader;
  const bool parsed = reader.Load(std::string(fields[0]));
  FUZZ_CHECK(parsed == reader.IsParsed());
  if (!parsed) {
    FUZZ_CHECK(reader.ChildCount("@1") == 0 && reader.Text("@1").empty());
    return 0;
  }

  // Walk the tree breadth-first, bounded so huge flat lists stay quick.
  std::vector<std::pair<ValueTextReader::Node, std::string>> queue{{reader.Root(), "@1"}};
  for (std::size_t at = 0; at < queue.size() && at < 2000; ++at) {
    auto [node, path] = queue[at];
    FUZZ_CHECK(node);
    FUZZ_CHECK(reader.Find(path) == node);
    FUZZ_CHECK(reader.Find(path + "/") == node);
    std::string_view name = reader.Name(node);
    std::string_view text = reader.TextView(node);
    FUZZ_CHECK(InsideSource(reader, name) && InsideSource(reader, text));
    FUZZ_CHECK(orvanta::TrimBlanks(text) == text);
    (void)reader.Attribute(node, "name");
    (void)reader.Attribute(node, std::string(name));
    const int count = reader.ChildCount(node);
    FUZZ_CHECK(count >= 0);
    FUZZ_CHECK(!reader.Child(node, 0) && !reader.Child(node, count + 1));
    for (int n = 1; n <= count; ++n) {
      ValueTextReader::Node child = reader.Child(node, n);
      FUZZ_CHECK(child);
      // The first child of a name is found by that name.
      ValueTextReader::Node byName = reader.ChildByName(node, reader.Name(child));
      FUZZ_CHECK(byName);
      FUZZ_CHECK(reader.Name(byName) == reader.Name(child));
      queue.emplace_back(child, path + "/@" + std::to_string(n));
    }
  }

  // Whatever path the input brings: defined results.
  std::string_view path = fields[1];
  (void)reader.ChildCount(path);
  (void)reader.ChildNames(path);
  (void)reader.Attribute(path, fields.size() > 2 ? fields[2] : "id");
  FUZZ_CHECK(InsideSource(reader, reader.TextView(path)));
  return 0;
}
