// Work spread over every core the process may run on, for the sweeps.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// The cores this process may run on, which can be fewer than the machine has.
inline int cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// work(k, n) on n threads, k = 0..n-1, each taking its share; the sum of what
// they return.
template <typename Work>
long long on_all_cores(Work work) {
  const int n = cores();
  std::vector<long long> counts(static_cast<std::size_t>(n));
  std::vector<std::thread> threads;
  for (int k = 0; k != n; ++k) threads.emplace_back([&, k] { counts[static_cast<std::size_t>(k)] = work(k, n); });
  for (auto& t : threads) t.join();
  long long total = 0;
  for (const long long c : counts) total += c;
  return total;
}
