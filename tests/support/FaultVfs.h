// A SQLite VFS shim for fault-injection tests: while a FaultVfs exists it is the process's
// default VFS and passes every call to the platform's VFS, except that it can
//   - fail writes like a full disk: the n-th write from now and every one after it return
//     SQLITE_FULL (database, journal and temporary files alike), and
//   - act as a read-only medium: files open read-only and no journal can be created, as when
//     dat.db lies on a write-protected disk or in a folder the user cannot write.
// Connections opened while it exists use it; connections opened before keep their VFS.
//
// Thread-safety: the switches are atomics; SQLite may call the shim from any thread. Create and
// destroy it while no connection is open (it registers and unregisters the default VFS).
#pragma once

#include <string>

namespace orvanta::testing {

// "ok" when PRAGMA integrity_check passes on the database file; its first complaint (or empty,
// when the file cannot be opened) otherwise.
[[nodiscard]] std::string IntegrityCheck(const std::string& dbPath);

class FaultVfs {
 public:
  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // The n-th write from now (1-based) and all later ones fail; 0 lets every write through.
  void FailWritesFrom(int n);
  void SetReadOnly(bool readOnly);
  // Writes attempted since the last FailWritesFrom (failed ones included).
  [[nodiscard]] int Writes() const;
};

}  // namespace orvanta::testing
