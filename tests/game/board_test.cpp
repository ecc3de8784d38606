/*
 * Checks how a loaded puzzle looks and how a player's input changes the board and the selection.
 * Two tests look at loading; the others come from a table of event sequences, each played on a
 * fresh example game by one parameterised test. That test compares the board as text and the
 * selected position, then makes sure that the black fields still show their sums.
 */
#include "board.h"
#include "example_game.h"
#include "game_control.h"
#include "test_boards.h"

#include <gtest/gtest.h>

using namespace tallimo;

namespace {

TEST(LoadPuzzle, PaintsSumsOnBlackAndEmptiesWhite)
{
    TGameControl game = ExampleGame();
    EXPECT_EQ(Describe(State(game).board, 4), "W W B B / B B W W / W W B B / B B W W");
    // Black fields, row by row. Each sum adds the white fields around it, diagonals included:
    // (0,2) touches 2 at (0,1), 1 at (1,2) and 2 at (1,3) in the solution, so it shows 5.
    const std::vector<std::string> sums = {"5", "3", "6", "7", "7", "6", "3", "5"};
    std::vector<std::string> shown;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const TCaption &caption = State(game).board.laGrid[r][c];
            if (State(game).board.shGrid[r][c].BrushColor == clBlack) {
                shown.push_back(caption.Caption);
                EXPECT_EQ(caption.FontColor, clWhite);
                EXPECT_EQ(State(game).aPuzzle[r][c], std::stoi(caption.Caption));
            } else {
                EXPECT_EQ(caption.FontColor, clBlack);
            }
        }
    }
    EXPECT_EQ(shown, sums);
    // The untouched rest of the board keeps the definition's look.
    EXPECT_EQ(State(game).board.shGrid[5][5].BrushColor, clWhite);
    EXPECT_EQ(State(game).board.laGrid[5][5].Caption, "1");
}

TEST(LoadPuzzle, ShowsZeroSum)
{
    TBoard board;
    // Zeros mark black fields. The corners (0,0) and (3,3) have only black neighbours, so their
    // sum is 0 and must appear as a digit, not as an empty caption.
    TPuzzle puzzle = PuzzleFromRows({{0, 0, 1, 2}, {0, 0, 2, 1}, {1, 2, 0, 0}, {2, 1, 0, 0}});
    LoadPuzzle(board, puzzle, 4);
    EXPECT_EQ(board.laGrid[0][0].Caption, "0");
    EXPECT_EQ(board.laGrid[3][3].Caption, "0");
}

struct FieldCase {
    const char *name;
    // Separated by spaces: c clicks a row and column, n writes a number, x clears the selected
    // field, a clears all, d is done and s shows the solution.
    const char *events;
    // Slashes split the rows. W is white, B black, R red and L lime, with the field's number
    // behind it: R3 is a red field that still holds 3.
    const char *board;
    // Both are -1 when no field is selected.
    int selRow, selCol;
};

// Numbers and clearing act only while the selected field is red: in "c 0 0 n 3 n 2" the 3 turns
// (0,0) lime, so the 2 is dropped although (0,0) stays selected. Done forgets the position but
// leaves the red, so a second field can turn red; clicking the older one then whitens it and
// forgets the newer selection.
const FieldCase kFieldCases[] = {
    {"black click does nothing", "c 0 2", "W W B B / B B W W / W W B B / B B W W", -1, -1},
    {"black click keeps selection", "c 0 0 c 0 2", "R W B B / B B W W / W W B B / B B W W", 0, 0},
    {"click selects", "c 0 0", "R W B B / B B W W / W W B B / B B W W", 0, 0},
    {"second click deselects", "c 0 0 c 0 0", "W W B B / B B W W / W W B B / B B W W", -1, -1},
    {"number after deselect does nothing", "c 0 0 c 0 0 n 1",
     "W W B B / B B W W / W W B B / B B W W", -1, -1},
    {"number writes lime", "c 0 0 n 3", "L3 W B B / B B W W / W W B B / B B W W", 0, 0},
    {"one number per selection", "c 0 0 n 3 n 2", "L3 W B B / B B W W / W W B B / B B W W", 0, 0},
    {"reselect keeps number, then overwrite", "c 0 0 n 3 c 0 0 n 2",
     "L2 W B B / B B W W / W W B B / B B W W", 0, 0},
    {"reselected lime is red with number", "c 0 0 n 3 c 0 0",
     "R3 W B B / B B W W / W W B B / B B W W", 0, 0},
    {"clear after writing does nothing", "c 0 0 n 3 x", "L3 W B B / B B W W / W W B B / B B W W", 0,
     0},
    {"clear on reselected lime", "c 0 0 n 3 c 0 0 x", "W W B B / B B W W / W W B B / B B W W", 0,
     0},
    {"moving selection repaints old field", "c 0 0 n 3 c 0 0 c 0 1",
     "L3 R B B / B B W W / W W B B / B B W W", 0, 1},
    {"moving selection from empty field", "c 0 0 c 3 3", "W W B B / B B W W / W W B B / B B W R", 3,
     3},
    {"number above N is written", "c 1 2 n 4", "W W B B / B B L4 W / W W B B / B B W W", 1, 2},
    {"clear all empties and forgets", "c 0 0 n 1 c 0 1 n 2 c 2 0 a",
     "W W B B / B B W W / W W B B / B B W W", -1, -1},
    {"clear all reaches the last row", "c 3 2 n 1 c 3 3 n 2 a",
     "W W B B / B B W W / W W B B / B B W W", -1, -1},
    {"clear empties only its field", "c 0 0 n 1 c 3 3 n 2 c 3 3 x",
     "L1 W B B / B B W W / W W B B / B B W W", 3, 3},
    {"done forgets selection, red stays", "c 0 0 d", "R W B B / B B W W / W W B B / B B W W", -1,
     -1},
    {"after done two red fields", "c 0 0 d c 0 1", "R R B B / B B W W / W W B B / B B W W", 0, 1},
    {"after done numbers act on the new field", "c 0 0 d c 0 1 n 1",
     "R L1 B B / B B W W / W W B B / B B W W", 0, 1},
    {"after done old red click forgets selection", "c 0 0 d c 0 1 c 0 0",
     "W R B B / B B W W / W W B B / B B W W", -1, -1},
    {"after done numbers then do nothing", "c 0 0 d c 0 1 c 0 0 n 2",
     "W R B B / B B W W / W W B B / B B W W", -1, -1},
    {"clear all is off after done", "c 0 0 n 1 d a", "L1 W B B / B B W W / W W B B / B B W W", -1,
     -1},
    {"show reveals the solution", "c 0 0 n 2 d s", "L1 L2 B B / B B L1 L2 / L2 L1 B B / B B L2 L1",
     -1, -1},
    {"show keeps the position but numbers do nothing", "d c 1 3 s n 1",
     "L1 L2 B B / B B L1 L2 / L2 L1 B B / B B L2 L1", 1, 3},
    {"after show a click makes it writable", "d s c 1 3 n 1",
     "L1 L2 B B / B B L1 L1 / L2 L1 B B / B B L2 L1", 1, 3},
    {"show only once", "d s c 0 0 x s", "W L2 B B / B B L1 L2 / L2 L1 B B / B B L2 L1", 0, 0},
    {"show is off before done", "c 0 0 s", "R W B B / B B W W / W W B B / B B W W", 0, 0},
};

class FieldEvents : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldEvents, LeaveTheExpectedBoard)
{
    const FieldCase &t = GetParam();
    TGameControl game = ExampleGame();
    Play(game, t.events);
    const auto state = State(game);
    EXPECT_EQ(Describe(state.board, 4), t.board) << t.events;
    EXPECT_EQ(state.iSelRow, t.selRow) << t.events;
    EXPECT_EQ(state.iSelCol, t.selCol) << t.events;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const bool black = state.board.shGrid[r][c].BrushColor == clBlack;
            // Red and lime fields keep the black font; only a black field has a white one.
            EXPECT_EQ(state.board.laGrid[r][c].FontColor, black ? clWhite : clBlack);
            if (black) {
                EXPECT_EQ(state.board.laGrid[r][c].Caption, std::to_string(state.aPuzzle[r][c]));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Board, FieldEvents, testing::ValuesIn(kFieldCases),
                         [](const testing::TestParamInfo<FieldCase> &info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so the free-text names go through CaseName.
                             return CaseName(info.param.name);
                         });

} // namespace
