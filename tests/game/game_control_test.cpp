/*
 * Tests the game control in the order the window uses it: FormCreate with a seed, then New, then
 * clicks and Done. The cases cover the verdict and its texts, the first puzzle's size and range of
 * N, the change to another size, and repeatability. FormCreate has to come before New, because it
 * supplies the seed that the puzzles are drawn from.
 */
#include "example_game.h"
#include "game_control.h"

#include <gtest/gtest.h>

using namespace tallimo;

namespace {

TEST(GameControl, VerdictTexts)
{
    TGameControl game;
    game.FormCreate(99);
    game.mPuzzleNewClick();
    game.btDoneClick();
    // Stops the test if there is no verdict, since the next lines dereference it.
    ASSERT_TRUE(game.verdict);
    EXPECT_FALSE(game.verdict->Solved);
    EXPECT_EQ(game.verdict->Text,
              "Sorry. Your numbers are no valid solution of this Tallimo puzzle !");
    game.btDoneBoxClosed();
    EXPECT_FALSE(game.verdict);

    game.mPuzzleNewClick();
    FillWithSolution(game);
    game.btDoneClick();
    ASSERT_TRUE(game.verdict);
    EXPECT_TRUE(game.verdict->Solved);
    EXPECT_EQ(game.verdict->Text, "You have successfully solved this Tallimo puzzle!");
    EXPECT_EQ(game.iSelRow, -1);
    EXPECT_EQ(game.iSelCol, -1);
}

TEST(GameControl, FirstPuzzleIsFiveByFiveLevelTwo)
{
    TGameControl game;
    game.FormCreate(2024);
    game.mPuzzleNewClick();
    EXPECT_EQ(game.iSize, 5);
    EXPECT_GE(game.iNumbers, 3);
    EXPECT_LE(game.iNumbers, 4);
    EXPECT_EQ(game.iSelRow, -1);
    EXPECT_EQ(game.iSelCol, -1);
}

TEST(GameControl, NewShowsOnlyTheFieldsInUseAndForgetsTheSelection)
{
    TGameControl game;
    game.FormCreate(5);
    game.mPuzzleNewClick();
    // Each click moves the selection on, so the last white field stays red. It lies in row 4,
    // since every row holds white fields, and so outside the 4 x 4 square chosen next.
    for (int r = 0; r < game.iSize; ++r)
        for (int c = 0; c < game.iSize; ++c)
            if (game.board.shGrid[r][c].BrushColor != clBlack)
                game.laGridClick(r, c);
    ASSERT_NE(game.iSelRow, -1);

    game.mOptionsSize4Click();
    game.mPuzzleNewClick();
    EXPECT_EQ(game.iSelRow, -1);
    EXPECT_EQ(game.iSelCol, -1);
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const bool inUse = r < 4 && c < 4;
            EXPECT_EQ(game.board.shGrid[r][c].Visible, inUse) << r << "," << c;
            EXPECT_EQ(game.board.laGrid[r][c].Visible, inUse) << r << "," << c;
            if (inUse) {
                EXPECT_NE(game.board.shGrid[r][c].BrushColor, clRed);
            }
        }
    }

    // Back at size 5, row 4 is in use again; a red left over from the first puzzle would show up
    // here.
    game.mOptionsSize5Click();
    game.mPuzzleNewClick();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(game.board.shGrid[4][i].Visible);
        EXPECT_TRUE(game.board.laGrid[i][4].Visible);
        EXPECT_NE(game.board.shGrid[4][i].BrushColor, clRed);
    }
}

TEST(GameControl, SameSeedSamePuzzle)
{
    TGameControl first, second;
    first.FormCreate(42);
    second.FormCreate(42);
    first.mPuzzleNewClick();
    second.mPuzzleNewClick();
    EXPECT_EQ(first.aPuzzle, second.aPuzzle);
    EXPECT_EQ(first.iNumbers, second.iNumbers);
}

} // namespace
