#pragma once

// The main window as the design defines it: its controls with their places, sizes,
// fonts and texts, the tab order, the menu and the texts of the boxes. Plain data,
// so that every front end builds the same window from it. Positions are unscaled
// pixels of the client area below the menu bar. Each control and menu item names
// its command, which every front end runs through the game control.

#include "color.h"
#include "command.h"
#include "tallimo_identity.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tallimo::window {

inline constexpr std::string_view kName = "fTallimo";
inline constexpr std::string_view kTitle = "Tallimo";
inline constexpr int kLeft = 314;
inline constexpr int kTop = 8;
inline constexpr int kClientWidth = 1040;
inline constexpr int kClientHeight = 567;
inline constexpr int kMenuHeight = 25;
// The window's font, which the memos and buttons use.
inline constexpr int kFontHeight = 17;

enum class TKind { StaticText, Memo, Button };

struct TRect {
    int left, top, width, height;
};

// A control that is not a field. tabOrder -1: not a tab stop.
struct TControl {
    std::string_view name;
    TKind kind;
    TRect box;
    std::string_view text; // caption, or the memo's lines joined by '\n'
    int fontHeight;
    bool bold;
    int tabOrder;
    TCommand command;
};

inline constexpr std::string_view kRulesText =
    "Tallimo rules:\n"
    "\n"
    "1. In the white grid fields, write numbers from 1 to N (N = number of white fields in a "
    "row/column).\n"
    "2. In each row and each column, each number must be written exactly once.\n"
    "3. The numbers in the black fields are the sums of the numbers in the white "
    "neighbor-fields.";

inline constexpr std::string_view kHelpText =
    "Tallimo application help:\n"
    "\n"
    "Click the field, where you want to place a number, then click a number button to write it "
    "into the selected field. Use the \"Clear\" button to clear the selected field.\n"
    "\n"
    "When you have written all your numbers, push the \"Done\" button to check the solution.";

// In the order of the window definition, the board's fields left out (below).
// clang-format off
inline constexpr std::array kControls = {
    TControl{"StaticText1", TKind::StaticText, {317, 6, 406, 30}, "Logic game: Tallimo.", 20, true,
             -1, TCommand::None},
    TControl{"edRules", TKind::Memo, {8, 51, 1025, 130}, kRulesText, kFontHeight, false, -1,
             TCommand::None},
    TControl{"edHelp", TKind::Memo, {400, 200, 633, 176}, kHelpText, kFontHeight, false, -1,
             TCommand::None},
    TControl{"btShow", TKind::Button, {939, 529, 94, 31}, "Show", kFontHeight, false, -1,
             TCommand::Show},
    TControl{"btDone", TKind::Button, {820, 529, 94, 31}, "Done", kFontHeight, false, 0,
             TCommand::Done},
    TControl{"bt1", TKind::Button, {400, 395, 31, 31}, "1", kFontHeight, false, 41,
             TCommand::Number1},
    TControl{"bt2", TKind::Button, {460, 395, 31, 31}, "2", kFontHeight, false, 42,
             TCommand::Number2},
    TControl{"bt3", TKind::Button, {520, 395, 31, 31}, "3", kFontHeight, false, 43,
             TCommand::Number3},
    TControl{"bt4", TKind::Button, {580, 395, 31, 31}, "4", kFontHeight, false, 44,
             TCommand::Number4},
    TControl{"btClear", TKind::Button, {939, 395, 94, 31}, "Clear", kFontHeight, false, 45,
             TCommand::Clear},
    TControl{"btClearAll", TKind::Button, {939, 480, 94, 31}, "Clear all", kFontHeight, false, 46,
             TCommand::ClearAll},
};
// clang-format on

// The board's fields come in the window definition just before this control.
inline constexpr std::string_view kBoardBefore = "edHelp";

// The board: shGridRC squares and laGridRC captions, 60 pixels apart; the caption
// lies 10 pixels into its square, transparent over its fill and outline.
inline constexpr int kFieldPitch = 60;
inline constexpr int kFieldLeft = 8;
inline constexpr int kShapeTop = 200;
inline constexpr int kCaptionOffset = 10;
inline constexpr int kShapeSize = 60;
inline constexpr int kCaptionHeight = 40;
inline constexpr int kCaptionFontHeight = 25;
inline constexpr std::string_view kCaptionText = "1";
inline constexpr bool kCaptionBold = true;
inline constexpr bool kCaptionCentred = true;
inline constexpr int kOutlineWidth = 1;
inline constexpr TColor kOutlineColor = clBlack;

// The field's control names end in its row and column: laGrid23 is row 2, column 3.
inline std::string FieldName(std::string_view prefix, int r, int c)
{
    std::string name(prefix);
    name += static_cast<char>('0' + r);
    name += static_cast<char>('0' + c);
    return name;
}

inline std::string ShapeName(int r, int c)
{
    return FieldName("shGrid", r, c);
}

inline std::string CaptionName(int r, int c)
{
    return FieldName("laGrid", r, c);
}

constexpr TRect ShapeBox(int r, int c)
{
    return {kFieldLeft + kFieldPitch * c, kShapeTop + kFieldPitch * r, kShapeSize, kShapeSize};
}

constexpr TRect CaptionBox(int r, int c)
{
    return {kFieldLeft + kFieldPitch * c, kShapeTop + kCaptionOffset + kFieldPitch * r, kShapeSize,
            kCaptionHeight};
}

// The menu in order: a top-level menu, a submenu or an item of the one before it
// at a lower depth.
struct TMenuItem {
    std::string_view name;
    int depth; // 0 menu bar, 1 in a menu, 2 in a submenu
    std::string_view caption;
    bool checkable;
    bool separator;
    TCommand command;
};

// Its caption is the website's title in quotation marks, then the word website.
inline std::string WebsiteCaption()
{
    std::string caption = "\"";
    caption += identity::kWebsiteTitle;
    caption += "\" website";
    return caption;
}

inline constexpr std::array kMenu = {
    TMenuItem{"mPuzzle", 0, "Puzzle", false, false, TCommand::None},
    TMenuItem{"mPuzzleNew", 1, "New", false, false, TCommand::New},
    TMenuItem{"mPuzzleExit", 1, "Exit", false, false, TCommand::Exit},
    TMenuItem{"mOptions", 0, "Options", false, false, TCommand::None},
    TMenuItem{"mOptionsSize", 1, "Puzzle size", false, false, TCommand::None},
    TMenuItem{"mOptionsSize4", 2, "4 x 4", true, false, TCommand::Size4},
    TMenuItem{"mOptionsSize5", 2, "5 x 5", true, false, TCommand::Size5},
    TMenuItem{"mOptionsSize6", 2, "6 x 6", true, false, TCommand::Size6},
    TMenuItem{"mOptionsLevel", 1, "Difficulty", false, false, TCommand::None},
    TMenuItem{"mOptionsLevel1", 2, "Level 1", true, false, TCommand::Level1},
    TMenuItem{"mOptionsLevel2", 2, "Level 2", true, false, TCommand::Level2},
    TMenuItem{"mHelp", 0, "Help", false, false, TCommand::None},
    TMenuItem{"mHelpCopyright", 1, "Source and copyright", false, false, TCommand::Copyright},
    TMenuItem{"mHelpWebsite", 1, "", false, false, TCommand::Website},
    TMenuItem{"MenuItem1", 1, "", false, true, TCommand::None},
    TMenuItem{"mHelpAbout", 1, "About", false, false, TCommand::About},
};

inline std::string MenuCaption(const TMenuItem &item)
{
    return item.command == TCommand::Website ? WebsiteCaption() : std::string(item.caption);
}

// An entry opens a menu or a submenu when the next entry lies deeper.
constexpr bool OpensSubmenu(std::size_t k)
{
    return k + 1 < kMenu.size() && kMenu[k + 1].depth > kMenu[k].depth;
}

// Every message box is titled kTitle except About's.
inline constexpr std::string_view kAboutTitle = "About \"Tallimo\"";
inline constexpr std::string_view kCrLf = "\r\n";

inline std::string AboutText()
{
    std::string text = "Logic game: Tallimo.";
    text += kCrLf;
    text += "Fill the white grid fields with numbers from 1 to N, in a way, that the numbers in "
            "the colored fields are the sums of the numbers ";
    text += "in the white neighbor-fields.";
    text += kCrLf;
    text += kCrLf;
    text += identity::kVersionLine;
    text += kCrLf;
    text += "See also: Source and copyright.";
    return text;
}

} // namespace tallimo::window
