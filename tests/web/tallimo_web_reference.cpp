// The puzzles of the native game for a seed: the page must give the same ones.
//   tallimo_web_reference SEED SIZE:LEVEL...
// starts a game as the window does (FormCreate with the seed, then New at 5 x 5,
// Level 2), then chooses each SIZE and LEVEL in turn and runs New, and prints every
// loaded puzzle as a JSON array of rows.
//   tallimo_web_reference --texts
// prints the texts of the Help boxes and the website's item and address as JSON.

#include "game_control.h"
#include "tallimo_identity.h"
#include "window_definition.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace tallimo;

namespace {

void Print(const TGameControl &game, bool first)
{
    std::printf("%s[", first ? "" : ",");
    for (int r = 0; r < game.iSize; ++r) {
        std::printf("%s[", r == 0 ? "" : ",");
        for (int c = 0; c < game.iSize; ++c)
            std::printf("%s%d", c == 0 ? "" : ",", game.aPuzzle[r][c]);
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
    if (size == 4)
        game.mOptionsSize4Click();
    else if (size == 5)
        game.mOptionsSize5Click();
    else
        game.mOptionsSize6Click();
    if (level == 1)
        game.mOptionsLevel1Click();
    else
        game.mOptionsLevel2Click();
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
    TGameControl game;
    game.FormCreate(std::strtoull(argv[1], nullptr, 10));
    game.mPuzzleNewClick();
    std::printf("[");
    Print(game, true);
    for (int k = 2; k < argc; ++k) {
        if (!Choose(game, argv[k])) {
            std::fprintf(stderr, "not SIZE:LEVEL: %s\n", argv[k]);
            return 2;
        }
        game.mPuzzleNewClick();
        Print(game, false);
    }
    std::printf("]\n");
    return 0;
}
