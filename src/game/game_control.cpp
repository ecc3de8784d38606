#include "game_control.h"

#include "check.h"
#include "generator.h"
#include "search_pool.h"

namespace tallimo {

void TGameControl::FormCreate(std::uint64_t seed)
{
    random.Seed(seed);
    iNextSize = 5;
    iNextLevel = 2;
    iSelRow = -1;
    iSelCol = -1;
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
    iSize = iNextSize;
    iLevel = iNextLevel;
    iSelRow = -1;
    iSelCol = -1;
    ShowFieldsInUse(board, iSize);
    iNumbers = DrawNumbers(iSize, iLevel, random);
}

void TGameControl::EndNew()
{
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

TVerdict TGameControl::btDoneClick()
{
    iSelRow = -1;
    iSelCol = -1;
    const bool solved = CheckSolution(board, iSize, iNumbers, aPuzzle);
    return {solved, solved ? kSolvedText : kNotSolvedText};
}

void TGameControl::btDoneBoxClosed(const TVerdict &verdict)
{
    if (!verdict.Solved)
        commands.Show = true;
    commands.Done = false;
    commands.ClearAll = false;
}

} // namespace tallimo
