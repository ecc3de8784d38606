#pragma once

#include "game_control.h"
#include "test_boards.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// 1 2 . . / . . 1 2 / 2 1 . . / . . 2 1 with sums 5 3 / 6 7 / 7 6 / 3 5.
inline tallimo::TGameControl ExampleGame()
{
    tallimo::TGameControl game;
    game.iSize = 4;
    game.iNumbers = 2;
    game.aPuzzle = PuzzleFromRows({{1, 2, 0, 0}, {0, 0, 1, 2}, {2, 1, 0, 0}, {0, 0, 2, 1}});
    tallimo::LoadPuzzle(game.board, game.aPuzzle, game.iSize);
    game.commands = {true, true, false};
    return game;
}

// Writes the generated solution through clicks and number buttons.
inline void FillWithSolution(tallimo::TGameControl &game)
{
    for (int r = 0; r < game.iSize; ++r)
        for (int c = 0; c < game.iSize; ++c)
            if (game.board.shGrid[r][c].BrushColor != tallimo::clBlack) {
                game.laGridClick(r, c);
                game.btNumberClick(std::to_string(game.aPuzzle[r][c]));
            }
}

// Plays a line of events: "c R C" click, "n D" number button, "x" Clear,
// "a" Clear all, "d" Done (box closed at once), "s" Show.
inline void Play(tallimo::TGameControl &game, const std::string &events)
{
    std::istringstream in(events);
    std::string event;
    while (in >> event) {
        if (event == "c") {
            int r = 0, c = 0;
            in >> r >> c;
            game.laGridClick(r, c);
        } else if (event == "n") {
            std::string digit;
            in >> digit;
            game.btNumberClick(digit);
        } else if (event == "x") {
            game.btNumberClick("");
        } else if (event == "a") {
            game.btClearAllClick();
        } else if (event == "d") {
            game.btDoneClick();
            game.btDoneBoxClosed();
        } else if (event == "s") {
            game.btShowClick();
        } else {
            FAIL() << "unknown event " << event;
        }
    }
}
