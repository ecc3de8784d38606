/*
 * Drives the game control as a front end would: FormCreate seeds it, Run and Select feed it input,
 * and the tests read the result from View() or, for the puzzle and the settings, through State().
 * Two situations block input and have tests of their own: Done's open box, until MessageClosed,
 * and a New begun with StartNew, until FinishNew. The other tests cover the first deal, changes of
 * board size, repeatable deals from a seed, and what the fields and menu marks show.
 */
#include "example_game.h"
#include "game_control.h"
#include "game_control_probe.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tallimo;

namespace {

TEST(GameControl, DoneShowsItsVerdictUntilTheBoxIsClosed)
{
    TGameControl game;
    game.FormCreate(99);
    game.Run(TCommand::New);
    game.Run(TCommand::Done);
    EXPECT_EQ(game.View().message,
              "Sorry. Your numbers are no valid solution of this Tallimo puzzle !");
    // The commands switch only once the box is closed, and the box takes every input
    // until then, as in the window.
    EXPECT_TRUE(game.View().Enabled(TCommand::Done));
    EXPECT_FALSE(game.View().Enabled(TCommand::Show));
    // Must be a copy: State() hands out references into the game, and a reference would compare
    // the puzzle with itself.
    const TPuzzle dealt = State(game).aPuzzle;
    game.Run(TCommand::New);
    // An empty optional: with the box open, no fill is started either.
    EXPECT_FALSE(game.StartNew());
    EXPECT_EQ(State(game).aPuzzle, dealt);
    game.MessageClosed();
    EXPECT_FALSE(game.View().message);
    EXPECT_TRUE(game.View().Enabled(TCommand::Show));

    game.Run(TCommand::New);
    FillWithSolution(game);
    game.Run(TCommand::Done);
    EXPECT_EQ(game.View().message, "You have successfully solved this Tallimo puzzle!");
    // FillWithSolution leaves its last field selected; Done drops that selection at once, before
    // the box is closed.
    EXPECT_EQ(State(game).iSelRow, -1);
    EXPECT_EQ(State(game).iSelCol, -1);
    game.MessageClosed();
    EXPECT_FALSE(game.View().Enabled(TCommand::Show));
}

TEST(GameControl, FirstPuzzleIsFiveByFiveLevelTwo)
{
    TGameControl game;
    game.FormCreate(2024);
    game.Run(TCommand::New);
    EXPECT_EQ(State(game).iSize, 5);
    // At size 5 and Level 2, N is drawn as 3 or 4, so the seed decides and the test accepts both.
    EXPECT_GE(State(game).iNumbers, 3);
    EXPECT_LE(State(game).iNumbers, 4);
    EXPECT_EQ(State(game).iSelRow, -1);
    EXPECT_EQ(State(game).iSelCol, -1);
}

TEST(GameControl, NewShowsOnlyTheFieldsInUseAndForgetsTheSelection)
{
    TGameControl game;
    game.FormCreate(5);
    game.Run(TCommand::New);
    // Each click moves the selection on, so it ends on the last white field of the fifth row. The
    // 4 x 4 board hides that row, and the later 5 x 5 one must not bring the field back red.
    for (int r = 0; r < State(game).iSize; ++r)
        for (int c = 0; c < State(game).iSize; ++c)
            if (State(game).board.shGrid[r][c].BrushColor != clBlack)
                game.Select(r, c);
    ASSERT_NE(State(game).iSelRow, -1);

    game.Run(TCommand::Size4);
    game.Run(TCommand::New);
    EXPECT_EQ(State(game).iSelRow, -1);
    EXPECT_EQ(State(game).iSelCol, -1);
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const bool inUse = r < 4 && c < 4;
            EXPECT_EQ(State(game).board.shGrid[r][c].Visible, inUse) << r << "," << c;
            EXPECT_EQ(State(game).board.laGrid[r][c].Visible, inUse) << r << "," << c;
            if (inUse) {
                EXPECT_NE(State(game).board.shGrid[r][c].BrushColor, clRed);
            }
        }
    }

    game.Run(TCommand::Size5);
    game.Run(TCommand::New);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(State(game).board.shGrid[4][i].Visible);
        EXPECT_TRUE(State(game).board.laGrid[i][4].Visible);
        EXPECT_NE(State(game).board.shGrid[4][i].BrushColor, clRed);
    }
}

// The puzzles of three News, as the seed deals them.
std::vector<TPuzzle> Dealt(std::uint64_t seed)
{
    TGameControl game;
    game.FormCreate(seed);
    std::vector<TPuzzle> puzzles;
    for (int k = 0; k < 3; ++k) {
        game.Run(TCommand::New);
        puzzles.push_back(State(game).aPuzzle);
    }
    return puzzles;
}

TEST(GameControl, TheSeedDealsThePuzzles)
{
    EXPECT_EQ(Dealt(42), Dealt(42));
    EXPECT_NE(Dealt(42), Dealt(43));
}

// A New whose fill is searched elsewhere deals what New on the game's own thread does.
TEST(GameControl, NewFilledElsewhereDealsTheSamePuzzle)
{
    TGameControl here, elsewhere;
    here.FormCreate(7);
    elsewhere.FormCreate(7);
    // From the second round on, the puzzles agree only if elsewhere goes on drawing where the fill
    // stopped, so one round would not be enough.
    for (int k = 0; k < 3; ++k) {
        here.Run(TCommand::New);
        std::optional<TNewFill> started = elsewhere.StartNew();
        ASSERT_TRUE(started);
        TNewFill &fill = *started;
        // The window is blocked meanwhile: input reaches no game.
        elsewhere.Select(0, 0);
        elsewhere.Run(TCommand::Size4);
        EXPECT_FALSE(elsewhere.StartNew());
        // The search works on the fill's own members and does not touch the game, which is what
        // lets it run on another thread.
        FillPuzzle(fill.aPuzzle, fill.numbers, fill.size, fill.random);
        elsewhere.FinishNew(fill);
        EXPECT_EQ(State(elsewhere).aPuzzle, State(here).aPuzzle);
        EXPECT_EQ(State(elsewhere).iNextSize, 5);
        // A blocked click that got through to a white field would show here as "selected".
        EXPECT_EQ(elsewhere.View().fields[0][0].name, here.View().fields[0][0].name);
    }
}

// What a front end shows, after each input, on the example game: the field's look,
// name and selection, the switched buttons, the marks and the box.
struct ViewCase {
    const char *events;
    int r, c;
    TColor fill;
    const char *caption;
    const char *name;
    // Not the same as a red fill: after "c 0 0 n 2" the field is lime and still selected. Done
    // then drops the selection while the lime stays.
    bool selected;
    bool done, clearAll, show;
    // False in each row, because Play closes Done's box at once.
    bool message;
};

const ViewCase kViewCases[] = {
    {"", 0, 0, clWhite, "", "Row 1, column 1: empty", false, true, true, false, false},
    {"", 0, 2, clBlack, "5", "Row 1, column 3: black, sum 5", false, true, true, false, false},
    {"c 0 0", 0, 0, clRed, "", "Row 1, column 1: selected", true, true, true, false, false},
    {"c 0 0 n 2", 0, 0, clLime, "2", "Row 1, column 1: 2", true, true, true, false, false},
    {"c 0 0 n 2 c 0 0", 0, 0, clRed, "2", "Row 1, column 1: selected, 2", true, true, true, false,
     false},
    {"c 0 0 n 2 d", 0, 0, clLime, "2", "Row 1, column 1: 2", false, false, false, true, false},
    {"c 0 0 n 2 d s", 0, 0, clLime, "1", "Row 1, column 1: 1", false, false, false, false, false},
};

TEST(GameControl, ViewShowsEachInput)
{
    for (const ViewCase &t : kViewCases) {
        TGameControl game = ExampleGame();
        Play(game, t.events);
        const TView view = game.View();
        const TFieldView &field = view.fields[t.r][t.c];
        EXPECT_EQ(field.shape.BrushColor, t.fill) << t.events;
        EXPECT_EQ(field.caption.Caption, t.caption) << t.events;
        EXPECT_EQ(field.caption.FontColor, t.fill == clBlack ? clWhite : clBlack) << t.events;
        EXPECT_EQ(field.name, t.name) << t.events;
        EXPECT_EQ(field.selected, t.selected) << t.events;
        EXPECT_EQ(view.Enabled(TCommand::Done), t.done) << t.events;
        EXPECT_EQ(view.Enabled(TCommand::ClearAll), t.clearAll) << t.events;
        EXPECT_EQ(view.Enabled(TCommand::Show), t.show) << t.events;
        EXPECT_TRUE(view.Enabled(TCommand::New) && view.Enabled(TCommand::Number1)) << t.events;
        EXPECT_EQ(view.message.has_value(), t.message) << t.events;
        // The example board is 4 x 4, so the field at 4, 4 lies outside it and has to stay hidden.
        EXPECT_FALSE(view.fields[4][4].shape.Visible || view.fields[4][4].caption.Visible);
    }
}

// Each option group shows one mark, the setting the next New takes.
TEST(GameControl, MarksFollowTheNextSizeAndLevel)
{
    TGameControl game;
    game.FormCreate(1);
    // One sign per item, in the order Size4, Size5, Size6, Level1, Level2: "-+--+" is size 5 at
    // Level 2.
    const auto marks = [&game] {
        const TView view = game.View();
        std::string out;
        for (const TCommand item : {TCommand::Size4, TCommand::Size5, TCommand::Size6,
                                    TCommand::Level1, TCommand::Level2})
            out += view.Checked(item) ? '+' : '-';
        return out;
    };
    EXPECT_EQ(marks(), "-+--+");
    game.Run(TCommand::Size6);
    game.Run(TCommand::Level1);
    EXPECT_EQ(marks(), "--++-");
    game.Run(TCommand::New);
    // The mark moves with the choice, without another New; the board itself is still 6 x 6 here.
    game.Run(TCommand::Size4);
    EXPECT_EQ(marks(), "+--+-");
    EXPECT_FALSE(game.View().Checked(TCommand::New));
}

} // namespace
