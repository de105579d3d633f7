/*
 * Converts the image library and the publish types to their stored texts and back. For images, the
 * flat record list is turned into groups with nested pictures on writing, and the reader returns
 * that nesting without record ids. Publish types are flat, one element each, with their data held
 * in attributes. Both readers build fresh values from the text and leave applying them to the
 * caller.
 */
#include "config/LibraryValues.h"

#include "config/ValueText.h"

namespace orvanta {
namespace {

// Adds no blank before or after the attribute, so callers must put the separators in themselves.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out.append(name).append("=\"");
  AppendAttributeText(out, value);
  out.push_back('"');
}

}  // namespace

std::string WriteImageLibraryValue(const ImageLibrarySnapshot& library) {
  std::string out = "<data>\r\n  <tab ";
  const ImageLibrarySettings& s = library.settings;
  AppendAttribute(out, "title", s.title);
  out.push_back(' ');
  AppendAttribute(out, "regx", s.regx);
  out.push_back(' ');
  AppendAttribute(out, "minpic", s.minpic);
  out.push_back(' ');
  AppendAttribute(out, "maxpic", s.maxpic);
  out.append(">\r\n");
  for (const ImageRecord& group : library.records) {
    // The outer pass picks groups and the inner pass scans the whole record list for their
    // pictures. Matching by parent id means a picture need not follow its group in the list, and a
    // group without pictures is still written as an empty element.
    if (!group.IsGroup()) continue;
    out.append("    <tb checked=\"").append(FlagText(group.checked)).append("\" ");
    AppendAttribute(out, "title", group.text);
    out.append(">\r\n");
    // Pictures whose parent is no group are not stored.
    for (const ImageRecord& image : library.records) {
      if (image.kind != kImageEntry || image.parent != group.id) continue;
      out.append("      <img checked=\"").append(FlagText(image.checked)).append("\">");
      AppendEscapedMarkup(out, image.text);
      out.append("</img>\r\n");
    }
    out.append("    </tb>\r\n");
  }
  out.append("  </tab>\r\n</data>");
  return out;
}

ImageLibraryValue ReadImageLibraryValue(std::string_view text) {
  ImageLibraryValue value;
  ValueTextReader r{std::string(text)};
  const auto root = r.Root();
  for (int i = 1, tabs = r.ChildCount(root); i <= tabs; ++i) {
    const auto tab = r.Child(root, i);
    // Settings are replaced for every tab while groups accumulate: with two tabs, the second one's
    // settings win but the groups of both are returned. Without a tab the settings keep their
    // defaults.
    value.settings = {r.Attribute(tab, "title"), r.Attribute(tab, "regx"),
                      r.Attribute(tab, "minpic"), r.Attribute(tab, "maxpic")};
    for (int j = 1, groups = r.ChildCount(tab); j <= groups; ++j) {
      const auto group = r.Child(tab, j);
      LoadedImageGroup loaded{
          r.Attribute(group, "title"), r.Attribute(group, "checked") == "true", {}};
      for (int k = 1, images = r.ChildCount(group); k <= images; ++k) {
        const auto image = r.Child(group, k);
        loaded.images.push_back(
            {UnescapeMarkup(r.TextView(image)), r.Attribute(image, "checked") == "true"});
      }
      value.groups.push_back(std::move(loaded));
    }
  }
  return value;
}

std::string WritePublishTypesValue(const std::vector<PublishType>& types) {
  std::string out = "<data>\r\n";
  // The number in the name is the position in the list, not the type's own 发布类型名字, which the
  // writer ignores. Entries from kMaxTypes on are left out.
  for (size_t i = 0; i < types.size() && i < PublishTypeList::kMaxTypes; ++i) {
    const PublishType& t = types[i];
    out.append("<tab name=\"fabuleixing").append(std::to_string(i + 1)).append("\" checked=\"");
    // Exactly "true" counts as ticked; an empty or different text is written as not ticked.
    out.append(FlagText(t.发布类型是否选中 == "true")).append("\" ");
    AppendAttribute(out, "disabled", t.是否禁用);
    out.push_back(' ');
    AppendAttribute(out, "title", t.发布类型标题);
    out.push_back(' ');
    AppendAttribute(out, "model", t.发布内容模式);
    out.push_back(' ');
    // The page, the POST address and the success text are escaped before they become attributes,
    // and ReadPublishTypesValue unescapes the same three. Title and model skip this on both sides.
    AppendAttribute(out, "weburl", EscapeMarkup(t.发布web引用页面));
    out.push_back(' ');
    AppendAttribute(out, "posturl", EscapeMarkup(t.发布类型POST地址));
    out.push_back(' ');
    AppendAttribute(out, "postOK", EscapeMarkup(t.发布成功文本));
    out.append(" postmodel=\"").append(FlagText(t.发布模式 == "true")).append("\" />\r\n");
  }
  out.append("</data>");
  return out;
}

std::vector<PublishType> ReadPublishTypesValue(std::string_view text) {
  std::vector<PublishType> types;
  ValueTextReader r{std::string(text)};
  const auto root = r.Root();
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    const auto tab = r.Child(root, i);
    PublishType t;
    t.发布内容模式 = r.Attribute(tab, "model");
    t.发布web引用页面 = UnescapeMarkup(r.Attribute(tab, "weburl"));
    t.发布类型是否选中 = NormaliseFlag(r.Attribute(tab, "checked"));
    t.发布类型名字 = r.Attribute(tab, "name");
    t.发布类型POST地址 = UnescapeMarkup(r.Attribute(tab, "posturl"));
    t.发布成功文本 = UnescapeMarkup(r.Attribute(tab, "postOK"));
    t.发布类型标题 = r.Attribute(tab, "title");
    t.是否禁用 = NormaliseFlag(r.Attribute(tab, "disabled"));
    // Taken as stored, unlike the ticked and disabled flags, which pass through NormaliseFlag.
    t.发布模式 = r.Attribute(tab, "postmodel");
    types.push_back(std::move(t));
  }
  return types;
}

}  // namespace orvanta
