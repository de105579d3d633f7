#include "titles/TitleImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <algorithm>

#include "platform/Encoding.h"
#include "titles/BigBuffer.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// Rows per append: keeps the list's lock short so the GUI thread can draw in between.
constexpr size_t kBatch = 32768;
// GBK bytes decoded at a time.
constexpr size_t kGbkBlock = size_t{4} << 20;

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

std::string FileError(const std::string& path, const char* why) {
  return "导入标题失败：" + std::string(why) + "（" + path + "）";
}

}  // namespace

std::vector<std::string_view> SplitTitleLines(std::string_view text) {
  std::vector<std::string_view> out;
  ForEachLine(text, [&](std::string_view line) { out.push_back(line); });
  return out;
}

bool DecodeTitleBytes(std::string_view bytes, std::string* text, std::string* error) {
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    *error = "文件不是文本文件";
    return false;
  }
  *text = DecodeTextFile(bytes);
  return true;
}

size_t ImportTitleText(std::string_view text, TitleList& list) {
  std::vector<std::string_view> batch;
  batch.reserve(kBatch);
  size_t added = 0;
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty()) return;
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
  std::string_view bytes(buffer.data(), got);
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    result.error = FileError(path, "文件不是文本文件");
    return result;
  }
  // Valid UTF-8 is used in place; GBK is decoded block by block, so no decoded copy of the
  // whole file is ever held.
  std::string_view body = StripUtf8Bom(bytes);
  // "\n" is never part of a GBK character, so the titles can be counted before decoding.
  size_t titles = 0;
  ForEachLine(body, [&titles](std::string_view line) { titles += line.empty() ? 0 : 1; });
  if (titles > kMaxTitleRows || list.RowCount() > kMaxTitleRows - titles) {
    result.error = FileError(path, "标题太多（标题列表最多 500 万条）");
    return result;
  }
  if (IsValidUtf8(body)) {
    result.added = ImportTitleText(body, list);
  } else {
    bytes = body;  // a byte order mark in front of GBK text is dropped, not decoded as GBK
    while (!bytes.empty()) {
      // A "\n" byte is never part of a GBK character, so blocks may end after any of them.
      size_t cut = std::min(bytes.size(), kGbkBlock);
      if (cut < bytes.size()) {
        size_t nl = bytes.find('\n', cut);
        cut = nl == std::string_view::npos ? bytes.size() : nl + 1;
      }
      result.added += ImportTitleText(GbkToUtf8(bytes.substr(0, cut)), list);
      bytes.remove_prefix(cut);
    }
  }
  result.ok = true;
  return result;
}

}  // namespace orvanta
