#include "titles/TextArena.h"

#include <cstring>
#include <new>

namespace orvanta {

std::string_view TextArena::Add(std::string_view text) {
  if (text.empty()) return {};
  bytes_ += text.size();
  // Long texts get a block of their own so they do not waste the rest of a chunk.
  if (text.size() > kChunk / 8) {
    chunks_.push_back(BigBuffer(text.size()));
    if (!chunks_.back().data()) throw std::bad_alloc();
    std::memcpy(chunks_.back().data(), text.data(), text.size());
    return {chunks_.back().data(), text.size()};
  }
  if (text.size() > left_) {
    // Keep the current chunk last so later small texts still fill it up.
    BigBuffer chunk(kChunk);
    if (!chunk.data()) throw std::bad_alloc();
    cursor_ = chunk.data();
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
