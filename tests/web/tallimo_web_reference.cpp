// The puzzles of the native game for a seed: the page must give the same ones.
//   tallimo_web_reference SEED SIZE:LEVEL...
// starts a game as the window does (FormCreate with the seed, then New at 5 x 5,
// Level 2), then chooses each SIZE and LEVEL in turn and runs New, and prints every
// loaded puzzle as a JSON array of rows.
//   tallimo_web_reference --texts
// prints the texts of the Help boxes and the website's item and address as JSON.
//   tallimo_web_reference --play SEED < EVENTS
// starts a game as the window does and plays the events, one a line, each the name
// of the control or menu item clicked (laGrid23, bt1, btDone, mOptionsSize4,
// mHelpAbout ...): a click on a hidden field or a disabled button does nothing, as
// in the window, and a box is closed at once. A line "=" prints what the window
// shows and the boxes shown since the last "=", as one line of JSON.

#include "game_control.h"
#include "game_control_probe.h"
#include "tallimo_identity.h"
#include "window_definition.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tallimo;

namespace {

void Print(const TGameControl &game, bool first)
{
    const auto state = State(game);
    std::printf("%s[", first ? "" : ",");
    for (int r = 0; r < state.iSize; ++r) {
        std::printf("%s[", r == 0 ? "" : ",");
        for (int c = 0; c < state.iSize; ++c)
            std::printf("%s%d", c == 0 ? "" : ",", state.aPuzzle[r][c]);
        std::printf("]");
    }
    std::printf("]");
}

bool Choose(TGameControl &game, const std::string &option)
{
    const auto colon = option.find(':');
    if (colon == std::string::npos)
        return false;
    const int size = std::atoi(option.substr(0, colon).c_str());
    const int level = std::atoi(option.substr(colon + 1).c_str());
    if (size < 4 || size > 6 || (level != 1 && level != 2))
        return false;
    game.Run(static_cast<TCommand>(static_cast<int>(TCommand::Size4) + size - 4));
    game.Run(static_cast<TCommand>(static_cast<int>(TCommand::Level1) + level - 1));
    return true;
}

// JSON's string escapes for the few characters the texts hold.
std::string Json(std::string_view text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            json += '\\';
        if (c == '\r')
            json += "\\r";
        else if (c == '\n')
            json += "\\n";
        else
            json += c;
    }
    return json + "\"";
}

void PrintTexts()
{
    std::printf("{\"copyright\": %s, \"about\": %s, \"aboutTitle\": %s, \"websiteUrl\": %s, "
                "\"websiteCaption\": %s}\n",
                Json(identity::kCopyrightText).c_str(), Json(window::AboutText()).c_str(),
                Json(window::kAboutTitle).c_str(), Json(identity::kWebsiteUrl).c_str(),
                Json(window::WebsiteCaption()).c_str());
}

std::string Hex(TColor color)
{
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", RedOf(color), GreenOf(color), BlueOf(color));
    return css;
}

const char *Bool(bool value)
{
    return value ? "true" : "false";
}

// Every field as [shape shown, fill, caption shown, text, text colour], the three
// switched commands, the check marks, and the boxes as [title, text].
void PrintShown(const TView &view, const std::vector<std::string> &boxes)
{
    std::printf("{\"fields\": [");
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const TShape &shape = view.fields[r][c].shape;
            const TCaption &caption = view.fields[r][c].caption;
            std::printf("%s[%s, \"%s\", %s, %s, \"%s\"]", r + c == 0 ? "" : ", ",
                        Bool(shape.Visible), Hex(shape.BrushColor).c_str(), Bool(caption.Visible),
                        Json(caption.Caption).c_str(), Hex(caption.FontColor).c_str());
        }
    }
    // Every button's switch and every check item's mark, by the definition's names.
    std::printf("], \"enabled\": {");
    const char *comma = "";
    for (const window::TControl &control : window::kControls) {
        if (control.kind != window::TKind::Button)
            continue;
        std::printf("%s\"%s\": %s", comma, std::string(control.name).c_str(),
                    Bool(view.Enabled(control.command)));
        comma = ", ";
    }
    std::printf("}, \"checked\": {");
    comma = "";
    for (const window::TMenuItem &item : window::kMenu) {
        if (!item.checkable)
            continue;
        std::printf("%s\"%s\": %s", comma, std::string(item.name).c_str(),
                    Bool(view.Checked(item.command)));
        comma = ", ";
    }
    std::printf("}, \"boxes\": [");
    for (std::size_t k = 0; k < boxes.size(); ++k)
        std::printf("%s%s", k == 0 ? "" : ", ", boxes[k].c_str());
    std::printf("]}\n");
}

std::string BoxJson(std::string_view title, std::string_view text)
{
    std::string json = "[";
    json += Json(title);
    json += ", ";
    json += Json(text);
    json += "]";
    return json;
}

// One click as the window routes it; false for a name that is no control or item.
// The command of a control or menu item, by its name in the window definition.
std::optional<TCommand> CommandNamed(const std::string &name)
{
    for (const window::TControl &control : window::kControls)
        if (control.name == name)
            return control.command;
    for (const window::TMenuItem &item : window::kMenu)
        if (item.name == name)
            return item.command;
    return std::nullopt;
}

// One click, as the page takes it: a field's caption, or a control or menu item,
// whose command the game control runs; of what only the page does, the boxes.
bool Click(TGameControl &game, const std::string &name, std::vector<std::string> &boxes)
{
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            if (name != window::CaptionName(r, c))
                continue;
            const TFieldView &field = game.View().fields[r][c];
            if (field.shape.Visible && field.caption.Visible)
                game.Select(r, c);
            return true;
        }
    }
    const std::optional<TCommand> command = CommandNamed(name);
    if (!command || *command == TCommand::None)
        return false;
    switch (*command) {
    case TCommand::About:
        boxes.push_back(BoxJson(window::kAboutTitle, window::AboutText()));
        return true;
    case TCommand::Copyright:
        boxes.push_back(BoxJson(window::kTitle, identity::kCopyrightText));
        return true;
    case TCommand::Exit:
    case TCommand::Website:
        return false; // the random play leaves the page's own ends alone
    default:
        break;
    }
    game.Run(*command);
    if (const std::optional<std::string> message = game.View().message) {
        boxes.push_back(BoxJson(window::kTitle, *message));
        game.MessageClosed();
    }
    return true;
}

int Play(std::uint64_t seed)
{
    TGameControl game;
    game.FormCreate(seed);
    game.Run(TCommand::New);
    std::vector<std::string> boxes;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "=") {
            PrintShown(game.View(), boxes);
            boxes.clear();
        } else if (!Click(game, line, boxes)) {
            std::fprintf(stderr, "no control or menu item: %s\n", line.c_str());
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED SIZE:LEVEL...\n", argv[0]);
        return 2;
    }
    if (std::string(argv[1]) == "--texts") {
        PrintTexts();
        return 0;
    }
    if (std::string(argv[1]) == "--play" && argc == 3)
        return Play(std::strtoull(argv[2], nullptr, 10));
    TGameControl game;
    game.FormCreate(std::strtoull(argv[1], nullptr, 10));
    game.Run(TCommand::New);
    std::printf("[");
    Print(game, true);
    for (int k = 2; k < argc; ++k) {
        if (!Choose(game, argv[k])) {
            std::fprintf(stderr, "not SIZE:LEVEL: %s\n", argv[k]);
            return 2;
        }
        game.Run(TCommand::New);
        Print(game, false);
    }
    std::printf("]\n");
    return 0;
}
