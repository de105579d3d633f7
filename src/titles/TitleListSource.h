// The title list as the placeholder expansion sees it (【插入标题】 and 【随机标题】).
// Thread-safety: as TitleList; the list must outlive this object.
#pragma once

#include "content/TitleSource.h"
#include "titles/TitleList.h"

namespace orvanta {

class TitleListSource final : public TitleSource {
 public:
  explicit TitleListSource(const TitleList& list) : list_(list) {}
  [[nodiscard]] std::string CurrentTitle() const override { return list_.CurrentTitle(); }
  [[nodiscard]] std::string RandomTitle() const override { return list_.RandomTitle(); }

 private:
  const TitleList& list_;
};

}  // namespace orvanta
