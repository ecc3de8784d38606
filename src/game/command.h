#pragma once

// What a control or menu item does, said once: the window definition names each
// control's command, the game control runs it, and every front end only shows it.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tallimo {

enum class TCommand {
    None, // a control without an event: a text, a memo, a menu, a separator
    New,
    Size4,
    Size5,
    Size6,
    Level1,
    Level2,
    Number1,
    Number2,
    Number3,
    Number4,
    Clear,
    ClearAll,
    Done,
    Show,
    // What only a front end does; the game has no part in them.
    Exit,
    Copyright,
    Website,
    About,
};

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(TCommand::About) + 1;

// In the enum's order; the web page and the tests' scripts name commands by them.
inline constexpr std::array<std::string_view, kCommandCount> kCommandNames = {
    "None",    "New",     "Size4",     "Size5",   "Size6", "Level1",   "Level2",
    "Number1", "Number2", "Number3",   "Number4", "Clear", "ClearAll", "Done",
    "Show",    "Exit",    "Copyright", "Website", "About",
};

constexpr std::string_view CommandName(TCommand command)
{
    return kCommandNames[static_cast<std::size_t>(command)];
}

constexpr std::optional<TCommand> CommandOf(std::string_view name)
{
    for (std::size_t k = 0; k < kCommandNames.size(); ++k)
        if (kCommandNames[k] == name)
            return static_cast<TCommand>(k);
    return std::nullopt;
}

constexpr bool IsLocal(TCommand command)
{
    return command >= TCommand::Exit;
}

} // namespace tallimo
