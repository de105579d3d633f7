#include "titles/TextArena.h"

#include <cstring>

namespace orvanta {

std::string_view TextArena::Add(std::string_view text) {
  if (text.empty()) return {};
  bytes_ += text.size();
  // Long texts get a block of their own so they do not waste the rest of a chunk.
  if (text.size() > kChunk / 8) {
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    std::memcpy(chunks_.back().get(), text.data(), text.size());
    return {chunks_.back().get(), text.size()};
  }
  if (text.size() > left_) {
    // Keep the current chunk last so later small texts still fill it up.
    auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    cursor_ = chunk.get();
    left_ = kChunk;
    chunks_.push_back(std::move(chunk));
  }
  char* at = cursor_;
  std::memcpy(at, text.data(), text.size());
  cursor_ += text.size();
  left_ -= text.size();
  return {at, text.size()};
}

void TextArena::Clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  cursor_ = nullptr;
  left_ = 0;
  bytes_ = 0;
}

}  // namespace orvanta
