#pragma once

#include "board.h"
#include "command.h"
#include "puzzle.h"
#include "random.h"
#include "search_pool.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tallimo {

// Availability of the three commands that the others switch.
struct TCommands {
    bool Done = true;
    bool ClearAll = true;
    bool Show = true;
};

// Check marks of the option items; the handlers alone keep one of each group set.
struct TOptionMarks {
    bool Size4 = false;
    bool Size5 = true;
    bool Size6 = false;
    bool Level1 = false;
    bool Level2 = true;
};

struct TVerdict {
    bool Solved = false;
    std::string Text;
};

// The settings and running state of one game, and the commands on them. The window
// owns one, routes its events here and shows what these fields say.
class TGameControl {
public:
    // Defaults and the run's only seeding; the window then triggers New.
    void FormCreate(std::uint64_t seed);

    // The front ends' one entry point for what a control or menu item does; the
    // front end's own commands (IsLocal) are not the game's. A disabled command does
    // nothing.
    void Run(TCommand command);
    bool Enabled(TCommand command) const;
    bool Checked(TCommand command) const;

    void mPuzzleNewClick();
    // New in two halves around its fill, for a front end that searches elsewhere: after
    // BeginNew, aPuzzle and random are filled for iNumbers and iSize as FillPuzzle
    // would fill them, and EndNew shows the puzzle.
    void BeginNew();
    void EndNew();

    void mOptionsSize4Click() { ChooseSize(4); }
    void mOptionsSize5Click() { ChooseSize(5); }
    void mOptionsSize6Click() { ChooseSize(6); }
    void mOptionsLevel1Click() { ChooseLevel(1); }
    void mOptionsLevel2Click() { ChooseLevel(2); }

    void laGridClick(int r, int c) { SelectField(board, r, c, iSelRow, iSelCol); }
    void btNumberClick(const std::string &text) { WriteNumber(board, text, iSelRow, iSelCol); }
    void btClearAllClick();
    void btShowClick();

    // Done is split around its message box: the check forgets the selection and
    // keeps the verdict for the box; the commands switch once the box is closed.
    void btDoneClick();
    void btDoneBoxClosed();

    std::int32_t iNextSize = 5;
    std::int32_t iSize = 5;
    std::int32_t iNextLevel = 2;
    std::int32_t iLevel = 2;
    std::int32_t iNumbers = 0;
    std::int32_t iSelRow = -1;
    std::int32_t iSelCol = -1;
    TPuzzle aPuzzle{};
    TBoard board;
    TCommands commands;
    TOptionMarks marks;
    // From Done until its box is closed: what the box shows.
    std::optional<TVerdict> verdict;
    TRandom random;
    // New's search threads, made once; copies of the game share them.
    std::shared_ptr<TSearchPool> pool = std::make_shared<TSearchPool>(1U);

private:
    void ChooseSize(int size);
    void ChooseLevel(int level);
};

} // namespace tallimo
