/*
 * Runs one game as a cycle. New copies the chosen size and level, draws N, fills the puzzle and
 * shows it; Done stores a verdict, and closing its box switches the commands. Before the first
 * New, FormCreate must seed the generator that both the draw of N and the fill advance, so their
 * order decides which puzzle a seed gives.
 */
#include "game_control.h"

#include "check.h"
#include "generator.h"
#include "search_pool.h"

#include <cassert>

namespace tallimo {

void TGameControl::FormCreate(std::uint64_t seed)
{
    random.Seed(seed);
    // The check marks are not touched here; their defaults already show size 5 and level 2, so
    // change both together.
    iNextSize = 5;
    iNextLevel = 2;
    iSelRow = -1;
    iSelCol = -1;
}

void TGameControl::Run(TCommand command)
{
    switch (command) {
    case TCommand::New:
        return mPuzzleNewClick();
    case TCommand::Size4:
        return mOptionsSize4Click();
    case TCommand::Size5:
        return mOptionsSize5Click();
    case TCommand::Size6:
        return mOptionsSize6Click();
    case TCommand::Level1:
        return mOptionsLevel1Click();
    case TCommand::Level2:
        return mOptionsLevel2Click();
    case TCommand::Number1:
        return btNumberClick("1");
    case TCommand::Number2:
        return btNumberClick("2");
    case TCommand::Number3:
        return btNumberClick("3");
    case TCommand::Number4:
        return btNumberClick("4");
    case TCommand::Clear:
        return btNumberClick("");
    case TCommand::ClearAll:
        return btClearAllClick();
    case TCommand::Done:
        return btDoneClick();
    case TCommand::Show:
        return btShowClick();
    case TCommand::None:
    case TCommand::Exit:
    case TCommand::Copyright:
    case TCommand::Website:
    case TCommand::About:
        break;
    }
    // A negated string literal is false, so this fires whenever it is reached; with NDEBUG such a
    // command does nothing.
    assert(!"a control without a command, or the front end's own, reached the game");
}

bool TGameControl::Enabled(TCommand command) const
{
    switch (command) {
    case TCommand::Done:
        return commands.Done;
    case TCommand::ClearAll:
        return commands.ClearAll;
    case TCommand::Show:
        return commands.Show;
    default:
        return true;
    }
}

bool TGameControl::Checked(TCommand command) const
{
    switch (command) {
    case TCommand::Size4:
        return marks.Size4;
    case TCommand::Size5:
        return marks.Size5;
    case TCommand::Size6:
        return marks.Size6;
    case TCommand::Level1:
        return marks.Level1;
    case TCommand::Level2:
        return marks.Level2;
    default:
        return false;
    }
}

void TGameControl::mPuzzleNewClick()
{
    BeginNew();
    pool->Fill(aPuzzle, iNumbers, iSize, random);
    EndNew();
}

// GeneratePuzzle's draws, split at the fill.
void TGameControl::BeginNew()
{
    // Size and level take effect here, so changing an option during a game leaves the current
    // board and its check alone.
    iSize = iNextSize;
    iLevel = iNextLevel;
    iSelRow = -1;
    iSelCol = -1;
    ShowFieldsInUse(board, iSize);
    // Size 5 at level 2 has the range 3 to 4, so N is 3 + Draw(2); size 4 at level 2 has just 3,
    // yet still makes its draw.
    iNumbers = DrawNumbers(iSize, iLevel, random);
}

void TGameControl::EndNew()
{
    // The sums must come first: they turn each 0 into a negated sum, which LoadPuzzle recognises
    // as black and makes positive.
    ComputeSums(aPuzzle, iSize);
    LoadPuzzle(board, aPuzzle, iSize);
    commands.Done = true;
    commands.ClearAll = true;
    commands.Show = false;
}

void TGameControl::ChooseSize(int size)
{
    marks.Size4 = size == 4;
    marks.Size5 = size == 5;
    marks.Size6 = size == 6;
    iNextSize = size;
}

void TGameControl::ChooseLevel(int level)
{
    marks.Level1 = level == 1;
    marks.Level2 = level == 2;
    iNextLevel = level;
}

// A disabled button ignores clicks; the guards keep the model honest when a caller
// does not go through a button.
void TGameControl::btClearAllClick()
{
    if (!commands.ClearAll)
        return;
    ClearWhiteFields(board, iSize);
    // Clearing also turns a red field white, so the indices must not go on naming it.
    iSelRow = -1;
    iSelCol = -1;
}

void TGameControl::btShowClick()
{
    if (!commands.Show)
        return;
    ShowSolution(board, aPuzzle, iSize);
    commands.Show = false;
}

// Each puzzle is checked once: a second Done before the box closes counts for none.
void TGameControl::btDoneClick()
{
    if (!commands.Done || verdict)
        return;
    iSelRow = -1;
    iSelCol = -1;
    const bool solved = CheckSolution(board, iSize, iNumbers, aPuzzle);
    verdict = TVerdict{solved, solved ? kSolvedText : kNotSolvedText};
}

void TGameControl::btDoneBoxClosed()
{
    if (!verdict)
        return;
    // Only a failed check unlocks Show; after a solved one it stays off, as EndNew left it. Done
    // stays off until the next New, so the shown solution cannot be handed in.
    if (!verdict->Solved)
        commands.Show = true;
    commands.Done = false;
    commands.ClearAll = false;
    verdict.reset();
}

} // namespace tallimo
