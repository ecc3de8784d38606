/*
 * Checks the verdict on a filled board: the white fields in use must hold numbers from 1 to N, no
 * row or column may repeat one, and the numbers around each black field must add up to its sum.
 * BoardWith loads a puzzle and writes a list of captions into its white fields; the tests then
 * hand that same puzzle to CheckSolution with the board.
 */
#include "board.h"
#include "check.h"
#include "test_boards.h"

#include <gtest/gtest.h>

using namespace tallimo;

namespace {

// This layout has two fillings with the same sums: rows 2 and 3 may swap. The
// corners (0,0) and (3,3) have sum 0.
const std::vector<std::vector<int>> kSolution = {
    {0, 0, 1, 2}, {0, 0, 2, 1}, {1, 2, 0, 0}, {2, 1, 0, 0}};

// Sums come from `rows`, so a filling with repeats can still have every sum right.
const std::vector<std::vector<int>> kColumnRepeat = {
    {1, 2, 0, 0}, {0, 0, 1, 2}, {1, 2, 0, 0}, {0, 0, 1, 2}};
const std::vector<std::vector<int>> kExample = {
    {1, 2, 0, 0}, {0, 0, 1, 2}, {2, 1, 0, 0}, {0, 0, 2, 1}};
// No black field is beside (0,0): no sum sees what it holds.
const std::vector<std::vector<int>> kUnseenCorner = {
    {1, 2, 0, 0}, {2, 1, 0, 0}, {0, 0, 1, 2}, {0, 0, 2, 1}};
// The columns hold no repeats and the sums come from these same rows, so the repeat within a row
// is the one thing left to reject.
const std::vector<std::vector<int>> kRowRepeat = {
    {1, 1, 0, 0}, {0, 0, 2, 2}, {2, 2, 0, 0}, {0, 0, 1, 1}};

struct CheckCase {
    const char *name;
    std::vector<std::vector<int>> rows;
    std::vector<std::string> captions; // the white fields, row-major
    bool solved;
};

// N is 2 on a 4 by 4 square. A 3 at (3,1) of kSolution also upsets the sum at (2,2), so only the
// unseen corner shows that the range is checked by itself. In the wrong sums case rows and columns
// stay distinct, but (0,2) touches 1, 2 and 1, which makes 4 instead of 5.
const CheckCase kCheckCases[] = {
    {"untouched", kSolution, {"", "", "", "", "", "", "", ""}, false},
    {"generated solution", kSolution, {"1", "2", "2", "1", "1", "2", "2", "1"}, true},
    {"other valid filling", kSolution, {"1", "2", "2", "1", "2", "1", "1", "2"}, true},
    {"one field empty", kSolution, {"1", "2", "2", "1", "1", "2", "2", ""}, false},
    {"number above N", kSolution, {"1", "2", "2", "1", "1", "2", "2", "3"}, false},
    {"number above N that no sum sees",
     kUnseenCorner,
     {"3", "2", "2", "1", "1", "2", "2", "1"},
     false},
    {"zero is no number", kSolution, {"1", "2", "2", "1", "1", "2", "2", "0"}, false},
    {"distinct numbers, wrong sums", kExample, {"2", "1", "2", "1", "1", "2", "1", "2"}, false},
    {"repeat in a column, sums right",
     kColumnRepeat,
     {"1", "2", "1", "2", "1", "2", "1", "2"},
     false},
    {"repeat in a row, sums right", kRowRepeat, {"1", "1", "2", "2", "2", "2", "1", "1"}, false},
};

// Fills the white fields in use, row-major, from the given captions.
TBoard BoardWith(TPuzzle &puzzle, const std::vector<std::string> &captions)
{
    TBoard board;
    LoadPuzzle(board, puzzle, 4);
    std::size_t next = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (board.shGrid[r][c].BrushColor != clBlack) {
                // at() throws when a case lists too few captions; surplus ones go unnoticed.
                board.laGrid[r][c].Caption = captions.at(next++);
                board.shGrid[r][c].BrushColor =
                    board.laGrid[r][c].Caption.empty() ? clWhite : clLime;
            }
    return board;
}

class CheckRules : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckRules, GiveTheVerdict)
{
    TPuzzle puzzle = PuzzleFromRows(GetParam().rows);
    const TBoard board = BoardWith(puzzle, GetParam().captions);
    EXPECT_EQ(CheckSolution(board, 4, 2, puzzle), GetParam().solved);
}

INSTANTIATE_TEST_SUITE_P(Check, CheckRules, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase> &info) {
                             return CaseName(info.param.name);
                         });

TEST(CheckSolution, JudgesARedFieldByItsNumber)
{
    TPuzzle puzzle = PuzzleFromRows(kSolution);
    TBoard board = BoardWith(puzzle, {"1", "2", "2", "1", "1", "2", "2", "1"});
    // A selected field is red even when it holds a number. That number must count as it does on
    // lime, and an empty red field leaves the square unfinished.
    board.shGrid[0][2].BrushColor = clRed;
    EXPECT_TRUE(CheckSolution(board, 4, 2, puzzle));
    board.laGrid[0][2].Caption.clear();
    EXPECT_FALSE(CheckSolution(board, 4, 2, puzzle));
}

TEST(CheckSolution, IgnoresFieldsOutsideTheSquareAndChangesNothing)
{
    TPuzzle puzzle = PuzzleFromRows(kSolution);
    TBoard board = BoardWith(puzzle, {"1", "2", "2", "1", "1", "2", "2", "1"});
    const std::string nine = "9", one = "1";
    for (int i = 0; i < kMaxSize; ++i) {
        // Row 4 and column 4 lie right beside the square in use, so a loop or a neighbour sum that
        // goes one field too far would meet these values.
        board.shGrid[4][i].BrushColor = clRed;
        board.laGrid[4][i].Caption = nine;
        board.shGrid[i][4].BrushColor = clBlack;
        board.laGrid[i][4].Caption = one;
        puzzle[i][4] = 30;
        puzzle[4][i] = 30;
    }
    const TBoard before = board;
    EXPECT_TRUE(CheckSolution(board, 4, 2, puzzle));
    EXPECT_EQ(Describe(board, kMaxSize), Describe(before, kMaxSize));
}

TEST(CheckSolution, DoesNotCompareWithTheStoredSolution)
{
    TPuzzle puzzle = PuzzleFromRows(kSolution);
    const TBoard board = BoardWith(puzzle, {"1", "2", "2", "1", "1", "2", "2", "1"});
    // A 4 is above N and matches no caption on the board, so a comparison with the puzzle's white
    // entries would fail. The black entries keep their sums, which the check needs.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (board.shGrid[r][c].BrushColor != clBlack)
                puzzle[r][c] = 4;
    EXPECT_TRUE(CheckSolution(board, 4, 2, puzzle));
}

} // namespace
