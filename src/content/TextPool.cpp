#include "content/TextPool.h"

#include <algorithm>

#include "platform/Random.h"
#include "platform/TextUtil.h"

namespace orvanta {

void TextPool::SetText(std::string text) {
  MutexLock lock(mutex_);
  if (text == text_) return;
  text_ = std::move(text);
  ++version_;
  pieces_.reset();
}

void TextPool::CopyFrom(const TextPool& other) {
  if (&other == this) return;
  std::string text = other.Text();
  // Shared, not split again: the pieces are immutable once made.
  std::shared_ptr<const Pieces> pieces = other.Snapshot();
  const int last = other.LastPick();
  {
    MutexLock lock(mutex_);
    text_ = std::move(text);
    ++version_;
    pieces_ = std::move(pieces);
  }
  lastPick_.store(last, std::memory_order_relaxed);
}

std::string TextPool::Text() const {
  MutexLock lock(mutex_);
  return text_;
}

uint64_t TextPool::Version() const {
  MutexLock lock(mutex_);
  return version_;
}

size_t TextPool::PieceCount() const {
  return Snapshot()->views.size();
}

std::shared_ptr<const TextPool::Pieces> TextPool::Snapshot() const {
  MutexLock lock(mutex_);
  if (!pieces_) {
    // Sentences lose their line breaks when drawn; removing them once here keeps draws cheap.
    // Removing "\r\n" after splitting at "。" equals removing it per piece, since the separator
    // holds no line break.
    auto p = std::make_shared<Pieces>();
    if (kind_ == Kind::kSentences) {
      std::vector<std::string_view> raw = SplitTextViews(text_, "。");
      size_t total = 0;
      for (auto v : raw) total += v.size();
      p->text.reserve(total);
      std::vector<std::pair<size_t, size_t>> spans;
      spans.reserve(raw.size());
      for (auto v : raw) {
        size_t start = p->text.size();
        size_t pos = 0;
        while (true) {
          size_t crlf = v.find("\r\n", pos);
          if (crlf == std::string_view::npos) {
            p->text.append(v.substr(pos));
            break;
          }
          p->text.append(v.substr(pos, crlf - pos));
          pos = crlf + 2;
        }
        spans.emplace_back(start, p->text.size() - start);
      }
      p->views.reserve(spans.size());
      for (auto [start, len] : spans) p->views.emplace_back(p->text.data() + start, len);
    } else {
      p->text = text_;
      p->views = SplitTextViews(p->text, "\r\n\r\n");
    }
    // A piece of nothing but blanks and line breaks (the full-width space included) is no sentence
    // or paragraph: drawing it would put an empty text where the seller expects one.
    std::erase_if(p->views, [](std::string_view piece) { return IsBlankText(piece); });
    pieces_ = std::move(p);
  }
  return pieces_;
}

std::string TextPool::Draw() {
  std::shared_ptr<const Pieces> p = Snapshot();
  int n = static_cast<int>(std::min<size_t>(p->views.size(), 0x7fffffff));
  int r = RandomBetween(1, n);
  if (n == 0) return {};
  if (n > 1) {
    int last = lastPick_.load(std::memory_order_relaxed);
    while (r == last) r = RandomBetween(1, n);
  }
  lastPick_.store(r, std::memory_order_relaxed);
  return std::string(p->views[r - 1]);
}

}  // namespace orvanta
