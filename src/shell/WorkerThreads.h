// The worker threads of a window part (the offer tools' pages, the publishing run). Each Start
// runs the work on a thread of its own (several may run at once); finished threads are joined at
// the next Start, and the destructor asks every worker to stop and joins them all, so no worker
// outlives the object whose state it uses.
//
// Thread-safety: Start and the destructor on the GUI thread only.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>

namespace orvanta::ui {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { StopAll(); }

  // Asks every worker to stop and joins them all.
  void StopAll() {
    for (Worker& w : workers_) w.thread.request_stop();
    workers_.clear();  // joins
  }

  // Throws std::system_error when no thread can be started (nothing is kept then).
  void Start(std::function<void(std::stop_token)> work) {
    workers_.remove_if([](const Worker& w) { return w.done->load(); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(
        Worker{done, std::jthread([work = std::move(work), done](std::stop_token st) {
                 work(st);
                 done->store(true);
               })});
  }

 private:
  struct Worker {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::list<Worker> workers_;
};

}  // namespace orvanta::ui
