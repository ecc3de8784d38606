// The production generator next to the plain reference, for every size and N the
// levels use. Both continue one seeded sequence across iterations, so a run sees
// many different puzzles; `attempts` is attempts per second, the figure that does
// not depend on how lucky the sampled puzzles were.

#include "generator.h"
#include "generator_reference.h"
#include "random.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace tallimo;

namespace {

constexpr std::uint64_t kSeed = 20240611;

template <std::uint64_t (*Fill)(TPuzzle &, int, int, TRandom &)>
void RunGenerator(benchmark::State &state)
{
    const int size = static_cast<int>(state.range(0));
    const int numbers = static_cast<int>(state.range(1));
    TRandom random(kSeed);
    TPuzzle puzzle{};
    std::uint64_t attempts = 0;
    for (auto _ : state) {
        attempts += Fill(puzzle, numbers, size, random);
        ComputeSums(puzzle, size);
        benchmark::DoNotOptimize(puzzle);
    }
    state.counters["attempts"] =
        benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
    state.counters["attempts_per_puzzle"] =
        benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kAvgIterations);
}

std::uint64_t Production(TPuzzle &aPuzzle, int numbers, int size, TRandom &random)
{
    return FillPuzzle(aPuzzle, numbers, size, random);
}

std::uint64_t Reference(TPuzzle &aPuzzle, int numbers, int size, TRandom &random)
{
    return FillPuzzleReference(aPuzzle, numbers, size, random);
}

void BM_GeneratePuzzle(benchmark::State &state)
{
    RunGenerator<Production>(state);
}
void BM_GeneratePuzzleReference(benchmark::State &state)
{
    RunGenerator<Reference>(state);
}

// A puzzle of 6 x 6, N = 4 takes millions of attempts and its count is geometric,
// so those runs get more time for a time per puzzle worth reading.
void Sizes(benchmark::internal::Benchmark *bench)
{
    for (const auto &[size, numbers] :
         {std::pair{4, 2}, {4, 3}, {5, 2}, {5, 3}, {5, 4}, {6, 2}, {6, 3}})
        bench->Args({size, numbers});
    bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_GeneratePuzzle)->Apply(Sizes);
BENCHMARK(BM_GeneratePuzzle)->Args({6, 4})->Unit(benchmark::kMillisecond)->MinTime(20);
BENCHMARK(BM_GeneratePuzzleReference)->Apply(Sizes);
BENCHMARK(BM_GeneratePuzzleReference)->Args({6, 4})->Unit(benchmark::kMillisecond)->MinTime(5);

// Timing a wrong generator is worthless: the two must agree puzzle for puzzle and
// draw for draw before anything is measured.
bool AgreesWithReference()
{
    for (const auto &[size, numbers] : {std::pair{4, 2}, {4, 3}, {5, 2}, {5, 3}, {6, 2}}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            TRandom fast(seed), plain(seed);
            TPuzzle a{}, b{};
            const std::uint64_t fastAttempts = FillPuzzle(a, numbers, size, fast);
            const std::uint64_t plainAttempts = FillPuzzleReference(b, numbers, size, plain);
            if (a != b || fastAttempts != plainAttempts || fast.State() != plain.State()) {
                std::fprintf(stderr, "generators disagree for %d/%d, seed %llu\n", size, numbers,
                             static_cast<unsigned long long>(seed));
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!AgreesWithReference())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
