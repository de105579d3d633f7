// The worker threads of the offer tools' pages. Each Start runs the work on a thread of its own
// (several may run at once, as the pages allow); finished threads are joined at the next Start,
// and the destructor asks every worker to stop and joins them all, so no worker outlives the page
// whose state it uses.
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

class ToolWorkers {
 public:
  ToolWorkers() = default;
  ToolWorkers(const ToolWorkers&) = delete;
  ToolWorkers& operator=(const ToolWorkers&) = delete;
  ~ToolWorkers() { StopAll(); }

  // Asks every worker to stop and joins them all.
  void StopAll() {
    for (Worker& w : workers_) w.thread.request_stop();
    workers_.clear();  // joins
  }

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
