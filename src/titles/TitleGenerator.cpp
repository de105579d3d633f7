/*
 * Builds titles by setting words into a pattern and appends those not yet seen to a list.
 * ForEachCombination fills the slower-changing words into templates first, notes where the last
 * placeholder sits, and then makes each title with a single Splice. GenerateTitles loads a
 * TitleSet with the list's rows before it generates, so one Insert tests a title against both old
 * rows and earlier results. What Insert stores in the set's arena is also what the batches point
 * to, so the set must outlive the last flush.
 */
#include "titles/TitleGenerator.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#include "titles/TextArena.h"
#include "titles/TitleImport.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// New titles per append: 40,000 of them go out as 16384, 16384 and 7232.
constexpr size_t kBatch = 16384;

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Does no bounds check: the caller must ensure that at + what.size() is within the text, as the
// loop condition in FindAll does.
bool EqualsIgnoreCaseAt(std::string_view text, size_t at, std::string_view what) {
  for (size_t k = 0; k < what.size(); ++k)
    if (FoldAscii(text[at + k]) != FoldAscii(what[k])) return false;
  return true;
}

// Start offsets of the non-overlapping occurrences of `what`, left to right.
std::vector<size_t> FindAll(std::string_view text, std::string_view what) {
  std::vector<size_t> out;
  // An empty `what` would match everywhere and advance by zero, so the loop would never end.
  if (what.empty() || text.size() < what.size()) return out;
  for (size_t i = 0; i + what.size() <= text.size();) {
    if (EqualsIgnoreCaseAt(text, i, what)) {
      out.push_back(i);
      // Skipping the whole match keeps hits apart: "aa" in "aaa" is found at 0 only.
      i += what.size();
    } else {
      ++i;
    }
  }
  return out;
}

// `text` with the occurrences at `at` (each `len` long) replaced by `word`.
void Splice(std::string_view text, const std::vector<size_t>& at, size_t len, std::string_view word,
            std::string& out) {
  // Clearing first means `text` must not view `out`. The offsets must ascend without overlap; with
  // a 13-byte placeholder at offset 1, copying resumes at 14.
  out.clear();
  size_t pos = 0;
  for (size_t hit : at) {
    out.append(text.substr(pos, hit - pos));
    out.append(word);
    pos = hit + len;
  }
  out.append(text.substr(pos));
}

// A template with the places where one placeholder goes, so each title is one splice.
struct Slotted {
  std::string text;
  std::vector<size_t> at;
};

// The offsets are taken from the moved-in text, so they hold only while that text stays unchanged.
Slotted MakeSlotted(std::string text, std::string_view placeholder) {
  Slotted s{std::move(text), {}};
  s.at = FindAll(s.text, placeholder);
  return s;
}

// Calls fn(title) for every combination, in generation order.
template <typename Fn>
void ForEachCombination(const TitleGeneratorInput& in, Fn&& fn) {
  const std::string_view pattern = in.pattern;
  // A list with no words still runs its loop once, with the empty word.
  const std::vector<std::string> none{std::string()};
  const auto& w1 = in.words1.empty() ? none : in.words1;
  const auto& w2 = in.words2.empty() ? none : in.words2;
  const auto& w3 = in.words3.empty() ? none : in.words3;
  const bool has1 = pattern.find(kWordPlaceholder1) != std::string_view::npos;
  const bool has2 = pattern.find(kWordPlaceholder2) != std::string_view::npos;
  const bool has3 = pattern.find(kWordPlaceholder3) != std::string_view::npos;
  std::string title;
  // The branches go from the highest placeholder down, as it decides which lists are looped over.
  // A pattern with only 【字符3】 still runs through list 2, so two words there yield each title
  // twice; CombineTitles keeps both, GenerateTitles drops the second.
  if (has3) {
    std::vector<std::string> p3;
    p3.reserve(w3.size());
    for (const auto& w : w3) p3.push_back(ReplaceAllIgnoreCase(pattern, kWordPlaceholder3, w));
    std::vector<Slotted> p31(w3.size());
    // Templates are rebuilt only when the word of list 1 changes: with ten words in each list, 100
    // templates serve 1,000 titles.
    for (const auto& a : w1) {
      for (size_t k = 0; k < w3.size(); ++k)
        p31[k] = MakeSlotted(ReplaceAllIgnoreCase(p3[k], kWordPlaceholder1, a), kWordPlaceholder2);
      for (const auto& b : w2) {
        for (const Slotted& s : p31) {
          Splice(s.text, s.at, kWordPlaceholder2.size(), b, title);
          // The view points into a buffer the next Splice overwrites, so fn must copy whatever it
          // keeps.
          fn(std::string_view(title));
        }
      }
    }
  } else if (has2) {
    std::vector<Slotted> q2;
    q2.reserve(w2.size());
    for (const auto& b : w2)
      q2.push_back(
          MakeSlotted(ReplaceAllIgnoreCase(pattern, kWordPlaceholder2, b), kWordPlaceholder1));
    for (const auto& a : w1) {
      for (const Slotted& s : q2) {
        Splice(s.text, s.at, kWordPlaceholder1.size(), a, title);
        fn(std::string_view(title));
      }
    }
  } else if (has1) {
    Slotted s = MakeSlotted(std::string(pattern), kWordPlaceholder1);
    for (const auto& a : w1) {
      Splice(s.text, s.at, kWordPlaceholder1.size(), a, title);
      fn(std::string_view(title));
    }
  }
}

// Exact set of titles: open addressing over views into an arena the set owns.
class TitleSet {
 public:
  explicit TitleSet(size_t expected) {
    // The slot count stays a power of two because probing wraps with a mask. For 1,000 expected
    // titles, 1024 slots allow 716, so it doubles to 2048, which allow 1433.
    size_t n = 1024;
    while (n * 7 / 10 < expected) n *= 2;
    slots_.resize(n);
  }

  // Adds the title and sets `stored` to its copy; false when it was already present.
  bool Insert(std::string_view title, std::string_view* stored) {
    // An empty title has no stored bytes, and a null text marks a free slot, so a flag remembers
    // it instead.
    if (title.empty()) {
      if (hasEmpty_) return false;
      hasEmpty_ = true;
      *stored = {};
      return true;
    }
    // Growing before the table is over 70% full guarantees a free slot, without which the probe
    // below might never end. With 1024 slots the 717th title triggers it.
    if ((count_ + 1) * 10 > slots_.size() * 7) Grow();
    size_t h = std::hash<std::string_view>{}(title);
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.text) {
        std::string_view copy = arena_.Add(title);
        s = Slot{copy.data(), static_cast<uint32_t>(copy.size()), static_cast<uint32_t>(h >> 32)};
        ++count_;
        *stored = copy;
        return true;
      }
      // The low hash bits chose the slot, so the high ones tell neighbours apart cheaply; the byte
      // comparison still has the final say.
      if (s.hashHigh == static_cast<uint32_t>(h >> 32) && s.length == title.size() &&
          std::memcmp(s.text, title.data(), title.size()) == 0)
        return false;
    }
  }

 private:
  struct Slot {
    const char* text = nullptr;
    uint32_t length = 0;
    uint32_t hashHigh = 0;
  };

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (!s.text) continue;
      // A slot keeps only part of its hash, so it is computed again from the text. The entries are
      // known to differ, so the first free slot will do, and the arena's texts stay where they
      // are.
      size_t h = std::hash<std::string_view>{}(std::string_view(s.text, s.length));
      size_t i = h & mask;
      while (slots_[i].text) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  bool hasEmpty_ = false;
  TextArena arena_;
};

}  // namespace

std::vector<std::string> SplitWordList(std::string_view text) {
  std::vector<std::string> out;
  // The lines are views into `text`; copying them lets the words outlive it.
  for (std::string_view line : SplitTitleLines(text)) out.emplace_back(line);
  return out;
}

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view from,
                                 std::string_view to) {
  std::string out;
  // All matches are located before anything is written, which is why inserted text is never
  // searched.
  Splice(text, FindAll(text, from), from.size(), to, out);
  return out;
}

std::vector<std::string> CombineTitles(const TitleGeneratorInput& input) {
  std::vector<std::string> out;
  ForEachCombination(input, [&](std::string_view t) { out.emplace_back(t); });
  return out;
}

size_t GenerateTitles(const TitleGeneratorInput& input, TitleList& list,
                      const std::function<void(size_t)>& progress) {
  // Sized for the existing rows plus the combinations (capped), so it rarely has to grow.
  auto words = [](const std::vector<std::string>& w) { return std::max<size_t>(w.size(), 1); };
  const std::string_view pattern = input.pattern;
  size_t combos = 0;
  if (pattern.find(kWordPlaceholder3) != std::string_view::npos)
    combos = words(input.words1) * words(input.words2) * words(input.words3);
  else if (pattern.find(kWordPlaceholder2) != std::string_view::npos)
    combos = words(input.words1) * words(input.words2);
  else if (pattern.find(kWordPlaceholder1) != std::string_view::npos)
    combos = words(input.words1);
  // Only a starting size: beyond the cap of 2,097,152 the set grows as needed.
  TitleSet seen(std::min<size_t>(list.RowCount() + combos, size_t{1} << 21));
  std::string_view ignored;
  // Existing titles, read in slices so the list's lock is never held for long.
  constexpr size_t kSlice = 65536;
  for (size_t first = 0; first < list.RowCount(); first += kSlice) {
    list.ForEachRow(first, first + kSlice,
                    [&](size_t, long, std::string_view title, std::string_view, std::string_view) {
                      seen.Insert(title, &ignored);
                    });
  }
  std::vector<std::string_view> batch;
  batch.reserve(kBatch);
  size_t added = 0;
  auto flush = [&] {
    if (batch.empty()) return;
    list.AppendTitles(batch);
    added += batch.size();
    batch.clear();
    if (progress) progress(list.RowCount());
  };
  ForEachCombination(input, [&](std::string_view title) {
    std::string_view stored;
    if (!seen.Insert(title, &stored)) return;
    // The batch takes the arena's copy, as `title` itself changes with the next combination.
    batch.push_back(stored);
    if (batch.size() == kBatch) flush();
  });
  // Sends the last, partly filled batch; when nothing is left it neither appends nor reports
  // progress.
  flush();
  return added;
}

}  // namespace orvanta
