// Large blocks of memory taken straight from the operating system. On Linux they are mapped
// anonymously and marked for transparent huge pages, so filling a million titles costs a few
// dozen page faults instead of tens of thousands; elsewhere they are plain heap blocks. The
// contents start undefined (in practice zero) and the block never moves.
//
// Thread-safety: none; the owner guards it.
#pragma once

#include <cstddef>

namespace orvanta {

class BigBuffer {
 public:
  BigBuffer() = default;
  // Empty (data() == nullptr) when the memory could not be had.
  explicit BigBuffer(size_t size);
  ~BigBuffer();
  BigBuffer(BigBuffer&& other) noexcept;
  BigBuffer& operator=(BigBuffer&& other) noexcept;
  BigBuffer(const BigBuffer&) = delete;
  BigBuffer& operator=(const BigBuffer&) = delete;

  [[nodiscard]] char* data() const { return data_; }
  [[nodiscard]] size_t size() const { return size_; }

 private:
  void Release();
  char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace orvanta
