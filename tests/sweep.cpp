// Sweeps of the arithmetic and the text against checks that share no code
// path with the program:
//
// - every root with c = 0: the radicand depends only on |a|, |b| and |c| and
//   is symmetric in them, so 0 <= |a| <= |b| <= 32768 covers every pair;
// - sampled triples, from a fixed seed and from a fresh one each run: t1
//   against the closed form, t2 against the bracketing of the root of D
//   (the radicand by another formula, rounded to double by the processor),
//   t against the exact difference, and each text against the C++
//   library's std::to_chars at six decimals, which the standard defines as
//   %.6f in the C locale (and which the unit tests hold to the C library's).
//
// Usage: sweep [samples]   (default 100000000; the environment variable
// ABCEVAL_SWEEP_SAMPLES does the same). Prints what it checked and how long
// it took; exits 1 on the first failures, printed with the triple and both
// values in hexfloat.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/evaluate.hpp"
#include "cores.hpp"
#include "reference.hpp"
#include "text.hpp"

using namespace abceval;

namespace {

std::atomic<long> failures{0};
std::mutex report_lock;

void fail(const char* what, int a, int b, int c, const std::string& got, const std::string& want) {
  if (failures.fetch_add(1) >= 20) return;
  std::lock_guard<std::mutex> hold(report_lock);
  std::printf("FAIL %s for %d %d %d: got %s, want %s\n", what, a, b, c, got.c_str(), want.c_str());
}

void check_root(int a, int b, int c, float t2) {
  const std::uint64_t d = reference::rounded_radicand(a, b, c);
  if (!reference::is_rounded_root(d, t2)) {
    char want[64];
    std::snprintf(want, sizeof want, "the rounded root of %" PRIu64, d);
    fail("t2", a, b, c, reference::hex(t2), want);
  }
}

// Pairs (x, y), 0 <= x <= y <= 32768, as a = -x, b = -y, c = 0; thread k of
// n takes the rows y = k, k + n, ...
long sweep_roots(int k, int n) {
  long count = 0;
  for (int y = k; y <= 32768; y += n) {
    const auto b = static_cast<std::int16_t>(-y);
    for (int x = 0; x <= y; ++x) {
      const auto a = static_cast<std::int16_t>(-x);
      check_root(a, b, 0, reference::as_float(rounded_root(round_to_double(radicand(a, b, 0)))));
    }
    count += y + 1;
  }
  return count;
}

void check_text(const char* what, int a, int b, int c, float v) {
  const std::string got = fixed_text(v);
  const std::string want = library_text(v);
  if (got != want) fail(what, a, b, c, got + " of " + reference::hex(v), want);
}

void check_triple(int a, int b, int c) {
  const Results r = evaluate(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), static_cast<std::int16_t>(c));
  const float t1 = reference::as_float(r.t1);
  const float t2 = reference::as_float(r.t2);
  const float t = reference::as_float(r.t);
  // Up to 6 * 2^30: wider than a 32-bit long.
  const std::int64_t pair_sum =
      2 * (static_cast<std::int64_t>(a) * b + static_cast<std::int64_t>(b) * c + static_cast<std::int64_t>(c) * a);
  const std::int64_t low = ((pair_sum % 65536) + 65536) % 65536;
  const auto want_t1 = static_cast<float>(low >= 32768 ? low - 65536 : low);
  if (reference::bits(t1) != reference::bits(want_t1)) fail("t1", a, b, c, reference::hex(t1), reference::hex(want_t1));
  check_root(a, b, c, t2);
  const float want_t = reference::rounded_difference(t1, t2);
  if (reference::bits(t) != reference::bits(want_t)) fail("t", a, b, c, reference::hex(t), reference::hex(want_t));
  check_text("t1 text", a, b, c, t1);
  check_text("t2 text", a, b, c, t2);
  check_text("t text", a, b, c, t);
}

// Every int16 value is as likely as any other; the edges and small values
// get extra weight, since the wraps and ties live there.
int sample(std::mt19937_64& gen) {
  const std::uint64_t r = gen();
  switch (r & 7) {
    case 0:
      return static_cast<int>((r >> 8) % 257) - 128;
    case 1:
      return (r & 8) != 0 ? 32767 - static_cast<int>((r >> 8) % 64) : -32768 + static_cast<int>((r >> 8) % 64);
    default:
      return static_cast<int>((r >> 8) % 65536) - 32768;
  }
}

long sweep_samples(std::uint64_t seed, long samples, int k, int n) {
  std::mt19937_64 gen(seed + std::uint64_t{0x9E37'79B9'7F4A'7C15} * static_cast<std::uint64_t>(k + 1));
  long count = 0;
  for (long i = k; i < samples; i += n, ++count) {
    const int a = sample(gen), b = sample(gen), c = sample(gen);
    check_triple(a, b, c);
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  long samples = 100'000'000;
  if (const char* env = std::getenv("ABCEVAL_SWEEP_SAMPLES")) samples = std::atol(env);
  if (argc > 1) samples = std::atol(argv[1]);
  const std::uint64_t fixed_seed = 20261222;
  const std::uint64_t fresh_seed = std::random_device{}() | std::uint64_t{std::random_device{}()} << 32;
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::printf("threads: %d\n", cores());

  const long long roots = on_all_cores([](int k, int n) { return sweep_roots(k, n); });
  std::printf("roots with c = 0, every pair of magnitudes: %lld checked (%.1f s)\n", roots, seconds());

  for (const std::uint64_t seed : {fixed_seed, fresh_seed}) {
    const long long n = on_all_cores([&](int k, int threads) { return sweep_samples(seed, samples / 2, k, threads); });
    std::printf("sampled triples, seed %" PRIu64 ": %lld checked, t1 t2 t and their texts (%.1f s)\n", seed, n,
                seconds());
  }

  const long failed = failures.load();
  std::printf("%ld failures; %.1f s in all\n", failed, seconds());
  return failed == 0 ? 0 : 1;
}
