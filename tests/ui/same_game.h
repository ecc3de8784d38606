/*
 * Turns a game into plain values and compares two games by those values. CopyOf reads settings,
 * puzzle, board and selection through State, and the switches and check marks through the game's
 * view. SameState on two games copies both and compares the copies, so one list of fields decides
 * what counts as equal. A test can copy a game, edit the copy and compare it with the game after
 * an event.
 */
#pragma once

#include "game_control.h"
#include "game_control_probe.h"

#include <tuple>

// A game's settings, puzzle, board, selection, switches and marks as one value: what
// a window shows and what the next event reads, which a test changes to say what it
// expects after an event.
struct TSwitchesShown {
    // These defaults serve a value built by hand; CopyOf replaces all three with what the view
    // reports.
    bool Done = true;
    bool ClearAll = true;
    bool Show = false;
};

struct TMarksShown {
    bool Size4, Size5, Size6, Level1, Level2;
};

struct TGameCopy {
    std::int32_t iNextSize, iSize, iNextLevel, iLevel, iNumbers, iSelRow, iSelCol;
    tallimo::TPuzzle aPuzzle;
    tallimo::TBoard board;
    TSwitchesShown commands;
    TMarksShown marks;
};

inline TGameCopy CopyOf(const tallimo::TGameControl &game)
{
    using tallimo::TCommand;
    const auto state = tallimo::State(game);
    const tallimo::TView view = game.View();
    // The initialisers are positional and must follow the member order of TGameCopy and its nested
    // structs. Two swapped flags or two swapped numbers would still compile and make comparisons
    // misleading.
    return {state.iNextSize,
            state.iSize,
            state.iNextLevel,
            state.iLevel,
            state.iNumbers,
            state.iSelRow,
            state.iSelCol,
            state.aPuzzle,
            state.board,
            {view.Enabled(TCommand::Done), view.Enabled(TCommand::ClearAll),
             view.Enabled(TCommand::Show)},
            {view.Checked(TCommand::Size4), view.Checked(TCommand::Size5),
             view.Checked(TCommand::Size6), view.Checked(TCommand::Level1),
             view.Checked(TCommand::Level2)}};
}

inline bool SameBoard(const tallimo::TBoard &a, const tallimo::TBoard &b)
{
    // Covers the full kMaxSize grid rather than the size in play, so a leftover colour or caption
    // in a hidden field also counts as a difference.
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

inline bool SameState(const TGameCopy &a, const TGameCopy &b)
{
    // The plain structs have no equality operator, so their flags are put into tuples, which do. A
    // flag added to a struct must be added here too, or differences in it go unnoticed.
    const auto commands = [](const TSwitchesShown &x) {
        return std::tuple(x.Done, x.ClearAll, x.Show);
    };
    const auto marks = [](const TMarksShown &x) {
        return std::tuple(x.Size4, x.Size5, x.Size6, x.Level1, x.Level2);
    };
    return a.iNextSize == b.iNextSize && a.iSize == b.iSize && a.iNextLevel == b.iNextLevel &&
           a.iLevel == b.iLevel && a.iNumbers == b.iNumbers && a.iSelRow == b.iSelRow &&
           a.iSelCol == b.iSelCol && a.aPuzzle == b.aPuzzle && SameBoard(a.board, b.board) &&
           commands(a.commands) == commands(b.commands) && marks(a.marks) == marks(b.marks);
}

inline bool SameState(const tallimo::TGameControl &a, const tallimo::TGameControl &b)
{
    return SameState(CopyOf(a), CopyOf(b));
}
