/*
 * Checks the text that names a board field: its place, then black with its sum, a number,
 * "selected" or "empty". A table case plays its events on a fresh example game through Play and
 * reads the name of one field off the resulting board, so clicks, buttons, Done and Show all have
 * a part in it. The last test needs no game and loads a 6 x 6 board directly, to reach the highest
 * row and column.
 */
#include "example_game.h"
#include "field_name.h"
#include "test_boards.h"

#include <gtest/gtest.h>

using namespace tallimo;

namespace {

struct NameCase {
    const char *name;
    const char *events;
    // The field whose name is read, counted from 0 while the names count from 1. It need not be
    // the one clicked last: "selection moved away" ends with a click on 0 1 and reads 0 0.
    int r, c;
    const char *expected;
};

// On the example game, whose row 1 is 1 2 . . with sums 5 and 3.
const NameCase kNameCases[] = {
    {"new white field", "", 0, 0, "Row 1, column 1: empty"},
    {"black field", "", 0, 2, "Row 1, column 3: black, sum 5"},
    {"black field ignores clicks", "c 0 2", 0, 2, "Row 1, column 3: black, sum 5"},
    {"selected empty", "c 1 2", 1, 2, "Row 2, column 3: selected"},
    {"number written", "c 1 2 n 4", 1, 2, "Row 2, column 3: 4"},
    {"reselected number", "c 1 2 n 4 c 1 2", 1, 2, "Row 2, column 3: selected, 4"},
    {"deselected by its own click", "c 1 2 n 4 c 1 2 c 1 2", 1, 2, "Row 2, column 3: 4"},
    {"selection moved away", "c 0 0 c 0 1", 0, 0, "Row 1, column 1: empty"},
    {"selection moved here", "c 0 0 c 0 1", 0, 1, "Row 1, column 2: selected"},
    {"cleared", "c 0 0 n 1 c 0 0 x", 0, 0, "Row 1, column 1: empty"},
    {"clear all", "c 0 0 n 1 c 0 1 a", 0, 0, "Row 1, column 1: empty"},
    {"clear all keeps sums", "c 0 0 n 1 a", 3, 0, "Row 4, column 1: black, sum 3"},
    // Done forgets the selection but leaves the field red: it still reads as it looks.
    {"red after done", "c 0 0 d", 0, 0, "Row 1, column 1: selected"},
    {"red with number after done", "c 0 0 n 1 c 0 0 d", 0, 0, "Row 1, column 1: selected, 1"},
    {"old red beside the new after done", "c 0 0 d c 0 1", 0, 0, "Row 1, column 1: selected"},
    {"old red clicked after done", "c 0 0 d c 0 1 c 0 0", 0, 0, "Row 1, column 1: empty"},
    {"show", "c 0 0 n 2 d s", 1, 3, "Row 2, column 4: 2"},
    {"show repaints the red field", "c 0 0 n 2 c 0 0 d s", 0, 0, "Row 1, column 1: 1"},
};

class FieldNames : public testing::TestWithParam<NameCase> {};

TEST_P(FieldNames, SayPlaceAndContent)
{
    const NameCase &t = GetParam();
    TGameControl game = ExampleGame();
    Play(game, t.events);
    EXPECT_EQ(FieldAccessibleName(State(game).board, t.r, t.c), t.expected) << t.events;
}

INSTANTIATE_TEST_SUITE_P(Board, FieldNames, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase> &info) {
                             return CaseName(info.param.name);
                         });

TEST(FieldNames, CountRowAndColumnFromOneToSix)
{
    TBoard board;
    TPuzzle puzzle = PuzzleFromRows({{1, 2, 3, 0, 0, 0},
                                     {2, 3, 1, 0, 0, 0},
                                     {3, 1, 2, 0, 0, 0},
                                     {0, 0, 0, 1, 2, 3},
                                     {0, 0, 0, 2, 3, 1},
                                     {0, 0, 0, 3, 1, 2}});
    LoadPuzzle(board, puzzle, 6);
    EXPECT_EQ(FieldAccessibleName(board, 5, 5), "Row 6, column 6: empty");
    EXPECT_EQ(FieldAccessibleName(board, 5, 0), "Row 6, column 1: black, sum 0");
    EXPECT_EQ(FieldAccessibleName(board, 0, 5), "Row 1, column 6: black, sum 0");
    // This field touches 1 and 2 of the upper block and 1 and 2 of the lower one, 6 in all. The
    // two corners before it have only black neighbours, and their sum of 0 is still named.
    EXPECT_EQ(FieldAccessibleName(board, 3, 2), "Row 4, column 3: black, sum 6");
}

} // namespace
