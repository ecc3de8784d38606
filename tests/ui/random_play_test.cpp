// Random play on the real window: fixed-seed sequences of clicks on fields, bands,
// hidden fields and buttons (enabled or not) and triggered menu items, with the
// game's rules and the window's picture of the model checked after every event.
//
// TALLIMO_PLAY_SEED (first seed, default 1) and TALLIMO_PLAY_SEQUENCES (default
// 10000) choose the sequences; a failure prints the seed, so
//   TALLIMO_PLAY_SEED=<seed> TALLIMO_PLAY_SEQUENCES=1 tallimo_play_test
// replays it. TALLIMO_PLAY_TRACE=1 prints every event as it happens, for a crash.

#include "field_caption.h"
#include "field_shape.h"
#include "qt_color.h"
#include "random.h"
#include "same_game.h"
#include "tallimo_u1.h"
#include "window_controls.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tallimo;

namespace {

// Upper limit of a sequence's budget, which RunSequence draws from 1 to 60.
constexpr int kMaxEvents = 60;
// The grid in the client area's coordinates: the field at row 2, column 3 starts at x = 8 + 3 * 60
// = 188 and y = 200 + 2 * 60 = 320.
constexpr int kFieldLeft = 8;
constexpr int kFieldTop = 200;
constexpr int kPitch = 60;
// A caption covers its square but for 10-pixel bands above and below.
constexpr int kCaptionTop = 10;
// Exclusive: the caption takes the rows 10 to 49 of its square.
constexpr int kCaptionBottom = 50;

// Both texts are compared whole with what the window shows, so they must match it to the
// character, down to the space before the last exclamation mark.
const char *const kSolvedBox = "You have successfully solved this Tallimo puzzle!";
const char *const kNotSolvedBox =
    "Sorry. Your numbers are no valid solution of this Tallimo puzzle !";

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// not the fallback, and "12x" gives 12.
std::uint64_t EnvNumber(const char *name, std::uint64_t fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

QString GridName(const char *prefix, int r, int c)
{
    return QLatin1String(prefix) + QString::number(r) + QString::number(c);
}

// A template because it is called both with a TGameCopy and with what State returns. The arrays
// hold kMaxSize fields each way; those from iSize on are hidden.
template <class TGame> bool InUse(const TGame &game, int r, int c)
{
    return r < game.iSize && c < game.iSize;
}

// Drops the warning QTest gives for every click that no control takes (bands,
// hidden fields, disabled buttons): here those clicks are the point.
QtMessageHandler previousHandler = nullptr;
// Only a warning with both this beginning and this ending is dropped. Anything else goes on to the
// handler that was installed before, so previousHandler must be set while this one is in use.
void QuietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Mouse event \"")) &&
        message.endsWith(QLatin1String("not accepted by receiving widget")))
        return;
    previousHandler(type, context, message);
}

} // namespace

// Plays in one window for the whole run. An event method copies the game, logs and makes the
// event, checks what this event may change, updates expected where the rules move on, and ends in
// CheckState for the rules that hold at any time. Fail only records; the sequence ends when
// Running sees the failure. New events should keep this order, because CheckState compares with
// expected.
class TRandomPlayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomPlayKeepsTheRules();

private:
    // A message that the window asked to show, recorded in place of a real box.
    struct TBox {
        QString title;
        QString text;
    };
    // What the test knows independently of the window, from the events it made.
    struct TExpected {
        // Which commands should be enabled, set by New, Done and Show alone.
        TSwitchesShown commands;
        // Filled for the whole board but read only where black is true.
        TPuzzle blackSums{};
        std::array<std::array<bool, kMaxSize>, kMaxSize> black{};
    };

    void RunSequence(std::uint64_t seed);
    void Log(const QString &event);
    void Fail(const QString &why);
    // Setup counts as well: the size, level and New items are events, so a budget of 3 or less
    // leaves the random loop nothing to do.
    bool Running(int budget) const { return failure.isEmpty() && int(events.size()) < budget; }

    void ClickField(int r, int c, int dx, int dy);
    void ClickButton(QPushButton *button);
    // check is false for New alone: expected still describes the old puzzle then, so NewPuzzle
    // runs the check itself after RecordNew.
    void Trigger(QAction *item, bool check = true);
    void ChooseSize(int size);
    void ChooseLevel(int level);
    void NewPuzzle();
    void RecordNew();
    void WriteSolution(int budget);

    void CheckNoChange(const TGameCopy &before, const QString &what);
    void CheckState();
    void CheckFields();
    void CheckWidgets();

    template <class T> T *Find(const QString &name) const
    {
        return FindControl<T>(window.get(), name);
    }

    // Owns the widgets and actions that the pointers below refer to; they are no longer valid
    // after cleanupTestCase.
    std::unique_ptr<TfTallimo> window;
    std::array<std::array<TFieldShape *, kMaxSize>, kMaxSize> shapes{};
    std::array<std::array<TFieldCaption *, kMaxSize>, kMaxSize> captions{};
    // Index 0 to 3 are the buttons for 1 to 4, index 4 is Clear. ClickButton and WriteSolution
    // depend on this order.
    std::array<QPushButton *, 5> numberButtons{};
    QPushButton *btDone = nullptr;
    QPushButton *btClearAll = nullptr;
    QPushButton *btShow = nullptr;
    // Indexed by size - 4, and the level items by level - 1.
    std::array<QAction *, 3> sizeItems{};
    std::array<QAction *, 2> levelItems{};
    QAction *newItem = nullptr;
    std::array<QAction *, 2> boxItems{};

    // Chooses the events. The game has a generator of its own, which is seeded separately.
    TRandom draw;
    std::uint64_t currentSeed = 0;
    bool trace = false;
    QStringList events;
    QString failure;
    QList<TBox> boxes;
    TExpected expected;
    // The fields that were red at the last CheckFields, which tells a red field left over by Done
    // from one that turned red without cause.
    std::array<std::array<bool, kMaxSize>, kMaxSize> wasRed{};
    long long eventCount = 0;
    // News by size - 4 and level - 1, for the summary at the end.
    std::array<std::array<int, 2>, 3> newCount{};
};

void TRandomPlayTest::initTestCase()
{
    previousHandler = qInstallMessageHandler(QuietHandler);
    trace = EnvNumber("TALLIMO_PLAY_TRACE", 0) != 0;
    window = std::make_unique<TfTallimo>();
    // Must be in place before the first event, since Done and the help items are judged by the
    // boxes collected here.
    window->showMessage = [this](const QString &title, const QString &text) {
        boxes.append({title, text});
    };
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            shapes[r][c] = Find<TFieldShape>(GridName("shGrid", r, c));
            captions[r][c] = Find<TFieldCaption>(GridName("laGrid", r, c));
        }
    }
    numberButtons = {Find<QPushButton>("bt1"), Find<QPushButton>("bt2"), Find<QPushButton>("bt3"),
                     Find<QPushButton>("bt4"), Find<QPushButton>("btClear")};
    btDone = Find<QPushButton>("btDone");
    btClearAll = Find<QPushButton>("btClearAll");
    btShow = Find<QPushButton>("btShow");
    sizeItems = {Find<QAction>("mOptionsSize4"), Find<QAction>("mOptionsSize5"),
                 Find<QAction>("mOptionsSize6")};
    levelItems = {Find<QAction>("mOptionsLevel1"), Find<QAction>("mOptionsLevel2")};
    newItem = Find<QAction>("mPuzzleNew");
    boxItems = {Find<QAction>("mHelpCopyright"), Find<QAction>("mHelpAbout")};
    // The new window already holds a puzzle. The first sequence checks the state when it chooses a
    // size, before its own New, so expected has to describe this one.
    RecordNew();
}

void TRandomPlayTest::cleanupTestCase()
{
    // The window goes first, so messages from its destruction still pass the filter.
    window.reset();
    qInstallMessageHandler(previousHandler);
}

void TRandomPlayTest::randomPlayKeepsTheRules()
{
    const std::uint64_t first = EnvNumber("TALLIMO_PLAY_SEED", 1);
    const std::uint64_t count = EnvNumber("TALLIMO_PLAY_SEQUENCES", 10000);
    // Runs the seeds first to first + count - 1; a count of 0 runs none.
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        RunSequence(seed);
        eventCount += events.size();
        // The first failure ends the run, so failure is never cleared between sequences. The seed
        // takes both places of %1 in the report.
        if (!failure.isEmpty()) {
            QString report = QStringLiteral("seed %1: %2\nreplay with TALLIMO_PLAY_SEED=%1 "
                                            "TALLIMO_PLAY_SEQUENCES=1\nevents:\n")
                                 .arg(seed)
                                 .arg(failure);
            for (int i = 0; i < events.size(); ++i)
                report += QStringLiteral("  %1. %2\n").arg(i + 1).arg(events[i]);
            QFAIL(qPrintable(report));
        }
    }
    // Shows how often each kind of puzzle was really generated, since 6 x 6 Level 2 is mostly
    // replaced.
    QString mix;
    for (int size = 4; size <= 6; ++size)
        for (int level = 1; level <= 2; ++level)
            mix += QStringLiteral(" %1x%1 L%2: %3")
                       .arg(size)
                       .arg(level)
                       .arg(newCount[size - 4][level - 1]);
    qInfo("%llu sequences, %lld events; News by size and level:%s",
          static_cast<unsigned long long>(count), eventCount, qPrintable(mix));
}

// Every sequence starts from a New of its own, so its seed alone replays it.
void TRandomPlayTest::RunSequence(std::uint64_t seed)
{
    currentSeed = seed;
    // Gives the choice of events another start value than the game's generator gets in the next
    // line.
    draw.Seed(~seed);
    TGameControlProbe::Seed(window->game(), seed);
    events.clear();
    boxes.clear();
    // Draw(n) gives 0 to n - 1, so the budget is 1 to 60 events.
    const int budget = 1 + draw.Draw(kMaxEvents);

    // 4 x 4 and 5 x 5 Level 1 are quick to generate; 5 x 5 Level 2 and 6 x 6 Level 1
    // take milliseconds, 6 x 6 Level 2 tens of milliseconds on many cores and most of a
    // second on one, so NewPuzzle keeps that rare.
    const int pick = draw.Draw(100);
    // 0 to 44 gives size 4, 45 to 84 size 5 and 85 to 99 size 6.
    ChooseSize(pick < 45 ? 4 : pick < 85 ? 5 : 6);
    ChooseLevel(1 + draw.Draw(2));
    NewPuzzle();

    while (Running(budget)) {
        // The bounds share out 86 equal chances: 41 for field clicks, 21 for number buttons, 4 for
        // Clear all, 5 for Done, 4 for Show, 3 each for size and level, 1 each for New and a help
        // item, 3 for writing the solution. A new kind of event needs a larger total, and it
        // changes what every old seed plays.
        const int kind = draw.Draw(86);
        if (kind < 41) {
            // Rows and columns run to kMaxSize, so hidden fields are clicked too. Half the clicks
            // draw dy from the caption's rows and half from the whole square, which puts about one
            // in six into a band.
            ClickField(draw.Draw(kMaxSize), draw.Draw(kMaxSize), draw.Draw(kPitch),
                       draw.Draw(2) ? kCaptionTop + draw.Draw(kCaptionBottom - kCaptionTop)
                                    : draw.Draw(kPitch));
        } else if (kind < 62) {
            ClickButton(numberButtons[draw.Draw(5)]);
        } else if (kind < 66) {
            ClickButton(btClearAll);
        } else if (kind < 71) {
            ClickButton(btDone);
        } else if (kind < 75) {
            ClickButton(btShow);
        } else if (kind < 78) {
            const int size = draw.Draw(100);
            ChooseSize(size < 40 ? 4 : size < 80 ? 5 : 6);
        } else if (kind < 81) {
            ChooseLevel(1 + draw.Draw(2));
        } else if (kind < 82) {
            NewPuzzle();
        } else if (kind < 83) {
            Trigger(boxItems[draw.Draw(2)]);
        } else {
            // Random clicks would hardly ever solve a puzzle; this is how Done comes to see the
            // solution. WriteSolution may use up the budget, so it is asked again before Done.
            WriteSolution(budget);
            if (Running(budget) && draw.Draw(2))
                ClickButton(btDone);
        }
    }
    // Lets the window paint what it now shows.
    QCoreApplication::processEvents();
}

void TRandomPlayTest::Log(const QString &event)
{
    // Logged before the event is made, so after a crash the last traced line names the event that
    // caused it.
    events.append(event);
    if (trace)
        std::fprintf(stderr, "seed %llu #%d: %s\n", static_cast<unsigned long long>(currentSeed),
                     int(events.size()), qPrintable(event));
}

void TRandomPlayTest::Fail(const QString &why)
{
    // Keeps the first reason, as later ones are often just its consequences. The caller goes on
    // unless it returns by itself.
    if (failure.isEmpty())
        failure = why;
}

void TRandomPlayTest::ClickField(int r, int c, int dx, int dy)
{
    const TGameCopy before = CopyOf(window->game());
    const QPoint point(kFieldLeft + kPitch * c + dx, kFieldTop + kPitch * r + dy);
    QWidget *client = window->centralWidget();
    // Asks the window what lies at the point, as a real mouse would, instead of clicking the
    // expected caption directly. childAt gives null where there is only the client area, which
    // then takes the click itself.
    QWidget *target = client->childAt(point);
    if (!target)
        target = client;
    Log(QStringLiteral("click (%1, %2) on %3")
            .arg(point.x())
            .arg(point.y())
            .arg(target->objectName()));
    // mouseClick expects the position in the target's own coordinates.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(client, point));

    // Worked out from the layout constants alone, so the next check fails both when a caption is
    // missed and when one is hit where none should be. For dy = 10 the caption is expected, for dy
    // = 50 it is not.
    const bool onCaption = InUse(before, r, c) && dy >= kCaptionTop && dy < kCaptionBottom;
    if (onCaption != (target == captions[r][c]))
        Fail(QStringLiteral("the point hit %1, not the caption it lies on")
                 .arg(target->objectName()));
    const TColor fill = before.board.shGrid[r][c].BrushColor;
    // A black caption does receive the click, but the game must ignore it.
    if (!onCaption || fill == clBlack) {
        CheckNoChange(before, QStringLiteral("a click off any white caption"));
    } else {
        const auto game = State(window->game());
        const bool nowRed = game.board.shGrid[r][c].BrushColor == clRed;
        // Covers the selected field and also the red one that Done leaves behind: in both cases
        // the red goes and no selection remains.
        if (fill == clRed && (nowRed || game.iSelRow != -1))
            Fail(QStringLiteral("a click on a red field did not unselect it"));
        if (fill != clRed && (!nowRed || game.iSelRow != r || game.iSelCol != c))
            Fail(QStringLiteral("a click on a white or lime field did not select it"));
        // Only the clicked field and the one selected before may change.
        for (int k = 0; k < kMaxSize; ++k) {
            for (int l = 0; l < kMaxSize; ++l) {
                // The field selected before may lose its red fill. With no selection before, -1
                // matches no field and only the clicked one is free to change.
                const bool involved =
                    (k == r && l == c) || (k == before.iSelRow && l == before.iSelCol);
                if (!involved &&
                    (before.board.shGrid[k][l].BrushColor != game.board.shGrid[k][l].BrushColor ||
                     before.board.laGrid[k][l].Caption != game.board.laGrid[k][l].Caption))
                    Fail(QStringLiteral("field %1 %2 changed on a click elsewhere").arg(k).arg(l));
            }
        }
    }
    CheckState();
}

void TRandomPlayTest::ClickButton(QPushButton *button)
{
    const TGameCopy before = CopyOf(window->game());
    // Read before the click, which may itself switch the button off.
    const bool enabled = button->isEnabled();
    const qsizetype boxesBefore = boxes.size();
    QWidget *client = window->centralWidget();
    const QPoint point = button->geometry().center();
    QWidget *target = client->childAt(point);
    Log(button->objectName() + (enabled ? QString() : QStringLiteral(" (disabled)")));
    if (target != button) {
        Fail(QStringLiteral("%1 is covered by %2")
                 .arg(button->objectName(), target ? target->objectName() : QStringLiteral("-")));
        // Clicking here would reach another control, so the event ends without one.
        return;
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(client, point));

    const auto game = State(window->game());
    const bool isNumber =
        std::find(numberButtons.begin(), numberButtons.end(), button) != numberButtons.end();
    // Writing a number turns the field lime but leaves iSelRow and iSelCol on it, so a selection
    // alone is not enough: the field must still be red. The test for -1 comes first because it
    // guards the array index.
    const bool selectedRed =
        before.iSelRow != -1 &&
        before.board.shGrid[before.iSelRow][before.iSelCol].BrushColor == clRed;
    if (isNumber && !selectedRed) {
        CheckNoChange(before, QStringLiteral("a number button without a red selection"));
    } else if (isNumber) {
        // Clear writes an empty text and makes the field white; the others write their own label
        // and make it lime.
        const std::string text =
            button == numberButtons[4] ? std::string() : button->text().toStdString();
        // The copy from before with just the allowed changes. Comparing whole states also finds
        // side effects that nobody thought to list.
        TGameCopy want = before;
        want.board.laGrid[before.iSelRow][before.iSelCol].Caption = text;
        want.board.shGrid[before.iSelRow][before.iSelCol].BrushColor =
            text.empty() ? clWhite : clLime;
        if (!SameState(want, CopyOf(window->game())))
            Fail(QStringLiteral("%1 did not write just the selected field")
                     .arg(button->objectName()));
    } else if (!enabled) {
        CheckNoChange(before, QStringLiteral("a disabled button"));
        if (boxes.size() != boxesBefore)
            Fail(QStringLiteral("a disabled button showed a box"));
    } else if (button == btDone) {
        // The count is tested first, so back() is read only when this click has added a box.
        if (boxes.size() != boxesBefore + 1 || boxes.back().title != QLatin1String("Tallimo") ||
            (boxes.back().text != QLatin1String(kSolvedBox) &&
             boxes.back().text != QLatin1String(kNotSolvedBox))) {
            Fail(QStringLiteral("Done did not show exactly one verdict"));
            return;
        }
        const bool solved = boxes.back().text == QLatin1String(kSolvedBox);
        // A puzzle can have solutions besides the generated one, so this works one way: the
        // generated numbers must be accepted, while other accepted numbers only have to lie within
        // N.
        bool holdsSolution = true;
        for (int r = 0; r < game.iSize; ++r) {
            for (int c = 0; c < game.iSize; ++c) {
                if (game.board.shGrid[r][c].BrushColor == clBlack)
                    continue;
                const std::string &caption = game.board.laGrid[r][c].Caption;
                holdsSolution = holdsSolution && caption == std::to_string(game.aPuzzle[r][c]);
                // stoi throws on an empty string, so the test for empty has to come first.
                if (solved && (caption.empty() || std::stoi(caption) > game.iNumbers))
                    Fail(QStringLiteral("Done accepted a field without a number up to N"));
            }
        }
        if (holdsSolution && !solved)
            Fail(QStringLiteral("Done rejected the generated solution"));
        // In the order Done, Clear all, Show: the first two go off either way, and Show comes on
        // only if the puzzle was not solved.
        expected.commands = {false, false, !solved};
        // Done forgets the selection but repaints nothing.
        TGameCopy want = before;
        want.iSelRow = -1;
        want.iSelCol = -1;
        want.commands = expected.commands;
        if (!SameState(want, CopyOf(window->game())))
            Fail(QStringLiteral("Done changed more than the selection and the commands"));
    } else if (button == btShow) {
        // Done and Clear all stay off after Show, so only this one switch moves.
        expected.commands.Show = false;
        for (int r = 0; r < game.iSize; ++r)
            for (int c = 0; c < game.iSize; ++c)
                if (!expected.black[r][c] &&
                    (game.board.shGrid[r][c].BrushColor != clLime ||
                     game.board.laGrid[r][c].Caption != std::to_string(game.aPuzzle[r][c])))
                    Fail(QStringLiteral("Show left field %1 %2 without its number").arg(r).arg(c));
    } else if (button == btClearAll) {
        if (game.iSelRow != -1)
            Fail(QStringLiteral("Clear all kept a selection"));
        for (int r = 0; r < game.iSize; ++r)
            for (int c = 0; c < game.iSize; ++c)
                if (!expected.black[r][c] && (game.board.shGrid[r][c].BrushColor != clWhite ||
                                              !game.board.laGrid[r][c].Caption.empty()))
                    Fail(QStringLiteral("Clear all left field %1 %2 filled").arg(r).arg(c));
    }
    // Runs last because CheckState compares the commands with the expected ones updated above.
    CheckState();
}

void TRandomPlayTest::Trigger(QAction *item, bool check)
{
    const TGameCopy before = CopyOf(window->game());
    const qsizetype boxesBefore = boxes.size();
    Log(item->objectName());
    item->trigger();
    // The help items must show one box and leave the game alone; the other items are judged by
    // their callers.
    if (item == boxItems[0] || item == boxItems[1]) {
        if (boxes.size() != boxesBefore + 1)
            Fail(QStringLiteral("%1 did not show one box").arg(item->objectName()));
        CheckNoChange(before, item->objectName());
    }
    if (check)
        CheckState();
}

void TRandomPlayTest::ChooseSize(int size)
{
    const TGameCopy before = CopyOf(window->game());
    Trigger(sizeItems[size - 4]);
    // Choosing a size touches the next size and the three marks. The puzzle in play keeps its own
    // size until New.
    TGameCopy want = before;
    want.iNextSize = size;
    want.marks.Size4 = size == 4;
    want.marks.Size5 = size == 5;
    want.marks.Size6 = size == 6;
    if (!SameState(want, CopyOf(window->game())))
        Fail(QStringLiteral("the size item changed more than the next size"));
}

void TRandomPlayTest::ChooseLevel(int level)
{
    const TGameCopy before = CopyOf(window->game());
    Trigger(levelItems[level - 1]);
    // As for the size: the level in play stays, and just one of the two marks is set.
    TGameCopy want = before;
    want.iNextLevel = level;
    want.marks.Level1 = level == 1;
    want.marks.Level2 = level == 2;
    if (!SameState(want, CopyOf(window->game())))
        Fail(QStringLiteral("the level item changed more than the next level"));
}

void TRandomPlayTest::NewPuzzle()
{
    // A 6 x 6 Level 2 puzzle takes most of a second on one core, and longer still under
    // the sanitizers: one New in 250 of them goes ahead, the others play Level 1
    // instead, through the menu like a player.
    if (State(window->game()).iNextSize == 6 && State(window->game()).iNextLevel == 2 &&
        draw.Draw(250) != 0)
        ChooseLevel(1);
    // Taken after a possible change to Level 1, so that it holds the choices New really works
    // with.
    const TGameCopy before = CopyOf(window->game());
    Trigger(newItem, false);
    const auto game = State(window->game());
    // Adds the outcome to the entry that Trigger has just logged. A trace line is already printed
    // by then and lacks it.
    events.back() += QStringLiteral(": %1 x %1, level %2, N = %3")
                         .arg(game.iSize)
                         .arg(game.iLevel)
                         .arg(game.iNumbers);
    if (game.iSize != before.iNextSize || game.iLevel != before.iNextLevel) {
        Fail(QStringLiteral("New did not take the chosen size and level"));
        // Without the chosen size and level the counters and expectations below would describe the
        // wrong puzzle.
        return;
    }
    ++newCount[game.iSize - 4][game.iLevel - 1];
    // Has to come before the loop and CheckState, which both read the new black fields.
    RecordNew();
    for (int r = 0; r < game.iSize; ++r)
        for (int c = 0; c < game.iSize; ++c)
            if (!expected.black[r][c] && (game.board.shGrid[r][c].BrushColor != clWhite ||
                                          !game.board.laGrid[r][c].Caption.empty()))
                Fail(QStringLiteral("New left field %1 %2 filled").arg(r).arg(c));
    CheckState();
}

// What stays fixed until the next New: the black fields and their sums.
void TRandomPlayTest::RecordNew()
{
    const auto game = State(window->game());
    // A new puzzle can be checked and cleared; Show waits for a failed Done.
    expected.commands = {true, true, false};
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const bool inUse = InUse(game, r, c);
            // Hidden fields are never black here, whatever colour they still carry.
            expected.black[r][c] = inUse && game.board.shGrid[r][c].BrushColor == clBlack;
            expected.blackSums[r][c] = game.aPuzzle[r][c];
        }
    }
}

// The generated solution through field clicks and number buttons, as far as the
// sequence's budget goes.
void TRandomPlayTest::WriteSolution(int budget)
{
    for (int r = 0; r < State(window->game()).iSize; ++r) {
        for (int c = 0; c < State(window->game()).iSize; ++c) {
            const auto game = State(window->game());
            // Leaves out black fields and numbers that are already right. A field still to fill
            // usually costs two events, so a 4 x 4 puzzle with N = 2 has 8 white fields and takes
            // about 16.
            if (game.board.shGrid[r][c].BrushColor == clBlack ||
                game.board.laGrid[r][c].Caption == std::to_string(game.aPuzzle[r][c]))
                continue;
            // A red field left behind by Done needs two clicks: off, then on again.
            for (int tries = 0; tries < 2 && Running(budget); ++tries) {
                // Must see the click just made, so game has to follow the window's game here. With
                // older values the second try would click a field that is already selected and
                // take the selection off again.
                if (game.board.shGrid[r][c].BrushColor == clRed && game.iSelRow == r &&
                    game.iSelCol == c)
                    break;
                ClickField(r, c, kPitch / 2, kPitch / 2);
            }
            // The budget can run out between selecting and writing; the field then stays red
            // without its number, which the rules allow.
            if (!Running(budget))
                return;
            // Number 3 sits at index 2, and solution numbers run from 1 to 4, so Clear at index 4
            // is never reached.
            ClickButton(numberButtons[game.aPuzzle[r][c] - 1]);
        }
    }
}

void TRandomPlayTest::CheckNoChange(const TGameCopy &before, const QString &what)
{
    if (!SameState(before, CopyOf(window->game())))
        Fail(what + QStringLiteral(" changed the game"));
}

void TRandomPlayTest::CheckState()
{
    const auto game = State(window->game());
    if (game.iSize < 4 || game.iSize > 6 || game.iLevel < 1 || game.iLevel > 2)
        Fail(QStringLiteral("size %1, level %2").arg(game.iSize).arg(game.iLevel));
    // Level 1 plays N = 2 (and 3 from 5 x 5 up), Level 2 N = 3 (and 4).
    const int low = game.iLevel + 1;
    // 4 x 4 at Level 1 allows N = 2 only; 5 x 5 at Level 2 allows 3 or 4.
    const int high = game.iSize == 4 ? low : low + 1;
    if (game.iNumbers < low || game.iNumbers > high)
        Fail(QStringLiteral("N = %1 at size %2, level %3")
                 .arg(game.iNumbers)
                 .arg(game.iSize)
                 .arg(game.iLevel));

    const TGameCopy shown = CopyOf(window->game());
    const TMarksShown &marks = shown.marks;
    // The flags add up as 0 or 1, so a sum of 1 means exactly one mark in each group.
    if (marks.Size4 + marks.Size5 + marks.Size6 != 1 || marks.Level1 + marks.Level2 != 1 ||
        (game.iNextSize == 4) != marks.Size4 || (game.iNextSize == 5) != marks.Size5 ||
        (game.iNextSize == 6) != marks.Size6 || (game.iNextLevel == 1) != marks.Level1 ||
        (game.iNextLevel == 2) != marks.Level2)
        Fail(QStringLiteral("the option marks do not match the next size and level"));

    // expected was built from the events, not read from the window, so a wrong switch in the model
    // cannot confirm itself.
    const TSwitchesShown &commands = shown.commands;
    if (commands.Done != expected.commands.Done ||
        commands.ClearAll != expected.commands.ClearAll || commands.Show != expected.commands.Show)
        Fail(QStringLiteral("commands Done %1, Clear all %2, Show %3; expected %4 %5 %6")
                 .arg(commands.Done)
                 .arg(commands.ClearAll)
                 .arg(commands.Show)
                 .arg(expected.commands.Done)
                 .arg(expected.commands.ClearAll)
                 .arg(expected.commands.Show));

    // Row and column are set and cleared together: a half selection such as (-1, 2) is neither
    // none nor inside and fails.
    const bool none = game.iSelRow == -1 && game.iSelCol == -1;
    const bool inside = game.iSelRow >= 0 && game.iSelRow < game.iSize && game.iSelCol >= 0 &&
                        game.iSelCol < game.iSize;
    if (!none && !inside)
        Fail(QStringLiteral("selection %1 %2").arg(game.iSelRow).arg(game.iSelCol));
    else if (inside && game.board.shGrid[game.iSelRow][game.iSelCol].BrushColor == clBlack)
        Fail(QStringLiteral("a black field is selected"));

    CheckFields();
    CheckWidgets();
}

void TRandomPlayTest::CheckFields()
{
    const auto game = State(window->game());
    const auto isSelected = [&](int r, int c) { return r == game.iSelRow && c == game.iSelCol; };
    int staleReds = 0;
    std::array<int, kMaxSize> whiteInRow{};
    std::array<int, kMaxSize> whiteInColumn{};
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const TShape &shape = game.board.shGrid[r][c];
            const TCaption &caption = game.board.laGrid[r][c];
            const auto where = [r, c] { return QStringLiteral(" at field %1 %2").arg(r).arg(c); };
            const bool inUse = InUse(game, r, c);
            if (shape.Visible != inUse || caption.Visible != inUse)
                Fail(QStringLiteral("visibility") + where());
            if (!inUse) {
                // A field hidden by a smaller puzzle loses its history, so an old red does not
                // excuse a new one when the field comes back.
                wasRed[r][c] = false;
                continue;
            }
            const TColor fill = shape.BrushColor;
            const bool black = fill == clBlack;
            if (black != expected.black[r][c])
                Fail(QStringLiteral("a field turned black or white") + where());
            if (black) {
                if (game.aPuzzle[r][c] != expected.blackSums[r][c] ||
                    caption.Caption != std::to_string(expected.blackSums[r][c]) ||
                    caption.FontColor != clWhite)
                    Fail(QStringLiteral("a black field lost its sum") + where());
                continue;
            }
            // White here means any field that is not black, so red and lime ones count too.
            ++whiteInRow[r];
            ++whiteInColumn[c];
            if (fill != clWhite && fill != clRed && fill != clLime)
                Fail(QStringLiteral("fill %1").arg(fill, 6, 16, QLatin1Char('0')) + where());
            if (caption.FontColor != clBlack)
                Fail(QStringLiteral("white text on a white field") + where());
            // White goes with an empty caption and lime with a number. Red is left out because a
            // selected field may have a number or not.
            if ((fill == clWhite) != caption.Caption.empty() && fill != clRed)
                Fail(QStringLiteral("fill and number disagree") + where());
            if (!caption.Caption.empty() && (caption.Caption.size() != 1 ||
                                             caption.Caption[0] < '1' || caption.Caption[0] > '4'))
                Fail(QStringLiteral("caption \"%1\"").arg(caption.Caption.c_str()) + where());

            // Red is the selection, or once after Done the field that was selected then.
            const bool red = fill == clRed;
            // While Done is still enabled, red must be the selection. Later a second red field is
            // allowed, but only if it was red at the last check already.
            if (red && !isSelected(r, c)) {
                ++staleReds;
                if (expected.commands.Done)
                    Fail(QStringLiteral("a red field that is not selected, before Done") + where());
                else if (!wasRed[r][c])
                    Fail(QStringLiteral("a field turned red without being selected") + where());
            }
            // Written after the test above, which still needs the previous value.
            wasRed[r][c] = red;
        }
    }
    // Done leaves at most the one field that was selected, so with a new selection two fields can
    // be red, but never three.
    if (staleReds > 1)
        Fail(QStringLiteral("%1 red fields besides the selection").arg(staleReds));
    // Each row and each column has exactly N fields to fill: with N = 3 on a 5 x 5 board that is
    // three, beside two black ones.
    for (int i = 0; i < game.iSize; ++i)
        if (whiteInRow[i] != game.iNumbers || whiteInColumn[i] != game.iNumbers)
            Fail(QStringLiteral("row or column %1 does not have N white fields").arg(i));
}

// Compares the widgets with the model for the whole grid, hidden fields included, so a change that
// reached the model but was not shown is found after the event that caused it.
void TRandomPlayTest::CheckWidgets()
{
    const auto game = State(window->game());
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const TShape &shape = game.board.shGrid[r][c];
            const TCaption &caption = game.board.laGrid[r][c];
            const auto where = [r, c] { return QStringLiteral(" at field %1 %2").arg(r).arg(c); };
            // isVisibleTo asks about the widget's state within the window and does not depend on
            // whether the window itself is on the screen.
            if (shapes[r][c]->isVisibleTo(window.get()) != shape.Visible ||
                captions[r][c]->isVisibleTo(window.get()) != caption.Visible)
                Fail(QStringLiteral("the window shows another visibility") + where());
            if (shapes[r][c]->brushColor() != shape.BrushColor)
                Fail(QStringLiteral("the window shows another fill") + where());
            if (captions[r][c]->text() != QString::fromStdString(caption.Caption))
                Fail(QStringLiteral("the window shows another number") + where());
            if (captions[r][c]->palette().color(QPalette::WindowText) !=
                ToQColor(caption.FontColor))
                Fail(QStringLiteral("the window shows another text colour") + where());
        }
    }
    const TGameCopy shown = CopyOf(window->game());
    if (btDone->isEnabled() != shown.commands.Done ||
        btClearAll->isEnabled() != shown.commands.ClearAll ||
        btShow->isEnabled() != shown.commands.Show)
        Fail(QStringLiteral("the buttons' enabled states differ from the commands"));
    // Marks and items are paired by index, so both lists must keep the same order.
    const std::array<bool, 5> marks = {shown.marks.Size4, shown.marks.Size5, shown.marks.Size6,
                                       shown.marks.Level1, shown.marks.Level2};
    const std::array<QAction *, 5> items = {sizeItems[0], sizeItems[1], sizeItems[2], levelItems[0],
                                            levelItems[1]};
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->isChecked() != marks[i])
            Fail(QStringLiteral("%1 shows another check mark").arg(items[i]->objectName()));
}

QTEST_MAIN(TRandomPlayTest)
#include "random_play_test.moc"
