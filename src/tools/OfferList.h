// The collected-offer list behind `供求信息内容_超级列表框`: one OfferRow per offer, in the order
// collected, each with a key that stays the same for the row's whole life. Workers (collection,
// delete, refresh, ping) address rows by key, so a row removed by one worker never shifts the row
// another worker is writing. An offer ID is listed at most once; `IsOfferListed` is a hash lookup.
//
// Observers hear of every change (see OfferListChange). They are called on the thread that made
// the change, after the lock is released, as platform/ObserverList.h describes; keep them short.
//
// Thread-safety: every member may be called from any thread (one mutex inside).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ObserverList.h"
#include "platform/ThreadAnnotations.h"
#include "tools/OfferListParser.h"

namespace orvanta {

struct OfferRow {
  std::uint64_t key = 0;  // stable; never reused within one list
  bool ticked = false;    // column 0
  std::string id;         // column 1 "ID号"
  std::string title;      // column 2 "标题"
  std::string date;       // column 3 "更新日期"
  // column 4 "信息网址": the offer's own page, the address a search engine is told about; empty
  // when the collected list gave none. (Portal actions build their addresses from the ID.)
  std::string address;
  std::string result;  // column 5 "处理结果"
  // The page of the offer list it was collected from, so a delete or refresh can read that
  // page again to see its effect; 0 when unknown (rows imported from a file).
  int listPage = 0;
};

struct OfferListChange {
  enum Kind { kAppended, kCellsChanged, kRemoved, kCleared } kind;
  // kCellsChanged / kRemoved: the row (kCellsChanged with key 0: every row); kAppended: the first
  // new row.
  std::uint64_t key = 0;
  std::size_t count = 0;  // kAppended: rows added
};

class OfferList {
 public:
  using Observer = std::function<void(const OfferListChange&)>;

  // Appends each offer whose ID is not listed yet (also not earlier in `offers`), with
  // address = its page as given (the caller makes it absolute), unticked and without result.
  // Returns the number appended.
  std::size_t AppendNew(const std::vector<ParsedOffer>& offers, int listPage = 0);

  [[nodiscard]] bool IsOfferListed(std::string_view id) const;
  [[nodiscard]] std::size_t RowCount() const;
  [[nodiscard]] std::vector<std::uint64_t> Keys() const;  // in list order
  [[nodiscard]] std::vector<OfferRow> Rows() const;       // in list order
  [[nodiscard]] std::optional<OfferRow> Row(std::uint64_t key) const;
  [[nodiscard]] std::optional<OfferRow> RowAt(std::size_t index) const;

  // Each returns false when the row is gone.
  bool SetTicked(std::uint64_t key, bool ticked);
  bool SetResult(std::uint64_t key, std::string result);
  bool Remove(std::uint64_t key);

  void TickAll();      // `SelectAllOffers`
  void InvertTicks();  // `InvertOfferSelection`
  void Clear();        // `ClearOfferList`

  // Subscribed while the handle lives; letting it go waits for a running call of the observer.
  [[nodiscard]] ObserverHandle AddObserver(Observer observer);

 private:
  OfferRow* FindLocked(std::uint64_t key) REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::vector<OfferRow> rows_ GUARDED_BY(mutex_);
  std::unordered_map<std::uint64_t, std::size_t> indexOf_ GUARDED_BY(mutex_);
  std::unordered_set<std::string> ids_ GUARDED_BY(mutex_);
  std::uint64_t nextKey_ GUARDED_BY(mutex_) = 1;

  ObserverList<OfferListChange> observers_;
};

}  // namespace orvanta
