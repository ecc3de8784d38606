// The web edition's binding: the game control's commands and state for the page's
// worker, and the window's definition for the page to build itself from. It
// decides nothing either; the game control does.

#include "check.h"
#include "color.h"
#include "command.h"
#include "field_name.h"
#include "game_control.h"
#include "generator.h"
#include "search_pool.h"
#include "tallimo_identity.h"
#include "web_search.h"
#include "window_definition.h"

#ifdef TALLIMO_WEB_TEST
#include "game_control_probe.h"
#endif

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using emscripten::val;
using namespace tallimo;

namespace {

val Text(std::string_view text)
{
    return val(std::string(text));
}

std::string CssColor(TColor color)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string css = "#";
    for (const int part : {RedOf(color), GreenOf(color), BlueOf(color)}) {
        css += kDigits[static_cast<std::size_t>(part) >> 4U];
        css += kDigits[static_cast<std::size_t>(part) & 15U];
    }
    return css;
}

val Box(const window::TRect &rect)
{
    val box = val::object();
    box.set("left", rect.left);
    box.set("top", rect.top);
    box.set("width", rect.width);
    box.set("height", rect.height);
    return box;
}

std::string_view KindName(window::TKind kind)
{
    switch (kind) {
    case window::TKind::StaticText:
        return "static";
    case window::TKind::Memo:
        return "memo";
    case window::TKind::Button:
        return "button";
    }
    return "";
}

// The name of the command that a control or item runs; a page without a game of
// its own runs it by that name.
void SetCommand(val &entry, TCommand command)
{
    if (command != TCommand::None)
        entry.set("command", Text(CommandName(command)));
}

val Controls()
{
    val controls = val::array();
    for (const window::TControl &control : window::kControls) {
        val item = val::object();
        item.set("name", Text(control.name));
        SetCommand(item, control.command);
        item.set("kind", Text(KindName(control.kind)));
        item.set("box", Box(control.box));
        item.set("text", Text(control.text));
        item.set("fontHeight", control.fontHeight);
        item.set("bold", control.bold);
        item.set("tabOrder", control.tabOrder);
        controls.call<void>("push", item);
    }
    return controls;
}

val Fields()
{
    val fields = val::array();
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            val field = val::object();
            field.set("row", r);
            field.set("column", c);
            field.set("shape", Text(window::ShapeName(r, c)));
            field.set("caption", Text(window::CaptionName(r, c)));
            field.set("shapeBox", Box(window::ShapeBox(r, c)));
            field.set("captionBox", Box(window::CaptionBox(r, c)));
            fields.call<void>("push", field);
        }
    }
    return fields;
}

val Menu()
{
    val menu = val::array();
    for (std::size_t k = 0; k < window::kMenu.size(); ++k) {
        const window::TMenuItem &entry = window::kMenu[k];
        val item = val::object();
        item.set("name", Text(entry.name));
        item.set("depth", entry.depth);
        item.set("caption", Text(window::MenuCaption(entry)));
        item.set("checkable", entry.checkable);
        item.set("separator", entry.separator);
        item.set("submenu", window::OpensSubmenu(k));
        SetCommand(item, entry.command);
        menu.call<void>("push", item);
    }
    return menu;
}

// The window's definition and texts, as the page builds the window from them.
val Definition()
{
    val definition = val::object();
    val window = val::object();
    window.set("name", Text(window::kName));
    window.set("title", Text(window::kTitle));
    window.set("width", window::kClientWidth);
    window.set("clientHeight", window::kClientHeight);
    window.set("menuHeight", window::kMenuHeight);
    window.set("fontHeight", window::kFontHeight);
    window.set("memoColor", Text(CssColor(clCream)));
    definition.set("window", window);
    definition.set("controls", Controls());
    definition.set("boardBefore", Text(window::kBoardBefore));
    definition.set("fields", Fields());
    val caption = val::object();
    caption.set("fontHeight", window::kCaptionFontHeight);
    caption.set("text", Text(window::kCaptionText));
    caption.set("bold", window::kCaptionBold);
    caption.set("centred", window::kCaptionCentred);
    definition.set("caption", caption);
    val outline = val::object();
    outline.set("width", window::kOutlineWidth);
    outline.set("color", Text(CssColor(window::kOutlineColor)));
    definition.set("outline", outline);
    definition.set("menu", Menu());
    val texts = val::object();
    texts.set("aboutTitle", Text(window::kAboutTitle));
    texts.set("about", Text(window::AboutText()));
    texts.set("copyright", Text(identity::kCopyrightText));
    texts.set("websiteUrl", Text(identity::kWebsiteUrl));
    definition.set("texts", texts);
    return definition;
}

// As many search threads as the threaded build starts; the single-thread build has one.
#ifdef TALLIMO_WEB_MAX_WORKERS
constexpr unsigned kMaxWorkers = TALLIMO_WEB_MAX_WORKERS;
#else
constexpr unsigned kMaxWorkers = 1;
#endif

// The game control's door for the page's worker, and its view as the page draws it.
class TWebGame {
public:
    // The seed is the clock's milliseconds, which a double holds exactly. The first
    // puzzle is on the board when the page first draws, as in the window. It is
    // searched on this thread alone: a search thread is a worker the browser makes and
    // loads, which would compete with the first board; startThreads makes them after.
    TWebGame(double seed, unsigned workers)
        : workers_(std::min(workers, kMaxWorkers)),
          pool_(std::make_shared<TSearchPool>(
              TSearchPoolSetup{[this] { return wide_ ? workers_ : 1U; }, StartThread})),
          game_(pool_)
    {
        game_.FormCreate(static_cast<std::uint64_t>(seed));
        game_.Run(TCommand::New);
    }

    unsigned workers() const { return workers_; }

    // From now on New searches on every worker; their threads start now, so that the
    // first New that goes wide finds them running.
    void startThreads()
    {
        wide_ = true;
        pool_->StartThreads();
    }

    // A game command by its name; false for any other name, the page's own
    // commands included.
    bool command(const std::string &name)
    {
        const std::optional<TCommand> command = CommandOf(name);
        if (!command || *command == TCommand::None || IsLocal(*command))
            return false;
        game_.Run(*command);
        return true;
    }

    void select(int r, int c)
    {
        if (r >= 0 && r < kMaxSize && c >= 0 && c < kMaxSize)
            game_.Select(r, c);
    }

    void messageClosed() { game_.MessageClosed(); }

    // New with its fill searched by the page's plain workers (web_search.h): the
    // search's request, which the page's worker hands out and commits, until newEnd.
    // Null where New stays on this worker, which has made it already, and while
    // another New searches, as the game then takes no input.
    val newBegin()
    {
        std::optional<TNewFill> fill = game_.StartNew();
        if (!fill)
            return val::null();
        const std::optional<std::uint64_t> draws =
            web::MessageChunkDraws(fill->size, fill->numbers);
        if (!draws) {
            pool_->Fill(fill->aPuzzle, fill->numbers, fill->size, fill->random);
            game_.FinishNew(*fill);
            return val::null();
        }
        search_.emplace(fill->size, fill->numbers, fill->random, *draws);
        fill_ = *fill;
        return search_->Request();
    }

    bool newCommit(const val &record) { return search_ && search_->Commit(record); }

    void newEnd()
    {
        if (!search_)
            return;
        search_->Finish(fill_.aPuzzle, fill_.random);
        search_.reset();
        game_.FinishNew(fill_);
    }

    // Everything the window shows of the game, by the names the page knows its
    // controls by; `message` is the box to show, null for none.
    val view() const
    {
        const TView view = game_.View();
        val fields = val::array();
        for (const auto &row : view.fields) {
            for (const TFieldView &shown : row) {
                val field = val::object();
                field.set("shapeVisible", shown.shape.Visible);
                field.set("fill", Text(CssColor(shown.shape.BrushColor)));
                field.set("captionVisible", shown.caption.Visible);
                field.set("text", Text(shown.caption.Caption));
                field.set("color", Text(CssColor(shown.caption.FontColor)));
                field.set("name", Text(shown.name));
                field.set("selected", shown.selected);
                fields.call<void>("push", field);
            }
        }
        val state = val::object();
        state.set("fields", fields);
        val enabled = val::object();
        for (const window::TControl &control : window::kControls)
            if (control.kind == window::TKind::Button)
                enabled.set(Text(control.name), view.Enabled(control.command));
        state.set("enabled", enabled);
        val checked = val::object();
        for (const window::TMenuItem &item : window::kMenu)
            if (item.checkable)
                checked.set(Text(item.name), view.Checked(item.command));
        state.set("checked", checked);
        state.set("message", view.message ? Text(*view.message) : val::null());
        return state;
    }

#ifdef TALLIMO_WEB_TEST
    // The test site's only: the loaded puzzle, the solution's numbers and the black
    // fields' sums, row by row over the fields in use.
    val aPuzzle() const
    {
        const auto state = State(game_);
        val rows = val::array();
        for (int r = 0; r < state.iSize; ++r) {
            val row = val::array();
            for (int c = 0; c < state.iSize; ++c)
                row.call<void>("push", state.aPuzzle[r][c]);
            rows.call<void>("push", row);
        }
        return rows;
    }

    // For the benchmark: New's search for `puzzles` puzzles of one size and N from
    // one seeded sequence, as the native benchmark runs it.
    val bench(int size, int numbers, int puzzles, double seed)
    {
        TRandom random(static_cast<std::uint64_t>(seed));
        TPuzzle puzzle{};
        double attempts = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < puzzles; ++k) {
            attempts += static_cast<double>(pool_->Fill(puzzle, numbers, size, random));
            ComputeSums(puzzle, size);
        }
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        val result = val::object();
        result.set("ms", elapsed.count());
        result.set("attempts", attempts);
        return result;
    }

#endif

private:
    unsigned workers_;  // the search's, as the page asked for them
    bool wide_ = false; // until startThreads, the search stays on this thread
    std::shared_ptr<TSearchPool> pool_;
    TGameControl game_;
    // New's, from newBegin to newEnd: the search over the walkers and the fill it makes.
    std::optional<web::TPlainSearch> search_;
    TNewFill fill_;
};

} // namespace

EMSCRIPTEN_BINDINGS(tallimo)
{
    emscripten::function("definition", &Definition);
    emscripten::class_<TWebGame>("TWebGame")
        .constructor<double, unsigned>()
        .function("workers", &TWebGame::workers)
        .function("startThreads", &TWebGame::startThreads)
        .function("command", &TWebGame::command)
        .function("select", &TWebGame::select)
        .function("messageClosed", &TWebGame::messageClosed)
        .function("view", &TWebGame::view)
        .function("newBegin", &TWebGame::newBegin)
        .function("newCommit", &TWebGame::newCommit)
        .function("newEnd", &TWebGame::newEnd)
#ifdef TALLIMO_WEB_TEST
        .function("aPuzzle", &TWebGame::aPuzzle)
        .function("bench", &TWebGame::bench)
#endif
        ;
}
