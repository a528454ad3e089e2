// Time text: formatting a stamp against the baseline of formatting its
// numbers with snprintf alone.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "common/time_text.h"

static void BM_FormatUtc(benchmark::State& state) {
  long long micros = 1700000000123456LL;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::format_utc(qv::UtcMicros{std::chrono::microseconds{micros++}}));
  }
}
BENCHMARK(BM_FormatUtc);

static void BM_BaselineSnprintf(benchmark::State& state) {
  char buf[64];
  long long micros = 1700000000123456LL;
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%lld", micros++);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_BaselineSnprintf);

BENCHMARK_MAIN();
