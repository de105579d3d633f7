// A temporary folder removed with everything in it when the object goes away.
#pragma once

#include <string>

namespace orvanta::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::string& Path() const { return path_; }
  // Path of a file inside the folder.
  [[nodiscard]] std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes to a file inside the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Reads a whole file; empty when it cannot be read.
[[nodiscard]] std::string ReadFileBytes(const std::string& path);

// Creates `dir`/dat.db as the build ships it: the project's data/dat.sql brought to the newest
// schema version. Returns false when it could not be built.
[[nodiscard]] bool BuildDemoDatabase(const std::string& dir);
// Creates `dir`/dat.db from data/dat.sql alone: a file as sellers had it before schema versions
// (user_version 0).
[[nodiscard]] bool BuildLandedDatabase(const std::string& dir);

}  // namespace orvanta::testing
