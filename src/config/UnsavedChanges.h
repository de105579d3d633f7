// Whether the main window holds changes that the current configuration has not stored, so that
// switching to another configuration can offer to save them first.
//
// Two sources: the title list reports every change of its rows (appended, deleted, a publish
// type or status written by a run) through its observers, which only set a flag here, because
// comparing a million rows would be too slow; everything else is compared as a SettingsDigest
// (ConfigSave.h) against the digest of what was last loaded or saved. Selecting rows is no change.
//
// Thread-safety: the title flag is atomic (the observer runs on whichever thread changed the
// list, a save takes the flag on its worker); the stored digest is GUI-thread only.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ObserverList.h"

namespace orvanta {

class TitleList;

class UnsavedChanges {
 public:
  // Watches `titles`, which must outlive this object.
  explicit UnsavedChanges(TitleList& titles);
  ~UnsavedChanges();
  UnsavedChanges(const UnsavedChanges&) = delete;
  UnsavedChanges& operator=(const UnsavedChanges&) = delete;

  // The title changes so far are about to be stored (a save about to build its values, or a
  // load that replaced every row): clears the flag and returns whether it was set, for
  // RestoreTitleChanges when the save then fails.
  [[nodiscard]] bool TakeTitleChanges();
  void RestoreTitleChanges(bool changed);
  // The settings now stored, as a SettingsDigest.
  void SetStoredDigest(uint64_t digest) { stored_ = digest; }

  // True when the titles changed since the last take, or `digestNow` differs from the stored one.
  [[nodiscard]] bool HasChanges(uint64_t digestNow) const;

 private:
  TitleList& titles_;
  ObserverHandle observer_;
  std::atomic<bool> titlesChanged_{false};
  uint64_t stored_ = 0;  // GUI thread
};

}  // namespace orvanta
