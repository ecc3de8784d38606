#pragma once

// The game control's state, for the tests' fixtures and for their checks of what
// no control shows (the puzzle, N, the settings); the front ends see only View().

#include "game_control.h"

#include <cstdint>

namespace tallimo {

struct TGameControlProbe {
    struct TState {
        const std::int32_t &iNextSize;
        const std::int32_t &iSize;
        const std::int32_t &iNextLevel;
        const std::int32_t &iLevel;
        const std::int32_t &iNumbers;
        const std::int32_t &iSelRow;
        const std::int32_t &iSelCol;
        const TPuzzle &aPuzzle;
        const TBoard &board;
        const TRandom &random;
    };

    static TState State(const TGameControl &game)
    {
        return {game.iNextSize, game.iSize,   game.iNextLevel, game.iLevel, game.iNumbers,
                game.iSelRow,   game.iSelCol, game.aPuzzle,    game.board,  game.random};
    }

    // Another seed for the draws to come, as a new run would have, the board kept.
    static void Seed(TGameControl &game, std::uint64_t seed) { game.random.Seed(seed); }

    // A puzzle on the board as New leaves it, without New's draws.
    static void Load(TGameControl &game, int size, std::int32_t numbers, const TPuzzle &puzzle)
    {
        game.iSize = size;
        game.iNumbers = numbers;
        game.aPuzzle = puzzle;
        ShowFieldsInUse(game.board, size);
        LoadPuzzle(game.board, game.aPuzzle, size);
        game.switches = {true, true, false};
    }
};

inline TGameControlProbe::TState State(const TGameControl &game)
{
    return TGameControlProbe::State(game);
}

} // namespace tallimo
