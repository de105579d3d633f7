// Append-only text storage in fixed-size chunks. Texts added once never move, so the views it
// hands out stay valid until Clear() or destruction; growth never copies what is already stored
// (no doubling reallocations, which matters at a million titles).
//
// Thread-safety: none; the owner guards it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "titles/BigBuffer.h"

namespace orvanta {

class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;

  // Copies `text` in and returns a view of the stored copy (valid until Clear()).
  std::string_view Add(std::string_view text);
  // Bytes of text stored (not counting chunk slack).
  [[nodiscard]] size_t Bytes() const { return bytes_; }
  void Clear();

 private:
  // Big enough to hold whole huge pages (see BigBuffer); untouched parts cost no memory.
  static constexpr size_t kChunk = size_t{8} << 20;
  std::vector<BigBuffer> chunks_;
  char* cursor_ = nullptr;
  size_t left_ = 0;
  size_t bytes_ = 0;
};

}  // namespace orvanta
