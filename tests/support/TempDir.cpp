/*
 * Makes throwaway folders, files and databases for tests on the real file system.
 * BuildDemoDatabase starts from the file BuildLandedDatabase leaves and migrates it in place, so
 * both end at the same path and a second build in one folder replaces the first.
 */
#include "support/TempDir.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/ConfigSchema.h"
#include "platform/Database.h"
#include "platform/Migrations.h"

namespace orvanta::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "orvanta-test-XXXXXX").string();
  // mkdtemp fills in the X's inside the buffer; when it fails, path_ stays empty and the
  // destructor removes nothing.
  if (char* p = mkdtemp(tmpl.data())) path_ = p;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string path = File(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool BuildLandedDatabase(const std::string& dir) {
  std::string sql = ReadFileBytes(std::string(ORVANTA_SOURCE_DIR) + "/data/dat.sql");
  if (sql.empty()) return false;
  std::string path = dir + "/dat.db";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it must be closed too.
    sqlite3_close(db);
    return false;
  }
  char* err = nullptr;
  bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
  sqlite3_free(err);
  sqlite3_close(db);
  return ok;
}

bool BuildDemoDatabase(const std::string& dir) {
  if (!BuildLandedDatabase(dir)) return false;
  DbResult<Database> db = Database::Open(dir + "/dat.db", Database::Access::kReadWrite);
  if (!db.HasValue()) return false;
  const auto outcome = Migrate(*db, ConfigMigrations()).outcome;
  return outcome == MigrationReport::Outcome::kMigrated ||
         outcome == MigrationReport::Outcome::kCurrent;
}

}  // namespace orvanta::testing
