/*
 * Reduces row changes of the title list to one atomic flag, which is combined with a settings
 * digest to tell whether something is unsaved.
 */
#include "config/UnsavedChanges.h"

#include "titles/TitleList.h"

namespace orvanta {

UnsavedChanges::UnsavedChanges(TitleList& titles) : titles_(titles) {
  observer_ = titles_.AddObserver([this](const TitleListChange& change) {
    if (change.kind != TitleListChange::kSelection) titlesChanged_ = true;
  });
}

UnsavedChanges::~UnsavedChanges() {
  observer_.Reset();
}

bool UnsavedChanges::TakeTitleChanges() {
  return titlesChanged_.exchange(false);
}

void UnsavedChanges::RestoreTitleChanges(bool changed) {
  // Never clears, so a change reported while the save was failing stays recorded.
  if (changed) titlesChanged_ = true;
}

bool UnsavedChanges::HasChanges(uint64_t digestNow) const {
  return titlesChanged_.load() || digestNow != stored_;
}

}  // namespace orvanta
