/*
 * Places a shim in front of SQLite's default VFS so that tests can make writes fail or files open
 * read-only beneath unmodified database code. The FaultVfs constructor registers the shim as the
 * default, and Open then gives each file a method table that forwards to the platform file stored
 * behind it. The switches and the write counter are globals shared by all open files, so only one
 * FaultVfs may exist at a time. Its destructor makes the platform VFS the default again.
 */
#include "support/FaultVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace orvanta::testing {
namespace {

// Number of the first write to fail, counted from 1; 0 turns failing off.
std::atomic<int> gFailFrom{0};
std::atomic<int> gWrites{0};
std::atomic<bool> gReadOnly{false};
sqlite3_vfs* gBase = nullptr;
sqlite3_vfs gShim;

// Our file object: the shim's methods first, the platform file right behind it.
struct ShimFile {
  sqlite3_file base;
  // The address just past this object is valid because szOsFile tells SQLite to allocate room for
  // both parts.
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* Shim(sqlite3_file* f) {
  return reinterpret_cast<ShimFile*>(f);
}

// Every attempt is counted, even when failing is off, so Writes can measure a normal run first.
// With gFailFrom at 3, writes 1 and 2 pass and every later one fails, like a disk that stays full.
bool WriteFails() {
  const int n = ++gWrites;
  const int from = gFailFrom.load();
  return from > 0 && n >= from;
}

int Close(sqlite3_file* f) {
  return Shim(f)->Real()->pMethods->xClose(Shim(f)->Real());
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  return Shim(f)->Real()->pMethods->xRead(Shim(f)->Real(), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  // Returns before the platform file is touched, so a failed write leaves no partial data.
  if (WriteFails()) return SQLITE_FULL;
  return Shim(f)->Real()->pMethods->xWrite(Shim(f)->Real(), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Shim(f)->Real()->pMethods->xTruncate(Shim(f)->Real(), size);
}
int Sync(sqlite3_file* f, int flags) {
  return Shim(f)->Real()->pMethods->xSync(Shim(f)->Real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Shim(f)->Real()->pMethods->xFileSize(Shim(f)->Real(), size);
}
int Lock(sqlite3_file* f, int level) {
  return Shim(f)->Real()->pMethods->xLock(Shim(f)->Real(), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Shim(f)->Real()->pMethods->xUnlock(Shim(f)->Real(), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Shim(f)->Real()->pMethods->xCheckReservedLock(Shim(f)->Real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Shim(f)->Real()->pMethods->xFileControl(Shim(f)->Real(), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Shim(f)->Real()->pMethods->xSectorSize(Shim(f)->Real());
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Shim(f)->Real()->pMethods->xDeviceCharacteristics(Shim(f)->Real());
}

// Version 1 methods only: no shared memory (the program uses the rollback journal) and no
// memory-mapped reads, so every write goes through Write above.
const sqlite3_io_methods kMethods = {
    1,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  ShimFile* shim = Shim(file);
  // SQLite calls xClose after a failed open if pMethods is set, so it must be null before the
  // early return below.
  shim->base.pMethods = nullptr;
  if (gReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
    // What the platform VFS does when the file cannot be opened for writing: the main database
    // opens read-only, anything to be created (journals) cannot be opened at all.
    if (!(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int rc = gBase->xOpen(gBase, name, shim->Real(), flags, outFlags);
  // SQLite learns from these flags that it got a read-only file, so they must agree with the mode
  // forced above.
  if (rc == SQLITE_OK && outFlags && gReadOnly) {
    *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
  }
  // Follows the platform file's own methods, not rc: if a failed open still left something to
  // close, SQLite can reach it through the shim.
  if (shim->Real()->pMethods) shim->base.pMethods = &kMethods;
  return rc;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  int rc = gBase->xAccess(gBase, name, flags, out);
  // Only the question whether a file is writable is overridden; existence checks keep the
  // platform's answer.
  if (rc == SQLITE_OK && gReadOnly && flags == SQLITE_ACCESS_READWRITE) *out = 0;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  return gBase->xDelete(gBase, name, syncDir);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return gBase->xFullPathname(gBase, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
  return gBase->xDlOpen(gBase, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
  gBase->xDlError(gBase, n, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return gBase->xDlSym(gBase, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
  gBase->xDlClose(gBase, handle);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
  return gBase->xRandomness(gBase, n, out);
}
int Sleep(sqlite3_vfs*, int micro) {
  return gBase->xSleep(gBase, micro);
}
int CurrentTime(sqlite3_vfs*, double* out) {
  return gBase->xCurrentTime(gBase, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
  return gBase->xGetLastError ? gBase->xGetLastError(gBase, n, out) : 0;
}

}  // namespace

// Returns "ok" for a sound database, otherwise the first problem reported, or an empty string when
// the file cannot be opened or the check cannot run. Without the create flag, a missing file is an
// error and is not created.
std::string IntegrityCheck(const std::string& dbPath) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  // SQLite may hand back a connection even when opening fails, so it is closed on both paths;
  // closing null does nothing.
  sqlite3_close(db);
  return result;
}

FaultVfs::FaultVfs() {
  sqlite3_initialize();
  // Must come before the registration below, after which this call would return the shim and each
  // forwarded call would lead back to itself.
  gBase = sqlite3_vfs_find(nullptr);
  std::memset(&gShim, 0, sizeof gShim);
  gShim.iVersion = 1;
  gShim.szOsFile = static_cast<int>(sizeof(ShimFile)) + gBase->szOsFile;
  gShim.mxPathname = gBase->mxPathname;
  gShim.zName = "orvanta-fault";
  gShim.xOpen = Open;
  gShim.xDelete = Delete;
  gShim.xAccess = Access;
  gShim.xFullPathname = FullPathname;
  gShim.xDlOpen = DlOpen;
  gShim.xDlError = DlError;
  gShim.xDlSym = DlSym;
  gShim.xDlClose = DlClose;
  gShim.xRandomness = Randomness;
  gShim.xSleep = Sleep;
  gShim.xCurrentTime = CurrentTime;
  gShim.xGetLastError = GetLastError;
  gFailFrom = 0;
  gWrites = 0;
  gReadOnly = false;
  // The 1 makes the shim the default, so code that names no VFS uses it.
  sqlite3_vfs_register(&gShim, 1);
}

FaultVfs::~FaultVfs() {
  sqlite3_vfs_unregister(&gShim);
  sqlite3_vfs_register(gBase, 1);
}

// Counting restarts here, so n is relative to this call: 1 fails the very next write and 0
// disarms.
void FaultVfs::FailWritesFrom(int n) {
  gWrites = 0;
  gFailFrom = n;
}

// Takes effect when files are opened or checked for access; files already open keep their mode.
void FaultVfs::SetReadOnly(bool readOnly) {
  gReadOnly = readOnly;
}

int FaultVfs::Writes() const {
  return gWrites;
}

}  // namespace orvanta::testing
