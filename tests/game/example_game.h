#pragma once

#include "command.h"
#include "game_control.h"
#include "game_control_probe.h"
#include "test_boards.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// 1 2 . . / . . 1 2 / 2 1 . . / . . 2 1 with sums 5 3 / 6 7 / 7 6 / 3 5.
inline tallimo::TGameControl ExampleGame()
{
    tallimo::TGameControl game;
    tallimo::TGameControlProbe::Load(
        game, 4, 2, PuzzleFromRows({{1, 2, 0, 0}, {0, 0, 1, 2}, {2, 1, 0, 0}, {0, 0, 2, 1}}));
    return game;
}

inline tallimo::TCommand NumberCommand(int digit)
{
    return static_cast<tallimo::TCommand>(static_cast<int>(tallimo::TCommand::Number1) + digit - 1);
}

// Writes the generated solution through clicks and number buttons.
inline void FillWithSolution(tallimo::TGameControl &game)
{
    const auto state = tallimo::State(game);
    for (int r = 0; r < state.iSize; ++r)
        for (int c = 0; c < state.iSize; ++c)
            if (state.board.shGrid[r][c].BrushColor != tallimo::clBlack) {
                game.Select(r, c);
                game.Run(NumberCommand(state.aPuzzle[r][c]));
            }
}

// Plays a line of events: "c R C" click, "n D" number button, "x" Clear,
// "a" Clear all, "d" Done (box closed at once), "s" Show.
inline void Play(tallimo::TGameControl &game, const std::string &events)
{
    using tallimo::TCommand;
    std::istringstream in(events);
    std::string event;
    while (in >> event) {
        if (event == "c") {
            int r = 0, c = 0;
            in >> r >> c;
            game.Select(r, c);
        } else if (event == "n") {
            int digit = 0;
            in >> digit;
            game.Run(NumberCommand(digit));
        } else if (event == "x") {
            game.Run(TCommand::Clear);
        } else if (event == "a") {
            game.Run(TCommand::ClearAll);
        } else if (event == "d") {
            game.Run(TCommand::Done);
            game.MessageClosed();
        } else if (event == "s") {
            game.Run(TCommand::Show);
        } else {
            FAIL() << "unknown event " << event;
        }
    }
}
