// The window definition's commands: every control and menu item that has an event
// runs one, and the game control answers for each of them after a script of events.

#include "command.h"
#include "example_game.h"
#include "game_control.h"
#include "window_definition.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace tallimo;

namespace {

// Every control or menu item of the definition that runs a command.
struct TBound {
    std::string_view name;
    TCommand command;
    // Only menu items bring a flag of their own; for controls it is false, so Checked() reports a
    // failure if a button's command ever reads as checked.
    bool checkable;
};

// Controls come first, then menu items, both in table order. Disabled() and Checked() list names
// in this order, so the strings in kScriptCases, such as "Show Done ClearAll", have to change if
// the definition is reordered.
std::vector<TBound> BoundEntries()
{
    std::vector<TBound> bound;
    for (const window::TControl &control : window::kControls)
        if (control.command != TCommand::None)
            bound.push_back({control.name, control.command, false});
    for (const window::TMenuItem &item : window::kMenu)
        if (item.command != TCommand::None)
            bound.push_back({item.name, item.command, item.checkable});
    return bound;
}

TEST(Definition, EveryControlAndItemWithAnEventRunsOneCommand)
{
    for (const window::TControl &control : window::kControls)
        EXPECT_EQ(control.command != TCommand::None, control.kind == window::TKind::Button)
            << control.name;
    for (std::size_t k = 0; k < window::kMenu.size(); ++k) {
        const window::TMenuItem &item = window::kMenu[k];
        // An entry at depth 0, a separator and an item that opens a submenu have nothing to run.
        // OpensSubmenu asks for the position in kMenu, hence the loop by index.
        const bool hasEvent = item.depth > 0 && !item.separator && !window::OpensSubmenu(k);
        EXPECT_EQ(item.command != TCommand::None, hasEvent) << item.name;
    }

    std::map<TCommand, int> uses;
    for (const TBound &entry : BoundEntries())
        ++uses[entry.command];
    for (std::size_t k = 1; k < kCommandNames.size(); ++k) {
        const auto command = static_cast<TCommand>(k);
        // operator[] gives 0 for a command that nothing runs, so an unbound command fails here
        // just as one bound twice does.
        EXPECT_EQ(uses[command], 1) << CommandName(command);
        EXPECT_EQ(CommandOf(CommandName(command)), command) << CommandName(command);
    }
    EXPECT_EQ(CommandOf("mPuzzleNew"), std::nullopt);
}

// Events are command names; "closed" closes Done's box, "solve" writes the solution.
void RunScript(TGameControl &game, const std::string &script)
{
    std::istringstream in(script);
    std::string event;
    while (in >> event) {
        if (event == "closed") {
            game.MessageClosed();
        } else if (event == "solve") {
            FillWithSolution(game);
        } else {
            const std::optional<TCommand> command = CommandOf(event);
            // ASSERT returns from RunScript alone: the rest of the script is dropped, but the
            // calling test goes on and checks the state reached so far.
            ASSERT_TRUE(command && !IsLocal(*command)) << "no game command " << event;
            game.Run(*command);
        }
    }
}

void Append(std::string &names, TCommand command)
{
    if (!names.empty())
        names += ' ';
    names += CommandName(command);
}

// The bound commands that are disabled, and those that are checked, in the
// definition's order.
std::string Disabled(const TView &view)
{
    std::string out;
    for (const TBound &entry : BoundEntries())
        if (!view.Enabled(entry.command))
            Append(out, entry.command);
    return out;
}

std::string Checked(const TView &view)
{
    std::string out;
    for (const TBound &entry : BoundEntries()) {
        if (!view.Checked(entry.command))
            continue;
        EXPECT_TRUE(entry.checkable) << entry.name << " shows no check mark";
        Append(out, entry.command);
    }
    return out;
}

struct TScriptCase {
    const char *script;
    const char *disabled;
    const char *checked;
    // nextSize and nextLevel are the settings chosen for the next New, size and level those of the
    // puzzle on the board: "Size4" alone gives 4, 2 against 5, 2.
    int nextSize, nextLevel, size, level;
};

// In "Done Done closed Done" the second Done meets an open box and the third a disabled command,
// so the result equals that of "Done closed". There Show turns on, because an empty board is a
// wrong answer; after "solve Done closed" it stays off.
const TScriptCase kScriptCases[] = {
    {"", "Show", "Size5 Level2", 5, 2, 5, 2},
    {"Done", "Show", "Size5 Level2", 5, 2, 5, 2},
    {"Done closed", "Done ClearAll", "Size5 Level2", 5, 2, 5, 2},
    {"Done Done closed Done", "Done ClearAll", "Size5 Level2", 5, 2, 5, 2},
    {"Done closed Show", "Show Done ClearAll", "Size5 Level2", 5, 2, 5, 2},
    {"solve Done closed", "Show Done ClearAll", "Size5 Level2", 5, 2, 5, 2},
    {"solve Done closed Show", "Show Done ClearAll", "Size5 Level2", 5, 2, 5, 2},
    {"Done closed New", "Show", "Size5 Level2", 5, 2, 5, 2},
    {"Done closed Show New", "Show", "Size5 Level2", 5, 2, 5, 2},
    {"Size4", "Show", "Size4 Level2", 4, 2, 5, 2},
    {"Size6 Level1", "Show", "Size6 Level1", 6, 1, 5, 2},
    {"Size6 Level1 New", "Show", "Size6 Level1", 6, 1, 6, 1},
    {"Size4 Size4", "Show", "Size4 Level2", 4, 2, 5, 2},
    {"Size4 Size5", "Show", "Size5 Level2", 5, 2, 5, 2},
    {"Level2 Level1 Level2", "Show", "Size5 Level2", 5, 2, 5, 2},
    {"Done closed Size4 Level1", "Done ClearAll", "Size4 Level1", 4, 1, 5, 2},
    {"Size4 Level1 New solve Done closed", "Show Done ClearAll", "Size4 Level1", 4, 1, 4, 1},
};

class Script : public testing::TestWithParam<TScriptCase> {};

// Every script starts as the window does: FormCreate, then New.
TEST_P(Script, EnablesAndChecksTheCommands)
{
    const TScriptCase &t = GetParam();
    TGameControl game;
    // The seed is arbitrary: the scripts end the same way whatever puzzle is dealt, since a board
    // without numbers is refused and "solve" reads the solution from the state.
    game.FormCreate(12345);
    game.Run(TCommand::New);
    RunScript(game, t.script);
    EXPECT_EQ(Disabled(game.View()), t.disabled) << t.script;
    EXPECT_EQ(Checked(game.View()), t.checked) << t.script;
    EXPECT_EQ(State(game).iNextSize, t.nextSize) << t.script;
    EXPECT_EQ(State(game).iNextLevel, t.nextLevel) << t.script;
    EXPECT_EQ(State(game).iSize, t.size) << t.script;
    EXPECT_EQ(State(game).iLevel, t.level) << t.script;
}

INSTANTIATE_TEST_SUITE_P(Commands, Script, testing::ValuesIn(kScriptCases),
                         [](const testing::TestParamInfo<TScriptCase> &info) {
                             // gtest needs a non-empty name without spaces, so the empty script is
                             // called "New" and "Done closed" becomes "Done_closed".
                             return *info.param.script ? CaseName(info.param.script)
                                                       : std::string("New");
                         });

// The number buttons and Clear write into the selected field, through Run as
// through their clicks; a disabled command changes nothing.
TEST(Commands, RunWritesAndGuards)
{
    TGameControl game = ExampleGame();
    const auto caption = [&game] { return State(game).board.laGrid[0][0].Caption; };
    // 3 and 4 lie beyond the example puzzle's N of 2 and are written all the same: Run does not
    // limit the digits to those of the puzzle.
    const std::pair<TCommand, const char *> writes[] = {{TCommand::Number1, "1"},
                                                        {TCommand::Number2, "2"},
                                                        {TCommand::Number3, "3"},
                                                        {TCommand::Number4, "4"},
                                                        {TCommand::Clear, ""}};
    for (const auto &[command, text] : writes) {
        // A write takes the red off the field, so this click selects it again; a click on a field
        // that is still red would deselect it.
        game.Select(0, 0);
        game.Run(command);
        EXPECT_EQ(caption(), text) << CommandName(command);
    }

    game.Select(0, 0);
    game.Run(TCommand::Number2);
    game.Run(TCommand::ClearAll);
    EXPECT_EQ(caption(), "");

    // Show is off until a Done says "Sorry."; Done and Clear all are off after it.
    game.Select(0, 0);
    // The solution has 1 here. A wrong 2 makes Done refuse the board, and later tells Show's
    // writing from the player's.
    game.Run(TCommand::Number2);
    game.Run(TCommand::Show);
    EXPECT_EQ(caption(), "2");
    game.Run(TCommand::Done);
    game.MessageClosed();
    // Both commands are off by now, so the 2 stays and no second box opens; an open box would
    // swallow the Show that follows.
    game.Run(TCommand::ClearAll);
    game.Run(TCommand::Done);
    EXPECT_EQ(caption(), "2");
    EXPECT_FALSE(game.View().message);
    game.Run(TCommand::Show);
    EXPECT_EQ(caption(), "1");
}

} // namespace
