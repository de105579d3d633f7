/*
 * Takes a block from mmap on Linux, and from the heap elsewhere or when the mapping fails. mapped_
 * records which it was, since Release must give the block back the same way, and a null data_
 * means nothing is owned. Moves hand over all three fields together, so the source's destructor
 * frees nothing.
 */
#include "titles/BigBuffer.h"

#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvanta {

BigBuffer::BigBuffer(size_t size) : size_(size) {
  if (size == 0) return;
#if defined(__linux__)
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p != MAP_FAILED) {
    ::madvise(p, size, MADV_HUGEPAGE);  // advice only: ignored where huge pages are off
    data_ = static_cast<char*>(p);
    mapped_ = true;
    return;
  }
#endif
  // nothrow turns a failed allocation into a null data() with size() 0 instead of an exception.
  data_ = new (std::nothrow) char[size];
  if (!data_) size_ = 0;
}

BigBuffer::~BigBuffer() {
  Release();
}

BigBuffer::BigBuffer(BigBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

BigBuffer& BigBuffer::operator=(BigBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void BigBuffer::Release() {
  if (!data_) return;
#if defined(__linux__)
  if (mapped_) {
    ::munmap(data_, size_);
    data_ = nullptr;
    return;
  }
#endif
  delete[] data_;
  data_ = nullptr;
}

}  // namespace orvanta
