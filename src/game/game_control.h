#pragma once

#include "board.h"
#include "command.h"
#include "puzzle.h"
#include "random.h"
#include "search_pool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tallimo {

// What one field shows: its square, its caption, and what a screen reader says of it.
struct TFieldView {
    TShape shape;
    TCaption caption;
    std::string name;
    bool selected = false;
};

// What every control shows at one moment. A front end maps this onto its controls
// and keeps nothing of the game's: Done's box is here too, until it is closed.
struct TView {
    // Each field initialises itself; braces here would crash clang-tidy 14.
    std::array<std::array<TFieldView, kMaxSize>, kMaxSize> fields;
    std::array<bool, kCommandCount> enabled{};
    std::array<bool, kCommandCount> checked{};
    std::optional<std::string> message;

    bool Enabled(TCommand command) const { return enabled[static_cast<std::size_t>(command)]; }
    bool Checked(TCommand command) const { return checked[static_cast<std::size_t>(command)]; }
};

// New's fill, handed to a search elsewhere and handed back filled: the size and N
// to fill for, and the random source at the fill's first draw, which the search
// leaves after its last.
struct TNewFill {
    int size = 0;
    std::int32_t numbers = 0;
    TRandom random;
    TPuzzle aPuzzle{};
};

// The settings and running state of one game, and the one door to them: every
// input is a control's command, a field's selection or a box closed, and View()
// says what the window shows. The window owns one.
class TGameControl {
public:
    // New's fill on the caller's thread alone.
    TGameControl();
    // New's fill searched by `pool`, which copies of the game share.
    explicit TGameControl(std::shared_ptr<TSearchPool> pool);

    // Defaults and the run's only seeding; the window then triggers New.
    void FormCreate(std::uint64_t seed);

    // What a control or menu item does; the front end's own commands (IsLocal) are
    // not the game's. A disabled command does nothing.
    void Run(TCommand command);
    // A click on the caption of field (r, c), 0-based within the board.
    void Select(int r, int c);
    // The box that View() asked for has been closed.
    void MessageClosed();

    // New with its fill searched elsewhere: the fill to search, which FinishNew takes
    // back. In between the game takes no input, as its window is blocked; none while
    // the game takes no input.
    std::optional<TNewFill> StartNew();
    void FinishNew(const TNewFill &fill);

    TView View() const;

private:
    friend struct TGameControlProbe; // the tests' fixtures and checks

    struct TSwitches {
        bool Done = true;
        bool ClearAll = true;
        bool Show = true;
    };

    struct TVerdict {
        bool Solved = false;
        std::string Text;
    };

    bool Enabled(TCommand command) const;
    // While New searches or a box is open, as the window then takes no input.
    bool Blocked() const { return searching || verdict.has_value(); }
    void Done();
    void ClearAll();
    void Show();

    std::int32_t iNextSize = 5;
    std::int32_t iSize = 5;
    std::int32_t iNextLevel = 2;
    std::int32_t iLevel = 2;
    std::int32_t iNumbers = 0;
    std::int32_t iSelRow = -1;
    std::int32_t iSelCol = -1;
    TPuzzle aPuzzle{};
    TBoard board;
    TSwitches switches;
    // From Done until its box is closed: what the box shows.
    std::optional<TVerdict> verdict;
    TRandom random;
    std::shared_ptr<TSearchPool> pool;
    bool searching = false; // from StartNew until FinishNew
};

} // namespace tallimo
