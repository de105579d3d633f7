// ObserverList: how a core model tells whoever listens that it changed. Every model that reports
// changes owns one; the ui layer subscribes and turns each call into a queued Qt call.
//
// Contract:
// - Add returns an ObserverHandle. The observer stays subscribed while that handle exists;
//   destroying or resetting the handle removes it. A handle may outlive its list: then it does
//   nothing.
// - Notify calls the observers in the order they were added, on the calling thread. It copies
//   the list under the lock and calls outside it, so an observer may add and remove observers
//   (itself too) and may call the model (the model calls Notify after releasing its own lock).
// - One notification at a time: notifications from different threads are delivered one after
//   the other, so an observer never runs concurrently with itself or another observer of the
//   same list. A notification started from inside an observer (it changed the model) runs in
//   place, on that thread, before the outer one goes on.
// - Removal waits until a running call of that observer has returned, so its owner may be
//   destroyed right after. Only a removal from inside that call itself (the same thread, at any
//   depth) returns at once: the call ends normally and nothing is left to wait for.
// - Once removal has begun the observer is not called again, even when it was still due in a
//   notification under way. An observer added during a notification first hears the next one.
// - The callback is destroyed when its last call has returned, never while it runs.
// - Because removal waits, an observer must not block on a thread that may remove an observer of
//   the same list or notify it; it posts its work instead.
//
// Thread-safety: every member of ObserverList and ObserverHandle may be called from any thread.
// Destroying a list while another thread notifies it is the owner's error, as for any object.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

namespace observer_detail {

struct Slot {
  virtual ~Slot() = default;
  // Lets go of the callback. REQUIRES: removed and no call running.
  virtual void Release() = 0;

  std::uint64_t id = 0;
  // Guarded by the owning Core's mutex_, which an annotation here cannot name: only Core touches
  // them, and only under that lock.
  int running = 0;  // calls under way
  bool removed = false;
  // Removed from inside its own call: the last Leave lets go of the callback, not Remove.
  bool releaseOnLeave = false;
};

// The part shared by a list and its handles; it lives as long as either holds it.
class Core {
 public:
  using Slots = std::vector<std::shared_ptr<Slot>>;

  std::uint64_t Add(std::shared_ptr<Slot> slot);
  void Remove(std::uint64_t id);

  // Holds delivery for one notification (recursively on the same thread).
  void BeginDelivery();
  void EndDelivery();
  [[nodiscard]] std::shared_ptr<const Slots> Snapshot() const;
  // False when the slot was removed: it must not be called.
  [[nodiscard]] bool Enter(Slot& slot);
  // Ends a call that Enter began, and lets go of the callback when it was removed meanwhile.
  void Leave(Slot& slot);

 private:
  mutable Mutex mutex_;
  std::condition_variable returned_;  // a call ended
  // Copy on write: a notification takes the current vector with one reference count.
  std::shared_ptr<const Slots> slots_ GUARDED_BY(mutex_) = std::make_shared<Slots>();
  std::uint64_t nextId_ GUARDED_BY(mutex_) = 1;
  std::thread::id deliveringThread_ GUARDED_BY(mutex_);
  int deliveryDepth_ GUARDED_BY(mutex_) = 0;
  // Held for a whole notification; recursive so that a nested one runs in place.
  std::recursive_mutex delivery_;
};

}  // namespace observer_detail

// A subscription: removes its observer when destroyed or reset. Move-only.
class ObserverHandle {
 public:
  ObserverHandle() = default;
  ObserverHandle(ObserverHandle&& other) noexcept;
  ObserverHandle& operator=(ObserverHandle&& other) noexcept;
  ObserverHandle(const ObserverHandle&) = delete;
  ObserverHandle& operator=(const ObserverHandle&) = delete;
  ~ObserverHandle();

  // Removes the observer now (see the removal rules above); afterwards the handle is empty.
  void Reset();

 private:
  template <typename...>
  friend class ObserverList;
  ObserverHandle(std::weak_ptr<observer_detail::Core> core, std::uint64_t id)
      : core_(std::move(core)), id_(id) {}

  std::weak_ptr<observer_detail::Core> core_;
  std::uint64_t id_ = 0;
};

// Observers called as `void(const Args&...)`; ObserverList<> for a plain "something changed".
template <typename... Args>
class ObserverList {
 public:
  using Callback = std::function<void(const Args&...)>;

  ObserverList() = default;
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;

  [[nodiscard]] ObserverHandle Add(Callback callback) {
    auto slot = std::make_shared<Entry>();
    slot->callback = std::move(callback);
    std::uint64_t id = core_->Add(std::move(slot));
    return ObserverHandle(core_, id);
  }

  void Notify(const Args&... args) {
    Delivery delivery(*core_);
    // Not named `slots`: Qt defines that word away in every file that includes this one.
    const std::shared_ptr<const observer_detail::Core::Slots> current = core_->Snapshot();
    for (const std::shared_ptr<observer_detail::Slot>& slot : *current) {
      if (!core_->Enter(*slot)) continue;
      Call call(*core_, *slot);
      static_cast<Entry&>(*slot).callback(args...);
    }
  }

 private:
  struct Entry final : observer_detail::Slot {
    void Release() override { callback = nullptr; }
    Callback callback;
  };
  // Scope guards, so an observer that throws leaves the list usable.
  struct Delivery {
    explicit Delivery(observer_detail::Core& core) : core(core) { core.BeginDelivery(); }
    ~Delivery() { core.EndDelivery(); }
    observer_detail::Core& core;
  };
  struct Call {
    Call(observer_detail::Core& core, observer_detail::Slot& slot) : core(core), slot(slot) {}
    ~Call() { core.Leave(slot); }
    observer_detail::Core& core;
    observer_detail::Slot& slot;
  };

  std::shared_ptr<observer_detail::Core> core_ = std::make_shared<observer_detail::Core>();
};

}  // namespace orvanta
