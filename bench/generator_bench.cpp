// New's path, the pool searching on every core, next to today's single-thread
// generator and the plain reference, for every size and N the levels use. Each
// continues one seeded sequence across its iterations and all three run the same
// number of them, so they see the same puzzles. Times are wall-clock; `attempts`
// is attempts per wall-clock second, the figure that does not depend on how lucky
// the sampled puzzles were.

#include "generator.h"
#include "generator_reference.h"
#include "lane_walk.h"
#include "random.h"
#include "search_pool.h"
#include "usable_cpus.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tallimo;

namespace {

constexpr std::uint64_t kSeed = 20240611;

// Attempts per wall-clock second, per puzzle, and how many threads searched.
void Count(benchmark::State &state, std::uint64_t attempts, double seconds, unsigned threads)
{
    state.counters["attempts"] = static_cast<double>(attempts) / seconds;
    state.counters["attempts_per_puzzle"] =
        benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kAvgIterations);
    state.counters["threads"] = threads;
}

template <class Fill>
void RunGenerator(benchmark::State &state, int size, int numbers, unsigned threads, Fill fill)
{
    TRandom random(kSeed);
    TPuzzle puzzle{};
    std::uint64_t attempts = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        attempts += fill(puzzle, numbers, size, random);
        ComputeSums(puzzle, size);
        benchmark::DoNotOptimize(puzzle);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    Count(state, attempts, seconds.count(), threads);
}

void BM_GeneratePuzzle(benchmark::State &state, int size, int numbers)
{
    RunGenerator(state, size, numbers, 1, [](TPuzzle &aPuzzle, int n, int s, TRandom &random) {
        return FillPuzzle(aPuzzle, n, s, random);
    });
}

void BM_GeneratePuzzleReference(benchmark::State &state, int size, int numbers)
{
    RunGenerator(state, size, numbers, 1, [](TPuzzle &aPuzzle, int n, int s, TRandom &random) {
        return FillPuzzleReference(aPuzzle, n, s, random);
    });
}

// One pool per run, as the game makes one; its threads start at the first puzzle
// that goes wide. Workers 0: as many as the CPUs this process may use, as in the
// game; `threads` is the workers of the last puzzle that went wide (1 if none did). `wide` is the
// share of puzzles that woke the pool; per chunk, `commit_walk` counts the attempts a committer
// walked before the chains met, `unmet` and `stolen` the share of chunks whose chains never met and
// that were committed without their walk.
void BM_NewPuzzle(benchmark::State &state, int size, int numbers, unsigned workers)
{
    TSearchPool pool = workers == 0 ? TSearchPool(TSearchPoolSetup{UsableCpus, StartThread})
                                    : TSearchPool(workers);
    RunGenerator(state, size, numbers, 1, [&pool](TPuzzle &aPuzzle, int n, int s, TRandom &random) {
        return pool.Fill(aPuzzle, n, s, random);
    });
    const TSearchStats stats = pool.Stats();
    state.counters["threads"] = stats.workers; // of the last search that went wide
    state.counters["wide"] =
        benchmark::Counter(static_cast<double>(stats.searches), benchmark::Counter::kAvgIterations);
    if (stats.chunks > 0) {
        const auto chunks = static_cast<double>(stats.chunks);
        state.counters["commit_walk"] = static_cast<double>(stats.ownAttempts) / chunks;
        state.counters["unmet"] = static_cast<double>(stats.unmet) / chunks;
        state.counters["stolen"] = static_cast<double>(stats.stolen) / chunks;
    }
}

// What a search that goes wide pays to ask the system for its CPUs.
void BM_UsableCpus(benchmark::State &state)
{
    unsigned cpus = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cpus = UsableCpus());
    state.counters["cpus"] = cpus;
}

// Puzzles per run: about half a second of the single-thread generator at least, and
// the same for all three. 6 x 6, N = 4 takes about 0.4 s per puzzle single-threaded
// and 2 s in the reference, which sees the first ten of the same sequence.
struct TSizeRun {
    int size, numbers;
    benchmark::IterationCount puzzles;
};
constexpr TSizeRun kSizeRuns[] = {{4, 2, 100000}, {4, 3, 20000}, {5, 2, 20000}, {5, 3, 1000},
                                  {5, 4, 100},    {6, 2, 5000},  {6, 3, 100},   {6, 4, 40}};
constexpr benchmark::IterationCount kReferenceSixFour = 10;
// How New scales with the thread count on 6 x 6, N = 4.
constexpr unsigned kScalingThreads[] = {1, 2, 3, 4, 6, 8, 12};

// Built with snprintf: GCC 12 warns falsely on std::string concatenation (-Wrestrict).
std::string Name(const char *family, int a, int b, int c = -1)
{
    std::array<char, 80> name{};
    if (c < 0)
        std::snprintf(name.data(), name.size(), "%s/%d/%d", family, a, b);
    else
        std::snprintf(name.data(), name.size(), "%s/%d/%d/%d", family, a, b, c);
    return name.data();
}

void RegisterAll()
{
    benchmark::RegisterBenchmark("BM_UsableCpus", BM_UsableCpus)->Unit(benchmark::kMicrosecond);
    for (const TSizeRun &run : kSizeRuns) {
        const benchmark::TimeUnit unit =
            run.puzzles <= 100 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        const bool sixFour = run.size == 6 && run.numbers == 4;
        benchmark::RegisterBenchmark(Name("BM_NewPuzzle", run.size, run.numbers).c_str(),
                                     BM_NewPuzzle, run.size, run.numbers, 0U)
            ->Iterations(run.puzzles)
            ->Unit(unit)
            ->UseRealTime();
        benchmark::RegisterBenchmark(Name("BM_GeneratePuzzle", run.size, run.numbers).c_str(),
                                     BM_GeneratePuzzle, run.size, run.numbers)
            ->Iterations(run.puzzles)
            ->Unit(unit)
            ->UseRealTime();
        benchmark::RegisterBenchmark(
            Name("BM_GeneratePuzzleReference", run.size, run.numbers).c_str(),
            BM_GeneratePuzzleReference, run.size, run.numbers)
            ->Iterations(sixFour ? kReferenceSixFour : run.puzzles)
            ->Unit(unit)
            ->UseRealTime();
    }
    for (const unsigned threads : kScalingThreads)
        benchmark::RegisterBenchmark(
            Name("BM_NewPuzzleThreads", 6, 4, static_cast<int>(threads)).c_str(), BM_NewPuzzle, 6,
            4, threads)
            ->Iterations(40)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

// Timing a wrong generator is worthless: all three must agree puzzle for puzzle and
// draw for draw before anything is measured.
bool AgreesWithReference()
{
    TSearchPool pool(TSearchPoolSetup{UsableCpus});
    for (const auto &[size, numbers] : {std::pair{4, 2}, {4, 3}, {5, 2}, {5, 3}, {6, 2}}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            TRandom fast(seed), plain(seed);
            TPuzzle a{}, b{};
            const std::uint64_t fastAttempts = FillPuzzle(a, numbers, size, fast);
            const std::uint64_t plainAttempts = FillPuzzleReference(b, numbers, size, plain);
            TRandom wide(seed);
            TPuzzle c{};
            const std::uint64_t wideAttempts = pool.Fill(c, numbers, size, wide, {1000});
            if (a != b || fastAttempts != plainAttempts || fast.State() != plain.State() ||
                c != b || wideAttempts != plainAttempts || wide.State() != plain.State()) {
                std::fprintf(stderr, "generators disagree for %d/%d, seed %llu\n", size, numbers,
                             static_cast<unsigned long long>(seed));
                return false;
            }
        }
    }
    return true;
}

// TALLIMO_KERNEL=scalar, avx2 or avx512 measures that lane kernel instead of the
// one the game would choose here.
bool ChooseKernel()
{
    const char *wanted = std::getenv("TALLIMO_KERNEL");
    if (wanted != nullptr) {
        bool known = false;
        for (const TLaneKernel kernel : kLaneKernels) {
            if (std::string(wanted) != KernelName(kernel))
                continue;
            if (!KernelAvailable(kernel)) {
                std::fprintf(stderr, "this CPU has no %s kernel\n", wanted);
                return false;
            }
            ForceKernel(kernel);
            known = true;
        }
        if (!known) {
            std::fprintf(stderr, "TALLIMO_KERNEL=%s: not scalar, avx2 or avx512\n", wanted);
            return false;
        }
    }
    benchmark::AddCustomContext("lane_kernel", KernelName(ChosenLaneWalk().kernel));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (!ChooseKernel())
        return 1;
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!AgreesWithReference())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
