/*
 * Runs one game: commands, field clicks and the closing of the result box change the board, the
 * settings and the switches, and View copies the outcome into a snapshot for the front end.
 * FormCreate seeds the random source that every later puzzle continues. New has two halves,
 * StartNew and FinishNew, which Run joins with a fill on the pool and a front end may call apart.
 * Input is ignored between those halves, and again from Done until MessageClosed.
 */
#include "game_control.h"

#include "check.h"
#include "field_name.h"
#include "generator.h"

#include <cassert>
#include <utility>

namespace tallimo {

TGameControl::TGameControl() : TGameControl(std::make_shared<TSearchPool>(1U)) {}

TGameControl::TGameControl(std::shared_ptr<TSearchPool> pool) : pool(std::move(pool)) {}

void TGameControl::FormCreate(std::uint64_t seed)
{
    random.Seed(seed);
    iNextSize = 5;
    iNextLevel = 2;
    iSelRow = -1;
    iSelCol = -1;
}

void TGameControl::Run(TCommand command)
{
    assert(!IsLocal(command) && command != TCommand::None);
    if (Blocked() || !Enabled(command))
        return;
    switch (command) {
    case TCommand::New: {
        std::optional<TNewFill> fill = StartNew();
        assert(fill); // not blocked, as checked above
        pool->Fill(fill->aPuzzle, fill->numbers, fill->size, fill->random);
        return FinishNew(*fill);
    }
    case TCommand::Size4:
    case TCommand::Size5:
    case TCommand::Size6:
        // Relies on the sizes standing in a row in TCommand: Size6 is two after Size4, so 4 + 2 =
        // 6. The board in play keeps iSize until the next StartNew.
        iNextSize = 4 + static_cast<int>(command) - static_cast<int>(TCommand::Size4);
        return;
    case TCommand::Level1:
    case TCommand::Level2:
        iNextLevel = 1 + static_cast<int>(command) - static_cast<int>(TCommand::Level1);
        return;
    case TCommand::Number1:
    case TCommand::Number2:
    case TCommand::Number3:
    case TCommand::Number4:
        return WriteNumber(
            board,
            std::to_string(1 + static_cast<int>(command) - static_cast<int>(TCommand::Number1)),
            iSelRow, iSelCol);
    case TCommand::Clear:
        return WriteNumber(board, "", iSelRow, iSelCol);
    case TCommand::ClearAll:
        return ClearAll();
    case TCommand::Done:
        return Done();
    case TCommand::Show:
        return Show();
    default:
        break;
    }
}

void TGameControl::Select(int r, int c)
{
    assert(r >= 0 && r < kMaxSize && c >= 0 && c < kMaxSize);
    if (!Blocked())
        SelectField(board, r, c, iSelRow, iSelCol);
}

// Done's commands switch only once its box is closed.
void TGameControl::MessageClosed()
{
    // Closing when no box is open changes nothing, so a repeated call is harmless.
    if (!verdict)
        return;
    // Only a wrong answer unlocks Show; after a right one it stays as FinishNew left it, off.
    if (!verdict->Solved)
        switches.Show = true;
    switches.Done = false;
    switches.ClearAll = false;
    verdict.reset();
}

// GeneratePuzzle's draws, split at the fill.
std::optional<TNewFill> TGameControl::StartNew()
{
    if (Blocked())
        return std::nullopt;
    searching = true;
    iSize = iNextSize;
    iLevel = iNextLevel;
    iSelRow = -1;
    iSelCol = -1;
    ShowFieldsInUse(board, iSize);
    // Must come before the copy of random below, so that the fill starts after N's draw. A draw is
    // taken even when the range has one value, as for size 4.
    iNumbers = DrawNumbers(iSize, iLevel, random);
    return TNewFill{iSize, iNumbers, random, {}};
}

void TGameControl::FinishNew(const TNewFill &fill)
{
    assert(searching && fill.size == iSize && fill.numbers == iNumbers);
    searching = false;
    aPuzzle = fill.aPuzzle;
    // Without this the next New would start again from the fill's first draw and repeat its
    // sequence.
    random = fill.random;
    // Has to precede LoadPuzzle, which expects the negated sums in the black fields and turns them
    // positive.
    ComputeSums(aPuzzle, iSize);
    LoadPuzzle(board, aPuzzle, iSize);
    switches.Done = true;
    switches.ClearAll = true;
    switches.Show = false;
}

// Looks at the switches alone, so a blocked game still shows its commands as enabled.
bool TGameControl::Enabled(TCommand command) const
{
    switch (command) {
    case TCommand::Done:
        return switches.Done;
    case TCommand::ClearAll:
        return switches.ClearAll;
    case TCommand::Show:
        return switches.Show;
    default:
        return true;
    }
}

void TGameControl::ClearAll()
{
    ClearWhiteFields(board, iSize);
    iSelRow = -1;
    iSelCol = -1;
}

void TGameControl::Show()
{
    ShowSolution(board, aPuzzle, iSize);
    switches.Show = false;
}

// Each puzzle is checked once: its box is open until MessageClosed, and Done is off
// after it.
void TGameControl::Done()
{
    iSelRow = -1;
    iSelCol = -1;
    const bool solved = CheckSolution(board, iSize, iNumbers, aPuzzle);
    verdict = TVerdict{solved, solved ? kSolvedText : kNotSolvedText};
}

TView TGameControl::View() const
{
    TView view;
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            TFieldView &field = view.fields[r][c];
            field.shape = board.shGrid[r][c];
            field.caption = board.laGrid[r][c];
            field.name = FieldAccessibleName(board, r, c);
            // Follows the indexes, not the fill: after Done a field still painted red is named
            // "selected" but has false here.
            field.selected = r == iSelRow && c == iSelCol;
        }
    }
    for (std::size_t k = 0; k < kCommandCount; ++k)
        view.enabled[k] = Enabled(static_cast<TCommand>(k));
    // The option items' marks follow the settings they choose, one of each group.
    view.checked[static_cast<std::size_t>(TCommand::Size4) + iNextSize - 4] = true;
    view.checked[static_cast<std::size_t>(TCommand::Level1) + iNextLevel - 1] = true;
    if (verdict)
        view.message = verdict->Text;
    return view;
}

} // namespace tallimo
