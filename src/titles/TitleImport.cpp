#include "titles/TitleImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"
#include "titles/BigBuffer.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// Rows per append: keeps the list's lock short so the GUI thread can draw in between.
constexpr size_t kBatch = 32768;
// Bytes decoded at a time (GBK, UTF-16): no decoded copy of the whole file is ever held.
constexpr size_t kDecodeBlock = size_t{4} << 20;

constexpr std::string_view kGbkFullWidthSpace = "\xA1\xA1";

enum class FileEncoding { kUtf8, kGbk, kUtf16Le, kUtf16Be };

// A file's bytes after its byte order mark, and how they are encoded.
struct FileBody {
  FileEncoding encoding = FileEncoding::kUtf8;
  std::string_view bytes;
};

// Calls fn(line) for each line of `text` under the splitting rules above.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl) {
      fn(std::string_view(p, static_cast<size_t>(end - p)));
      return;
    }
    const char* stop = (nl > p && nl[-1] == '\r') ? nl - 1 : nl;
    fn(std::string_view(p, static_cast<size_t>(stop - p)));
    p = nl + 1;
  }
}

uint32_t Unit(const unsigned char* p, bool bigEndian) {
  return bigEndian ? (uint32_t{p[0]} << 8) | p[1] : (uint32_t{p[1]} << 8) | p[0];
}

// Appends UTF-16 code units as UTF-8. A lone surrogate becomes U+FFFD; an odd final byte is no
// character and is dropped.
void AppendUtf16AsUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t units = bytes.size() / 2;
  out.reserve(out.size() + units * 3);
  for (size_t i = 0; i < units; ++i) {
    uint32_t cp = Unit(p + 2 * i, bigEndian);
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      const uint32_t low = i + 1 < units ? Unit(p + 2 * (i + 1), bigEndian) : 0;
      if (cp <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      } else {
        cp = 0xFFFD;
      }
    }
    AppendUtf8(out, cp);
  }
}

bool HasNulUnit(std::string_view bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (bytes[i] == '\0' && bytes[i + 1] == '\0') return true;
  return false;
}

// The encoding of a file's bytes; false with the reason when they are not text.
bool Detect(std::string_view bytes, FileBody* body, std::string* why) {
  const bool le = bytes.starts_with("\xFF\xFE");
  if (le || bytes.starts_with("\xFE\xFF")) {
    // Neither mark can start GBK (0xFF is no lead byte, 0xFF no trail byte) nor UTF-8.
    body->encoding = le ? FileEncoding::kUtf16Le : FileEncoding::kUtf16Be;
    body->bytes = bytes.substr(2);
  } else {
    body->bytes = StripUtf8Bom(bytes);
    // A byte order mark in front of GBK text is dropped, not decoded as GBK.
    body->encoding = IsValidUtf8(body->bytes) ? FileEncoding::kUtf8 : FileEncoding::kGbk;
  }
  const bool utf16 = body->encoding == FileEncoding::kUtf16Le ||
                     body->encoding == FileEncoding::kUtf16Be;
  if (utf16 ? HasNulUnit(body->bytes)
            : std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    *why = "文件不是文本文件（若是文本，请用记事本另存为UTF-8编码后再导入）";
    return false;
  }
  return true;
}

// Calls fn(utf8) for consecutive blocks of the decoded text; blocks end after a line break, so
// no line and no character is split between two.
template <typename Fn>
void ForEachDecodedBlock(const FileBody& body, Fn&& fn) {
  if (body.encoding == FileEncoding::kUtf8) {
    fn(body.bytes);  // used in place
    return;
  }
  const bool utf16 = body.encoding != FileEncoding::kGbk;
  const bool bigEndian = body.encoding == FileEncoding::kUtf16Be;
  std::string_view rest = body.bytes;
  std::string decoded;
  while (!rest.empty()) {
    size_t cut = std::min(rest.size(), kDecodeBlock);
    if (cut < rest.size()) {
      if (utf16) {
        // The unit "\n" (0x000A) is never part of a surrogate pair.
        const char* p = rest.data();
        size_t i = cut & ~size_t{1};
        while (i + 1 < rest.size() && Unit(reinterpret_cast<const unsigned char*>(p + i),
                                          bigEndian) != '\n')
          i += 2;
        cut = i + 1 < rest.size() ? i + 2 : rest.size();
      } else {
        // A "\n" byte is never part of a GBK character.
        size_t nl = rest.find('\n', cut);
        cut = nl == std::string_view::npos ? rest.size() : nl + 1;
      }
    }
    if (utf16) {
      decoded.clear();
      AppendUtf16AsUtf8(rest.substr(0, cut), bigEndian, decoded);
    } else {
      decoded = GbkToUtf8(rest.substr(0, cut));
    }
    fn(std::string_view(decoded));
    rest.remove_prefix(cut);
  }
}

// Titles the file holds, before anything is appended.
size_t CountTitles(const FileBody& body) {
  size_t titles = 0;
  auto count = [&titles](std::string_view text, std::string_view fullWidth) {
    ForEachLine(text,
                [&](std::string_view line) { titles += IsBlankText(line, fullWidth) ? 0 : 1; });
  };
  if (body.encoding == FileEncoding::kUtf8) {
    count(body.bytes, kUtf8FullWidthSpace);
  } else if (body.encoding == FileEncoding::kGbk) {
    // Counted in the raw bytes: "\n" and the blanks read the same before decoding.
    count(body.bytes, kGbkFullWidthSpace);
  } else {
    ForEachDecodedBlock(body, [&](std::string_view text) { count(text, kUtf8FullWidthSpace); });
  }
  return titles;
}

std::string FileError(const std::string& path, const std::string& why) {
  // The file's name, not its whole path: the message has to fit the status bar.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return "导入标题失败：" + why + "（" + name + "）";
}

}  // namespace

std::vector<std::string_view> SplitTitleLines(std::string_view text) {
  std::vector<std::string_view> out;
  ForEachLine(text, [&](std::string_view line) { out.push_back(line); });
  return out;
}

bool IsBlankTitleLine(std::string_view line) {
  return IsBlankText(line);
}

bool DecodeTitleBytes(std::string_view bytes, std::string* text, std::string* error) {
  FileBody body;
  if (!Detect(bytes, &body, error)) return false;
  text->clear();
  ForEachDecodedBlock(body, [text](std::string_view block) { text->append(block); });
  return true;
}

size_t ImportTitleText(std::string_view text, TitleList& list) {
  std::vector<std::string_view> batch;
  batch.reserve(kBatch);
  size_t added = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (IsBlankTitleLine(line)) return;
    batch.push_back(line);
    if (batch.size() == kBatch) {
      list.AppendTitles(batch);
      added += batch.size();
      batch.clear();
    }
  });
  if (!batch.empty()) list.AppendTitles(batch);
  return added + batch.size();
}

TitleFileResult ImportTitleFile(const std::string& path, TitleList& list) {
  TitleFileResult result;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = FileError(path, "无法读取文件");
    return result;
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = FileError(path, "无法读取文件");
    return result;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxTitleFileBytes) {
    result.error = FileError(path, "文件太大（超过 256 MB）");
    return result;
  }
  auto size = static_cast<size_t>(st.st_size);
  BigBuffer buffer(size + 1);
  if (!buffer.data()) {
    result.error = FileError(path, "内存不足");
    return result;
  }
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, buffer.data() + got, size - got);
    if (n < 0) {
      result.error = FileError(path, "无法读取文件");
      return result;
    }
    if (n == 0) break;  // the file shrank meanwhile: take what is there
    got += static_cast<size_t>(n);
  }
  FileBody body;
  std::string why;
  if (!Detect(std::string_view(buffer.data(), got), &body, &why)) {
    result.error = FileError(path, why);
    return result;
  }
  const size_t titles = CountTitles(body);
  if (titles > kMaxTitleRows || list.RowCount() > kMaxTitleRows - titles) {
    result.error = FileError(path, "标题太多（标题列表最多 500 万条）");
    return result;
  }
  ForEachDecodedBlock(body,
                      [&](std::string_view text) { result.added += ImportTitleText(text, list); });
  result.ok = true;
  return result;
}

}  // namespace orvanta
