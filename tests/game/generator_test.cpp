/*
 * Tests puzzle generation in two ways. Scripted draws pin the order and bounds of the random draws
 * and the puzzle that comes out of them; seeded generators then deal many puzzles, which
 * ExpectValidPuzzle checks against the rules and finally plays through LoadPuzzle and
 * CheckSolution. In a generated puzzle a positive value is a number to be found, and a value of
 * zero or less is a black field with its negated sum. kRanges gives N's limits to both kinds of
 * test, so a changed level has to be changed there too.
 */
#include "board.h"
#include "check.h"
#include "generator.h"
#include "random.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

using namespace tallimo;

namespace {

// Worked out by hand from the procedure, for size 4 at Level 1 (N = 2):
// N: one draw over [0, 1).
// Attempt 1, row 0: 1 -> col 0; 2 -> col 0 (taken, redrawn), col 1.
//            row 1: 1 -> col 0 clashes with row 0, the attempt has failed; 2 -> col 1.
//            rows 2, 3: nothing is placed any more, one draw per number.
// Attempt 2 builds  1 2 . . / . . 1 2 / 2 1 . . / . . 2 1, with one redraw in row 1.
const std::vector<int> kGoldenDraws = {
    0,                         // N
    0, 0, 1, 0, 1, 3, 3, 2, 2, // attempt 1 (fails in row 1)
    0, 1, 2, 2, 3, 1, 0, 3, 2, // attempt 2
};

TEST(GeneratePuzzle, FollowsScriptedDrawsExactly)
{
    TScriptedRandom random(kGoldenDraws);
    TPuzzle puzzle{};
    std::int32_t numbers = 0;
    GeneratePuzzle(puzzle, numbers, 4, 1, random);

    EXPECT_EQ(numbers, 2);
    // Running short already fails inside Draw, so this catches the opposite: draws left over
    // because the search stopped early.
    EXPECT_EQ(random.Used(), random.Size());
    // A black field holds its sum negated: row 0, column 2 touches 2, 1 and 2, hence -5. The rows
    // and columns past size 4 stay 0.
    const TPuzzle expected = {
        {{1, 2, -5, -3, 0, 0}, {-6, -7, 1, 2, 0, 0}, {2, 1, -7, -6, 0, 0}, {-3, -5, 2, 1, 0, 0}}};
    EXPECT_EQ(puzzle, expected);

    std::vector<int> bounds(random.Size(), 4);
    // The first draw picks N from a range of one value, the others pick a column out of four.
    bounds[0] = 1;
    EXPECT_EQ(random.Bounds(), bounds);
}

// N's range for each size and level, as the levels are defined.
struct TRangeCase {
    int size, level, low, high;
};
const TRangeCase kRanges[] = {{4, 1, 2, 2}, {4, 2, 3, 3}, {5, 1, 2, 3},
                              {5, 2, 3, 4}, {6, 1, 2, 3}, {6, 2, 3, 4}};

TRangeCase RangeOf(int size, int level)
{
    for (const TRangeCase &t : kRanges)
        if (t.size == size && t.level == level)
            return t;
    ADD_FAILURE() << "no range for " << size << "/" << level;
    return {};
}

TEST(GeneratePuzzle, DrawsNOnceOverItsRange)
{
    for (const TRangeCase &t : kRanges) {
        // No range here is wider than two values, so its two ends cover it in full.
        for (const int expected : {t.low, t.high}) {
            // A cyclic shift per row succeeds in one attempt without redraws.
            TPuzzle scratch{};
            std::int32_t numbers = 0;
            std::vector<int> script = {expected - t.low};
            // Number n + 1 goes to column (r + n) % size, one further with each row, so no column
            // gets it twice: at size 5 with three numbers, row 4 takes columns 4, 0 and 1.
            for (int r = 0; r < t.size; ++r)
                for (int n = 0; n < expected; ++n)
                    script.push_back((r + n) % t.size);
            TScriptedRandom random(script);
            GeneratePuzzle(scratch, numbers, t.size, t.level, random);
            EXPECT_EQ(numbers, expected) << t.size << "/" << t.level;
            EXPECT_EQ(random.Used(), random.Size());
            EXPECT_EQ(random.Bounds().front(), t.high - t.low + 1);
        }
    }
}

TEST(GeneratePuzzle, LeavesValuesBeyondTheSizeAlone)
{
    TPuzzle puzzle;
    for (auto &row : puzzle)
        row.fill(99);
    TRandom random(7);
    std::int32_t numbers = 0;
    GeneratePuzzle(puzzle, numbers, 4, 2, random);
    for (int r = 0; r < kMaxSize; ++r)
        for (int c = 0; c < kMaxSize; ++c)
            if (r >= 4 || c >= 4) {
                EXPECT_EQ(puzzle[r][c], 99) << r << "," << c;
            }
}

TEST(ComputeSums, CornerWithOnlyBlackNeighboursKeepsZero)
{
    TPuzzle puzzle{};
    puzzle[0] = {0, 0, 1, 2, 0, 0};
    puzzle[1] = {0, 0, 2, 1, 0, 0};
    puzzle[2] = {1, 2, 0, 0, 0, 0};
    puzzle[3] = {2, 1, 0, 0, 0, 0};
    ComputeSums(puzzle, 4);
    EXPECT_EQ(puzzle[0][0], 0);
    EXPECT_EQ(puzzle[3][3], 0);
    // The field touches 1 and 2 in each of the two blocks, 6 in all. Black neighbours must add
    // nothing, even once their own negative sums are stored.
    EXPECT_EQ(puzzle[1][1], -6);
    EXPECT_EQ(puzzle[2][2], -6);
}

// Judges a generated puzzle by the rules alone, independently of the generator.
void ExpectValidPuzzle(const TPuzzle &generated, std::int32_t numbers, int size, int level,
                       const std::string &where)
{
    const TRangeCase range = RangeOf(size, level);
    ASSERT_GE(numbers, range.low) << where;
    ASSERT_LE(numbers, range.high) << where;

    for (int line = 0; line < size; ++line) {
        // A multiset keeps repeats, so a number placed twice in a line fails as surely as a
        // missing one.
        std::multiset<int> inRow, inColumn;
        for (int i = 0; i < size; ++i) {
            if (generated[line][i] > 0)
                inRow.insert(generated[line][i]);
            if (generated[i][line] > 0)
                inColumn.insert(generated[i][line]);
        }
        std::multiset<int> expected;
        for (int n = 1; n <= numbers; ++n)
            expected.insert(n);
        EXPECT_EQ(inRow, expected) << where << " row " << line;
        EXPECT_EQ(inColumn, expected) << where << " column " << line;
    }
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            if (generated[r][c] > 0)
                continue;
            int total = 0;
            // The 3 x 3 window is cut off at the board's edges. It includes the field itself,
            // which is black here and so adds nothing.
            for (int k = std::max(0, r - 1); k <= std::min(size - 1, r + 1); ++k)
                for (int l = std::max(0, c - 1); l <= std::min(size - 1, c + 1); ++l)
                    if (generated[k][l] > 0)
                        total += generated[k][l];
            EXPECT_EQ(-generated[r][c], total) << where << " sum at " << r << "," << c;
        }
    }

    // Plays the solution: the numbers go into the captions of the white fields, and CheckSolution
    // has to accept them. generated is const, so LoadPuzzle gets a copy.
    TPuzzle loaded = generated;
    TBoard board;
    LoadPuzzle(board, loaded, size);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            if (board.shGrid[r][c].BrushColor != clBlack)
                board.laGrid[r][c].Caption = std::to_string(loaded[r][c]);
    EXPECT_TRUE(CheckSolution(board, size, numbers, loaded)) << where;
}

class GeneratedPuzzles : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(GeneratedPuzzles, ObeyTheRulesForManySeeds)
{
    const auto [size, level] = GetParam();
    // 6 x 6 at Level 2 takes millions of attempts per puzzle with N = 4.
    const int seeds = size == 6 && level == 2 ? 6 : 40;
    std::set<int> numbersSeen;
    for (int seed = 1; seed <= seeds; ++seed) {
        TRandom random(static_cast<std::uint64_t>(seed) * 7919);
        TPuzzle puzzle{};
        std::int32_t numbers = 0;
        GeneratePuzzle(puzzle, numbers, size, level, random);
        numbersSeen.insert(numbers);
        ExpectValidPuzzle(puzzle, numbers, size, level,
                          std::to_string(size) + "/" + std::to_string(level) + " seed " +
                              std::to_string(seed));
    }
    const TRangeCase range = RangeOf(size, level);
    // Both ends of N's range have to turn up among the seeds, so cutting their number can fail
    // this although every puzzle is valid: at size 6 and Level 2, six seeds must yield both 3 and
    // 4.
    EXPECT_EQ(*numbersSeen.begin(), range.low);
    EXPECT_EQ(*numbersSeen.rbegin(), range.high);
}

// std::get, not a structured binding: its comma would split the macro's arguments.
INSTANTIATE_TEST_SUITE_P(AllSizesAndLevels, GeneratedPuzzles,
                         testing::Combine(testing::Values(4, 5, 6), testing::Values(1, 2)),
                         [](const testing::TestParamInfo<std::tuple<int, int>> &info) {
                             // gtest takes no slash or space in a name, so size 6 at Level 2
                             // becomes "Size6Level2".
                             return "Size" + std::to_string(std::get<0>(info.param)) + "Level" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
