#include "platform/Random.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace orvanta {
namespace {

struct Generator {
  std::mutex mutex;
  std::mt19937_64 engine{std::random_device{}()};
};

Generator& TheGenerator() {
  static Generator g;
  return g;
}

}  // namespace

int RandomBetween(int a, int b) {
  a = std::max(a, 0);
  b = std::max(b, 0);
  if (a > b) std::swap(a, b);
  if (a == b) return a;
  Generator& g = TheGenerator();
  std::lock_guard lock(g.mutex);
  return std::uniform_int_distribution<int>(a, b)(g.engine);
}

void SeedRandom(uint64_t seed) {
  Generator& g = TheGenerator();
  std::lock_guard lock(g.mutex);
  g.engine.seed(seed);
}

ScopedRandomSeed::~ScopedRandomSeed() {
  SeedRandom(std::random_device{}());
}

}  // namespace orvanta
