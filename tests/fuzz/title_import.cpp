// Title files (titles/TitleImport): encoding detection (UTF-16 behind its BOM, UTF-8 with or
// without BOM, else GBK) and the line split, over any bytes.
//
// Properties: what reaches the list is valid UTF-8; a valid UTF-8 file comes through unchanged;
// the split loses nothing (joining the lines gives the text back with CR LF as LF); importing a
// file gives the same rows as decoding its bytes and importing the text.
#include <unistd.h>

#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "platform/TextUtil.h"
#include "titles/TitleImport.h"
#include "titles/TitleList.h"

namespace {

std::vector<std::string> Titles(const orvanta::TitleList& list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list.RowCount(); ++i) out.push_back(list.Title(i));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = orvanta::fuzz::AsText(data, size);
  std::string text, error;
  const bool decoded = orvanta::DecodeTitleBytes(bytes, &text, &error);
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!utf16) FUZZ_CHECK(decoded == (bytes.find('\0') == std::string_view::npos));
  if (!decoded) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(orvanta::IsValidUtf8(text));
  if (orvanta::IsValidUtf8(bytes)) FUZZ_CHECK(text == orvanta::StripUtf8Bom(bytes));

  const std::vector<std::string_view> lines = orvanta::SplitTitleLines(text);
  std::string joined;
  size_t nonEmpty = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(lines[i].find('\n') == std::string_view::npos);
    if (i) joined += '\n';
    joined += lines[i];
    nonEmpty += orvanta::IsBlankTitleLine(lines[i]) ? 0 : 1;
  }
  if (!text.empty() && text.back() == '\n') joined += '\n';
  FUZZ_CHECK(joined == orvanta::ReplaceAll(text, "\r\n", "\n"));

  orvanta::TitleList fromText;
  FUZZ_CHECK(orvanta::ImportTitleText(text, fromText) == nonEmpty);
  FUZZ_CHECK(fromText.RowCount() == nonEmpty);

  // The file path of the same bytes (read and decoded by blocks) agrees.
  static const std::string path = "/tmp/orvanta-fuzz-titles-" + std::to_string(::getpid());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  orvanta::TitleList fromFile;
  orvanta::TitleFileResult result = orvanta::ImportTitleFile(path, fromFile);
  ::unlink(path.c_str());
  FUZZ_CHECK(result.ok && result.added == nonEmpty);
  FUZZ_CHECK(Titles(fromFile) == Titles(fromText));
  return 0;
}
