// The core of one run, a triple evaluated and its three lines formatted, beside
// a long double rendering of the same steps with the C library's formatting.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "core/evaluate.hpp"
#include "core/fixed.hpp"

namespace {

struct Triple {
  std::int16_t a, b, c;
};

const std::vector<Triple>& triples() {
  static const std::vector<Triple> all = [] {
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<Triple> v(4096);
    for (Triple& t : v) {
      t = {static_cast<std::int16_t>(any(gen)), static_cast<std::int16_t>(any(gen)),
           static_cast<std::int16_t>(any(gen))};
    }
    return v;
  }();
  return all;
}

void Core(benchmark::State& state) {
  const auto& all = triples();
  std::size_t i = 0;
  char text[3 * abceval::fixed_max];
  for (auto _ : state) {
    const Triple& t = all[i++ % all.size()];
    const abceval::Results r = abceval::evaluate(t.a, t.b, t.c);
    std::size_t n = abceval::fixed(r.t1, text);
    n += abceval::fixed(r.t2, text + n);
    n += abceval::fixed(r.t, text + n);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(Core);

// The steps as a direct program would write them: squares by pow, the sum in
// long double, rounded to double, the root in long double, each line by %f.
void LongDouble(benchmark::State& state) {
  const auto& all = triples();
  std::size_t i = 0;
  char text[128];
  for (auto _ : state) {
    const Triple& t = all[i++ % all.size()];
    const auto t1i = static_cast<std::int16_t>((t.b + t.c) * t.a + (t.c + t.a) * t.b + (t.b + t.a) * t.c);
    const long double a2 = std::pow(static_cast<long double>(t.a), 2.0L);
    const long double b2 = std::pow(static_cast<long double>(t.b), 2.0L);
    const long double c2 = std::pow(static_cast<long double>(t.c), 2.0L);
    const long double s = a2 * b2 + c2 + b2 * c2 + a2 + c2 * a2 + b2;
    const auto t1 = static_cast<float>(t1i);
    const auto t2 = static_cast<float>(std::sqrt(static_cast<long double>(static_cast<double>(s))));
    const float d = t1 - t2;
    const int n = std::snprintf(text, sizeof text, "%f\n%f\n%f\n", static_cast<double>(t1), static_cast<double>(t2),
                                static_cast<double>(d));
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(LongDouble);

}  // namespace

BENCHMARK_MAIN();
