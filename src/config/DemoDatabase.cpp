#include "config/DemoDatabase.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "config/ConfigStore.h"

namespace orvanta {

namespace fs = std::filesystem;

DemoDatabaseResult PrepareDemoDatabase(const std::string& shippedDirectory,
                                       const std::string& demoDirectory) {
  DemoDatabaseResult result;
  const std::string name(ConfigStore::kFileName);
  const fs::path target = fs::path(demoDirectory) / name;
  std::error_code ec;
  if (fs::is_regular_file(target, ec)) {
    result.ok = true;
    return result;
  }
  const fs::path source = fs::path(shippedDirectory) / name;
  if (!fs::is_regular_file(source, ec)) {
    result.error = "找不到程序自带的数据库：" + source.string();
    return result;
  }
  fs::create_directories(demoDirectory, ec);
  if (ec) {
    result.error = "无法创建演示数据文件夹：" + demoDirectory;
    return result;
  }
  // Copy under a name of this process, then publish it without overwriting: another demo start
  // racing this one either finds our copy or has published its own, never a half-written file.
  const fs::path temp = fs::path(demoDirectory) / (name + ".tmp" + std::to_string(::getpid()));
  fs::remove(temp, ec);
  if (!fs::copy_file(source, temp, ec) || ec) {
    fs::remove(temp, ec);
    result.error = "无法复制演示数据库到：" + target.string();
    return result;
  }
  fs::create_hard_link(temp, target, ec);
  bool published = !ec;
  // A file system without hard links: a rename, which could only replace a copy published in
  // the same instant by another first start.
  if (!published && !fs::exists(target, ec)) {
    fs::rename(temp, target, ec);
    published = !ec;
  }
  fs::remove(temp, ec);
  if (!fs::is_regular_file(target, ec)) {
    result.error = "无法复制演示数据库到：" + target.string();
    return result;
  }
  result.ok = true;
  result.copied = published;
  return result;
}

}  // namespace orvanta
