// Random draws for the whole program.
//
// One process-wide generator serves every draw ("a uniform whole number with both bounds
// included, the bounds taken in either order; a negative bound counts as 0"). Tests replace it
// with a seeded generator through ScopedRandomSeed so that outcomes can be checked exactly.
// Thread-safe: draws are serialised by a mutex inside.
#pragma once

#include <cstdint>

namespace orvanta {

// Uniform integer in [min(a,b), max(a,b)], with negative bounds clamped to 0.
[[nodiscard]] int RandomBetween(int a, int b);

// Reseeds the process-wide generator (the platform reseeded from the clock before most draws;
// here the generator is seeded once from the OS at start, which is at least as random).
void SeedRandom(uint64_t seed);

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
