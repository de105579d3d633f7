// Random draws for the whole program.
//
// One process-wide generator serves every draw ("a uniform whole number with both bounds
// included, the bounds taken in either order; a negative bound counts as 0"). Tests replace it
// with a seeded generator through ScopedRandomSeed so that outcomes can be checked exactly.
//
// An offer's composition (the description, its random texts, the pictures) draws from a
// generator of its own instead, seeded from a second stream of composition seeds: the GUI
// thread's draws in between (the interval, the priming of the offer form) then do not decide
// which choices an offer gets, so a preview and the run's publication given the same seed make
// the same choices.
//
// Thread-safe: draws are serialised by a mutex inside; a ThreadRandomScope is its thread's own.
#pragma once

#include <cstdint>

namespace orvanta {

// Uniform integer in [min(a,b), max(a,b)], with negative bounds clamped to 0.
[[nodiscard]] int RandomBetween(int a, int b);

// Reseeds the process-wide generator (the platform reseeded from the clock before most draws;
// here the generator is seeded once from the OS at start, which is at least as random).
void SeedRandom(uint64_t seed);

// The seed of the next composition, from the stream of composition seeds (seeded once from the
// OS at start).
[[nodiscard]] uint64_t NextCompositionSeed();
// Reseeds the stream of composition seeds (tests: previews and runs seeded alike).
void SeedCompositions(uint64_t seed);

// While it lives, RandomBetween on the constructing thread draws from a generator of its own
// seeded with `seed`; other threads keep the process-wide one. Scopes do not nest.
class ThreadRandomScope {
 public:
  explicit ThreadRandomScope(uint64_t seed);
  ~ThreadRandomScope();
  ThreadRandomScope(const ThreadRandomScope&) = delete;
  ThreadRandomScope& operator=(const ThreadRandomScope&) = delete;
};

// For tests: seeds the generator deterministically for the scope's lifetime, then reseeds it
// from the OS.
class ScopedRandomSeed {
 public:
  explicit ScopedRandomSeed(uint64_t seed) { SeedRandom(seed); }
  ~ScopedRandomSeed();
  ScopedRandomSeed(const ScopedRandomSeed&) = delete;
  ScopedRandomSeed& operator=(const ScopedRandomSeed&) = delete;
};

}  // namespace orvanta
