// The worker threads of a window part (the offer tools' pages, the publishing run). Each Start
// runs the work on a thread of its own (several may run at once); finished threads are joined at
// the next Start, and the destructor asks every worker to stop and joins them all, so no worker
// outlives the object whose state it uses.
//
// This is the one way work leaves the GUI thread: a worker's end comes back as a completion
// callback through PostToUi (the Start overload with `done`), never by polling a flag.
//
// Thread-safety: Start, Idle, RequestStop, StopAll and the destructor on the GUI thread only.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>

#include "shell/PostToUi.h"

class QObject;

namespace orvanta::ui {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { StopAll(); }

  // Asks every running worker to stop without waiting for it: its end still comes through its
  // completion callback.
  void RequestStop() {
    for (Worker& w : workers_) w.thread.request_stop();
  }

  // Asks every worker to stop and joins them all.
  void StopAll() {
    for (Worker& w : workers_) w.thread.request_stop();
    workers_.clear();  // joins
  }

  // Runs `work` on a worker; once it has returned (a stopped worker too), `done` runs on the GUI
  // thread, bound to `context` (dropped when `context` is destroyed first; `context` must be the
  // owner of this WorkerThreads or outlive it, as the worker posts to it). Throws
  // std::system_error when no thread can be started (then neither runs).
  void Start(std::function<void(std::stop_token)> work, QObject* context,
             std::function<void()> done) {
    Start([work = std::move(work), context, done = std::move(done)](std::stop_token st) mutable {
      work(st);
      PostToUi(context, std::move(done));
    });
  }

  // True when no worker is running.
  [[nodiscard]] bool Idle() const {
    for (const Worker& w : workers_)
      if (!w.done->load()) return false;
    return true;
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
