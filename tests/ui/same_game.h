/*
 * Compares two games by value, so that a test can run a command on a copy and then hold the live
 * game against it. SameState compares the plain fields and the puzzle itself, leaves the squares
 * to SameBoard and groups switches and marks into tuples. The random source is not compared: games
 * that differ only there count as the same.
 */
#pragma once

#include "game_control.h"

#include <tuple>

// Whether two games hold the same settings, puzzle, board, selection, switches and
// marks: what a window shows and what the next event reads.
inline bool SameBoard(const tallimo::TBoard &a, const tallimo::TBoard &b)
{
    // Squares outside the current puzzle size are compared too, so a leftover caption there counts
    // as a difference.
    for (int r = 0; r < tallimo::kMaxSize; ++r) {
        for (int c = 0; c < tallimo::kMaxSize; ++c) {
            const tallimo::TShape &sa = a.shGrid[r][c];
            const tallimo::TShape &sb = b.shGrid[r][c];
            const tallimo::TCaption &ca = a.laGrid[r][c];
            const tallimo::TCaption &cb = b.laGrid[r][c];
            if (sa.Visible != sb.Visible || sa.BrushColor != sb.BrushColor ||
                ca.Visible != cb.Visible || ca.Caption != cb.Caption ||
                ca.FontColor != cb.FontColor)
                return false;
        }
    }
    return true;
}

inline bool SameState(const tallimo::TGameControl &a, const tallimo::TGameControl &b)
{
    // A member missing from these tuples can differ unnoticed.
    const auto commands = [](const tallimo::TCommands &x) {
        return std::tuple(x.Done, x.ClearAll, x.Show);
    };
    const auto marks = [](const tallimo::TOptionMarks &x) {
        return std::tuple(x.Size4, x.Size5, x.Size6, x.Level1, x.Level2);
    };
    return a.iNextSize == b.iNextSize && a.iSize == b.iSize && a.iNextLevel == b.iNextLevel &&
           a.iLevel == b.iLevel && a.iNumbers == b.iNumbers && a.iSelRow == b.iSelRow &&
           a.iSelCol == b.iSelCol && a.aPuzzle == b.aPuzzle && SameBoard(a.board, b.board) &&
           commands(a.commands) == commands(b.commands) && marks(a.marks) == marks(b.marks);
}
