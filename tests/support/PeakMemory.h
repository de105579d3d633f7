// Runs a piece of work in a forked child process and reports its peak resident memory, so a test
// can bound what a large input costs without the test process's own memory in the figure. For
// the benchmarks, which measure in their own process: its peak so far, and a reset of it.
//
// Use it before the test starts threads of its own (fork copies only the calling thread). In
// sanitizer builds the work runs in the calling process and no figure is reported.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "support/ProcStatus.h"

namespace orvanta::testing {

// AddressSanitizer's shadow memory and quarantine inflate every figure: memory bounds are checked
// in the ordinary build only (the sanitizer build still runs the work and its other checks).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryFiguresMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryFiguresMeaningful = false;
#else
inline constexpr bool kMemoryFiguresMeaningful = true;
#endif
#else
inline constexpr bool kMemoryFiguresMeaningful = true;
#endif

struct ChildRun {
  bool passed = false;     // the work returned true and the child exited normally
  long peakMegabytes = 0;  // the child's peak resident set
};

inline ChildRun RunInChild(const std::function<bool()>& work) {
  ChildRun run;
  // Under the sanitizers the figure means nothing, and a forked child can deadlock on a runtime
  // lock that another thread of the test (a loopback server, say) held at the fork: run the work
  // in this process instead.
  if constexpr (!kMemoryFiguresMeaningful) {
    run.passed = work();
    return run;
  }
  pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peakMegabytes = usage.ru_maxrss / 1024;  // Linux reports kilobytes
  return run;
}

// This process's peak resident set so far (VmHWM), in kilobytes; -1 when it cannot be read.
inline long ProcessPeakKb() {
  const std::optional<std::string> peak = ProcStatusField("self", "VmHWM");
  return peak ? std::stol(*peak) : -1;
}

// Starts the peak over from the memory in use now (Linux clear_refs).
inline void ResetProcessPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace orvanta::testing
