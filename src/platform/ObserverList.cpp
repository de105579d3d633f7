#include "platform/ObserverList.h"

#include <algorithm>

namespace orvanta {
namespace observer_detail {

std::uint64_t Core::Add(std::shared_ptr<Slot> slot) {
  MutexLock lock(mutex_);
  slot->id = nextId_++;
  auto next = std::make_shared<Slots>(*slots_);
  next->push_back(std::move(slot));
  slots_ = std::move(next);
  return nextId_ - 1;
}

void Core::Remove(std::uint64_t id) {
  std::shared_ptr<Slot> slot;
  {
    MutexLock lock(mutex_);
    auto it = std::find_if(slots_->begin(), slots_->end(),
                           [id](const std::shared_ptr<Slot>& s) { return s->id == id; });
    if (it == slots_->end()) return;
    slot = *it;
    auto next = std::make_shared<Slots>(*slots_);
    next->erase(next->begin() + (it - slots_->begin()));
    slots_ = std::move(next);
    slot->removed = true;
    // Deliveries are serialised, so a call of this slot that is under way runs on the delivering
    // thread. On that thread it is further up our own stack and cannot be waited for.
    if (deliveringThread_ != std::this_thread::get_id())
      lock.Wait(returned_, [&] { return slot->running == 0; });
    if (slot->running > 0) {
      slot->releaseOnLeave = true;
      return;
    }
  }
  // Outside the lock: the callback's captures may do anything when destroyed.
  slot->Release();
}

void Core::BeginDelivery() {
  delivery_.lock();
  MutexLock lock(mutex_);
  if (deliveryDepth_++ == 0) deliveringThread_ = std::this_thread::get_id();
}

void Core::EndDelivery() {
  {
    MutexLock lock(mutex_);
    if (--deliveryDepth_ == 0) deliveringThread_ = std::thread::id();
  }
  delivery_.unlock();
}

std::shared_ptr<const Core::Slots> Core::Snapshot() const {
  MutexLock lock(mutex_);
  return slots_;
}

bool Core::Enter(Slot& slot) {
  MutexLock lock(mutex_);
  if (slot.removed) return false;
  ++slot.running;
  return true;
}

void Core::Leave(Slot& slot) {
  bool release;
  {
    MutexLock lock(mutex_);
    release = --slot.running == 0 && slot.releaseOnLeave;
  }
  returned_.notify_all();
  if (release) slot.Release();
}

}  // namespace observer_detail

ObserverHandle::ObserverHandle(ObserverHandle&& other) noexcept
    : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}

ObserverHandle& ObserverHandle::operator=(ObserverHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    core_ = std::move(other.core_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

ObserverHandle::~ObserverHandle() {
  Reset();
}

void ObserverHandle::Reset() {
  if (std::shared_ptr<observer_detail::Core> core = core_.lock()) core->Remove(id_);
  core_.reset();
  id_ = 0;
}

}  // namespace orvanta
