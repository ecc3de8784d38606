// For the test site's benchmark only: New's search for a seeded sequence of puzzles
// of one size and N over the page's plain workers, as the native benchmark runs it.

#include "generator.h"
#include "web_search.h"

#include <emscripten/bind.h>

#include <optional>

using emscripten::val;

namespace tallimo::web {

namespace {

class TBenchFill {
public:
    TBenchFill(int size, int numbers, double seed)
        : size_(size), numbers_(numbers), random_(static_cast<std::uint64_t>(seed))
    {
    }

    // The next puzzle's search request; null where it stays here, filled already.
    val begin()
    {
        const std::optional<std::uint64_t> draws = MessageChunkDraws(size_, numbers_);
        if (!draws) {
            attempts_ += static_cast<double>(FillPuzzle(puzzle_, numbers_, size_, random_));
            ComputeSums(puzzle_, size_);
            return val::null();
        }
        search_.emplace(size_, numbers_, random_, *draws);
        return search_->Request();
    }

    bool commit(const val &record) { return search_->Commit(record); }

    void end()
    {
        attempts_ += static_cast<double>(search_->Finish(puzzle_, random_));
        search_.reset();
        ComputeSums(puzzle_, size_);
    }

    double attempts() const { return attempts_; }

private:
    int size_;
    int numbers_;
    TRandom random_;
    TPuzzle puzzle_{};
    double attempts_ = 0;
    std::optional<TPlainSearch> search_;
};

} // namespace

} // namespace tallimo::web

EMSCRIPTEN_BINDINGS(tallimo_bench_fill)
{
    using tallimo::web::TBenchFill;
    emscripten::class_<TBenchFill>("TBenchFill")
        .constructor<int, int, double>()
        .function("begin", &TBenchFill::begin)
        .function("commit", &TBenchFill::commit)
        .function("end", &TBenchFill::end)
        .function("attempts", &TBenchFill::attempts);
}
