#include "config/LoginPanelValue.h"

#include <pugixml.hpp>

#include <sstream>

#include "config/ValueText.h"
#include "platform/TextUtil.h"

namespace orvanta {

std::string WriteLoginPanelValue(std::string_view stored, std::string_view accountCredentials) {
  if (stored.empty()) return std::string();
  pugi::xml_document doc;
  if (!doc.load_buffer(stored.data(), stored.size(), pugi::parse_default, pugi::encoding_utf8)) {
    // Not strict XML but readable by the lenient reader: keep it as it is rather than lose it.
    return ValueTextReader(std::string(stored)).IsParsed() ? std::string(stored) : std::string();
  }
  pugi::xml_node root = doc.document_element();
  std::vector<std::string> parts = SplitText(accountCredentials, ",");
  if (parts.size() == 2) {
    pugi::xml_node user = root.child("username");
    if (user) {
      pugi::xml_attribute value = user.attribute("value");
      if (!value) value = user.append_attribute("value");
      value.set_value(parts[0].c_str());
    }
  }
  // The password never goes into the database, whatever an older save left there.
  for (pugi::xml_node password : root.children("password")) {
    if (pugi::xml_attribute value = password.attribute("value")) value.set_value("");
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

std::string ReadLoginAccount(std::string_view text, bool* readable) {
  if (readable) *readable = true;
  if (text.empty()) return std::string();
  ValueTextReader r{std::string(text)};
  if (!r.IsParsed()) {
    if (readable) *readable = false;
    return std::string();
  }
  return r.Attribute("@1/username", "value");
}

}  // namespace orvanta
