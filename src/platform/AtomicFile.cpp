/*
 * Replaces a file by writing a uniquely named temporary beside it, flushing that and renaming it
 * over the target. Failures are carried as errno values and turned into Chinese text only when
 * returned. Until the rename succeeds the target is untouched, and a failed attempt removes its
 * temporary.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

namespace orvanta {
namespace {

// "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives ".".
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a link points at, so the link itself survives the rename.
std::string ResolvedTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  std::free(real);
  return out;
}

// write may take only part of the bytes, so the loop drops what was accepted and goes on; an
// interrupted call is repeated.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string FileErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "没有写入权限";
    case EROFS:
      return "所在磁盘只读";
    case ENOSPC:
    case EDQUOT:
      return "磁盘空间不足";
    case ENOENT:
    case ENOTDIR:
      return "文件夹不存在";
    case EISDIR:
      return "同名的文件夹已存在";
    case EFBIG:
      return "文件过大";
    case EIO:
      return "磁盘读写出错";
    default:
      return "系统错误 " + std::to_string(error);
  }
}

std::string WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = ResolvedTarget(path);
  // Created with 0644 so that the umask applies to a new file, as it would to any other.
  std::string temporary;
  int fd = -1;
  std::random_device random;
  // O_EXCL refuses a name that exists, so another writer's temporary is never opened. Only that
  // clash earns a new random name; other errors would repeat and end the loop.
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    temporary = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(random());
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return "无法在文件夹 " + Folder(target) + " 中写入（" + FileErrorText(errno) + "）";

  int failure = 0;
  struct stat old {};
  const bool keepMode = stat(target.c_str(), &old) == 0;
  // The chain stops at the first failing call, so errno still belongs to it. The flush must
  // precede the rename, or a crash could leave the new name on incomplete data.
  if (!WriteAll(fd, bytes) || (keepMode && fchmod(fd, old.st_mode & 07777) != 0) || fsync(fd) != 0)
    failure = errno;
  // The descriptor is closed in either case, but an earlier failure keeps its errno.
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temporary.c_str());
    return "无法写入 " + target + "（" + FileErrorText(failure) + "）";
  }
  // The rename itself reaches the disk with the folder's entry.
  const int dir = open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY);
  // The target is already replaced here, so a failure to open or flush the folder is not reported.
  if (dir >= 0) {
    (void)fsync(dir);
    close(dir);
  }
  return {};
}

}  // namespace orvanta
