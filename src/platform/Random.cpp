#include "platform/Random.h"

#include <algorithm>
#include <memory>
#include <random>

#include "platform/ThreadAnnotations.h"

namespace orvanta {
namespace {

struct Generator {
  Mutex mutex;
  std::mt19937_64 engine GUARDED_BY(mutex){std::random_device{}()};
};

Generator& TheGenerator() {
  static Generator g;
  return g;
}

Generator& CompositionSeeds() {
  static Generator g;
  return g;
}

// The generator of a ThreadRandomScope on this thread; null outside one.
thread_local std::unique_ptr<std::mt19937_64> threadEngine;

}  // namespace

int RandomBetween(int a, int b) {
  a = std::max(a, 0);
  b = std::max(b, 0);
  if (a > b) std::swap(a, b);
  if (a == b) return a;
  if (threadEngine) return std::uniform_int_distribution<int>(a, b)(*threadEngine);
  Generator& g = TheGenerator();
  MutexLock lock(g.mutex);
  return std::uniform_int_distribution<int>(a, b)(g.engine);
}

void SeedRandom(uint64_t seed) {
  Generator& g = TheGenerator();
  MutexLock lock(g.mutex);
  g.engine.seed(seed);
}

uint64_t NextCompositionSeed() {
  Generator& g = CompositionSeeds();
  MutexLock lock(g.mutex);
  return g.engine();
}

void SeedCompositions(uint64_t seed) {
  Generator& g = CompositionSeeds();
  MutexLock lock(g.mutex);
  g.engine.seed(seed);
}

ThreadRandomScope::ThreadRandomScope(uint64_t seed) {
  threadEngine = std::make_unique<std::mt19937_64>(seed);
}

ThreadRandomScope::~ThreadRandomScope() {
  threadEngine.reset();
}

ScopedRandomSeed::~ScopedRandomSeed() {
  SeedRandom(std::random_device{}());
}

}  // namespace orvanta
