// The list's column sort: one key per row and a stable O(n log n) sort,
// against the straightforward neighbour-exchange sort that compares (and,
// for dates, parses) n(n-1)/2 pairs.
#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "views/SortEngine.h"

namespace {

// A call log as the list shows it: names, ten-digit numbers, call times.
std::vector<SortRow> MakeRows(std::size_t n) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<long long> number(2000000000LL, 9999999999LL);
    std::uniform_int_distribution<long long> when(1199145600LL, 1230767999LL);  // 2008
    std::vector<SortRow> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string name(1, static_cast<char>(letter(rng) - 32));
        for (int k = 0; k < 7; ++k) name += static_cast<char>(letter(rng));
        std::time_t t = when(rng);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "%a %b %d %Y (%I:%M:%S %p)", &tm);
        rows[i].texts = {i % 10 == 0 ? "(none)" : name, std::to_string(number(rng)), buf};
        rows[i].data = i;
    }
    return rows;
}

SortType TypeOf(int column) {
    return column == 0 ? sortText : (column == 1 ? sortNumber : sortDateTime);
}

void BM_KeyedSort(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    const auto rows = MakeRows(static_cast<std::size_t>(state.range(1)));
    std::vector<std::string_view> texts;
    for (const auto& r : rows) texts.push_back(r.Text(column));
    for (auto _ : state) {
        auto order = SortedOrder(texts, TypeOf(column), true);
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_NeighbourExchangeSort(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    const std::size_t n = static_cast<std::size_t>(state.range(1));
    const auto rows = MakeRows(n);
    std::uint64_t comparisons = 0;
    for (auto _ : state) {
        auto copy = rows;
        comparisons = NeighbourExchangeSortRows(copy, column, TypeOf(column), true);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
    state.counters["comparisons"] = static_cast<double>(comparisons);
    // Seconds per comparison, and what 100,000 rows would cost at that rate
    // (n(n-1)/2 = 4,999,950,000 comparisons); running it would take hours.
    const double total = static_cast<double>(comparisons) * static_cast<double>(state.iterations());
    state.counters["s_per_comparison"] =
        benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["est_s_100000_rows"] = benchmark::Counter(
        total / 4999950000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Argument pairs: (column, rows). Column 0 text, 1 number, 2 date.
BENCHMARK(BM_KeyedSort)->ArgsProduct({{0, 1, 2}, {1000}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyedSort)->Args({2, 100000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NeighbourExchangeSort)
    ->ArgsProduct({{0, 1, 2}, {1000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
