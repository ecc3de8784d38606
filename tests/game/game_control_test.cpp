#include "game_control.h"
#include "test_boards.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tallimo;

namespace {

void FillWithSolution(TGameControl &game)
{
    for (int r = 0; r < game.iSize; ++r)
        for (int c = 0; c < game.iSize; ++c)
            if (game.board.shGrid[r][c].BrushColor != clBlack) {
                game.laGridClick(r, c);
                game.btNumberClick(std::to_string(game.aPuzzle[r][c]));
            }
}

// Events: new, 4 5 6 (sizes), l1 l2 (levels), done, show, solve (the solution
// written through clicks and number buttons).
void RunEvents(TGameControl &game, const std::string &events)
{
    std::istringstream in(events);
    std::string event;
    while (in >> event) {
        if (event == "new")
            game.mPuzzleNewClick();
        else if (event == "4")
            game.mOptionsSize4Click();
        else if (event == "5")
            game.mOptionsSize5Click();
        else if (event == "6")
            game.mOptionsSize6Click();
        else if (event == "l1")
            game.mOptionsLevel1Click();
        else if (event == "l2")
            game.mOptionsLevel2Click();
        else if (event == "done")
            game.btDoneBoxClosed(game.btDoneClick());
        else if (event == "show")
            game.btShowClick();
        else if (event == "solve")
            FillWithSolution(game);
        else
            FAIL() << "unknown event " << event;
    }
}

std::string Switches(const TGameControl &game)
{
    std::string out;
    out += game.commands.Done ? "D" : "-";
    out += game.commands.ClearAll ? "A" : "-";
    out += game.commands.Show ? "S" : "-";
    return out;
}

std::string Marks(const TGameControl &game)
{
    const TOptionMarks &m = game.marks;
    std::string out;
    for (bool mark : {m.Size4, m.Size5, m.Size6, m.Level1, m.Level2})
        out += mark ? "x" : ".";
    return out;
}

struct CommandCase {
    const char *events;
    const char *switches;
    const char *marks; // 4x4 5x5 6x6 L1 L2
    int nextSize, nextLevel, size, level;
};

const CommandCase kCommandCases[] = {
    {"new", "DA-", ".x..x", 5, 2, 5, 2},
    {"new done", "--S", ".x..x", 5, 2, 5, 2},
    {"new done show", "---", ".x..x", 5, 2, 5, 2},
    {"new solve done", "---", ".x..x", 5, 2, 5, 2},
    {"new solve done show", "---", ".x..x", 5, 2, 5, 2},
    {"new done new", "DA-", ".x..x", 5, 2, 5, 2},
    {"new done show new", "DA-", ".x..x", 5, 2, 5, 2},
    {"new 4", "DA-", "x...x", 4, 2, 5, 2},
    {"new 6 l1", "DA-", "..xx.", 6, 1, 5, 2},
    {"new 6 l1 new", "DA-", "..xx.", 6, 1, 6, 1},
    {"new 4 4", "DA-", "x...x", 4, 2, 5, 2},
    {"new 4 5", "DA-", ".x..x", 5, 2, 5, 2},
    {"new l2 l1 l2", "DA-", ".x..x", 5, 2, 5, 2},
    {"new done 4 l1", "--S", "x..x.", 4, 1, 5, 2},
    {"new 4 l1 new solve done", "---", "x..x.", 4, 1, 4, 1},
};

class Commands : public testing::TestWithParam<CommandCase> {};

TEST_P(Commands, SwitchAndMark)
{
    const CommandCase &t = GetParam();
    TGameControl game;
    game.FormCreate(12345);
    RunEvents(game, t.events);
    EXPECT_EQ(Switches(game), t.switches) << t.events;
    EXPECT_EQ(Marks(game), t.marks) << t.events;
    EXPECT_EQ(game.iNextSize, t.nextSize) << t.events;
    EXPECT_EQ(game.iNextLevel, t.nextLevel) << t.events;
    EXPECT_EQ(game.iSize, t.size) << t.events;
    EXPECT_EQ(game.iLevel, t.level) << t.events;
}

INSTANTIATE_TEST_SUITE_P(GameControl, Commands, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<CommandCase> &info) {
                             return CaseName(info.param.events);
                         });

TEST(GameControl, VerdictTexts)
{
    TGameControl game;
    game.FormCreate(99);
    game.mPuzzleNewClick();
    TVerdict verdict = game.btDoneClick();
    EXPECT_FALSE(verdict.Solved);
    EXPECT_EQ(verdict.Text, "Sorry. Your numbers are no valid solution of this Tallimo puzzle !");

    game.mPuzzleNewClick();
    FillWithSolution(game);
    verdict = game.btDoneClick();
    EXPECT_TRUE(verdict.Solved);
    EXPECT_EQ(verdict.Text, "You have successfully solved this Tallimo puzzle!");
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
