/*
 * Drives a real window with mouse clicks, key presses and menu triggers, then checks the widgets
 * and the game behind them. Before each test function and each of its data rows, init builds a new
 * window whose message boxes are recorded in shown instead of displayed; cleanup destroys it. A
 * function ending in _data supplies the rows for the function of the same name. State gives the
 * tests a live look into the window's game, and the probe sets its random seed so that a chosen
 * puzzle can be made again.
 */
#include "field_caption.h"
#include "field_shape.h"
#include "game_control_probe.h"
#include "same_game.h"
#include "tallimo_u1.h"
#include "window_controls.h"
#include "window_definition.h"

#include "board.h"
#include "generator.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace tallimo;

namespace {

// One message box the window asked for, as received by the showMessage callback that a test
// installs.
struct TShown {
    QString title;
    QString text;
};

// Builds a field's object name: prefix shGrid with r = 2 and c = 3 gives shGrid23. Both indices
// must be single digits, as nothing separates them.
QString GridName(const char *prefix, int r, int c)
{
    return QLatin1String(prefix) + QString::number(r) + QString::number(c);
}

} // namespace

// Records the addresses that the program asks the desktop to open.
class TUrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Qt calls this by its name, given as the string "open", so it must stay a slot that takes one
    // URL; a rename has to be repeated where the handler is set.
    void open(const QUrl &url) { urls.append(url); }
};

// Holds the window under test and the boxes it asked for. The helpers look widgets up by object
// name on each call, so no widget pointer is kept beyond the window that cleanup destroys.
class TfTallimoTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsSitWhereDesigned_data();
    void controlsSitWhereDesigned();
    void controlsShowTheirTexts_data();
    void controlsShowTheirTexts();
    void windowHasItsPlaceSizeAndFrame();
    void fontsArePixelSized();
    void memosAreReadOnlyCreamText();
    void menuHasItemsMarksAndNoShortcuts();
    void tabOrderStartsAtDone();
    void captionClickSelectsBandClickDoesNothing();
    void everyControlRunsItsCommand_data();
    void everyControlRunsItsCommand();
    void boxesShowTheirTexts_data();
    void boxesShowTheirTexts();
    void websiteOpensTheFixedAddress();
    void solvedGameEndsWithSuccess();
    void wrongGameOffersShow();
    void maximiseChangesNothing();
    void typingADigitWritesNothing();
    void fieldsPaintTheModel();
    void newShowsTheSeedsPuzzle();
    void exitClosesTheWindow();

private:
    QWidget *control(const QString &name) const { return FindControl<QWidget>(window.get(), name); }
    QAction *action(const QString &name) const { return FindControl<QAction>(window.get(), name); }
    QPushButton *button(const QString &name) const
    {
        // The name must belong to a push button: for another widget type the cast gives null, and
        // the callers use the result without a check.
        return qobject_cast<QPushButton *>(control(name));
    }
    // Clicks where a pointer would land: on the topmost control at that point of
    // the client area.
    void clickClient(QPoint point) const
    {
        QWidget *client = window->centralWidget();
        QWidget *target = client->childAt(point);
        // childAt gives null where no child lies under the point, and the click then goes to the
        // client area itself.
        if (!target)
            target = client;
        // mouseClick expects coordinates of the widget it is sent to, so the point is translated
        // from the client area first.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(client, point));
    }
    // Clicks the centre of a field. For r = 1 and c = 2 that is x = 8 + 120 + 30 = 158 and y = 200
    // + 60 + 30 = 290, which falls in the middle of that field's caption, 270 to 309.
    void clickField(int r, int c) const { clickClient(QPoint(8 + 60 * c + 30, 200 + 60 * r + 30)); }
    void newPuzzle(std::uint64_t seed, int size, int level);
    void writeSolution();

    std::unique_ptr<TfTallimo> window;
    QList<TShown> shown;
};

void TfTallimoTest::init()
{
    window = std::make_unique<TfTallimo>();
    // The test object lives through the whole run, so boxes recorded by the previous test must be
    // dropped here.
    shown.clear();
    // The callback returns at once, which to the window looks like a box the user has already
    // closed. Code that runs after a box is therefore finished when the triggering click returns.
    window->showMessage = [this](const QString &title, const QString &text) {
        shown.append({title, text});
    };
    window->show();
    // Painting and mouse tests need a window that is really on screen. If this check fails, Qt
    // Test skips the test function that would follow.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TfTallimoTest::cleanup()
{
    window.reset();
}

// Starts a reproducible puzzle through the menu. Size and level become part of the action names,
// so they must be 4, 5 or 6 and 1 or 2. The seed is set directly before New, so that the search
// for the puzzle begins at that seed.
void TfTallimoTest::newPuzzle(std::uint64_t seed, int size, int level)
{
    action(QStringLiteral("mOptionsSize%1").arg(size))->trigger();
    action(QStringLiteral("mOptionsLevel%1").arg(level))->trigger();
    TGameControlProbe::Seed(window->game(), seed);
    action(QStringLiteral("mPuzzleNew"))->trigger();
}

// Writes the generated solution through real clicks on captions and number buttons.
void TfTallimoTest::writeSolution()
{
    const auto game = State(window->game());
    for (int r = 0; r < game.iSize; ++r) {
        for (int c = 0; c < game.iSize; ++c) {
            // Black fields show sums and take no entry, so they are passed over.
            if (game.board.shGrid[r][c].BrushColor == clBlack)
                continue;
            clickField(r, c);
            // The number goes into the selected field, so the field click has to come first. A
            // solution value of 3 becomes a click on bt3; with buttons 1 to 4 only, the helper
            // suits puzzles whose numbers do not exceed 4.
            QTest::mouseClick(button(QStringLiteral("bt%1").arg(game.aPuzzle[r][c])),
                              Qt::LeftButton);
        }
    }
}

void TfTallimoTest::controlsSitWhereDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("title") << "StaticText1" << QRect(317, 6, 406, 30);
    QTest::newRow("rules") << "edRules" << QRect(8, 51, 1025, 130);
    QTest::newRow("help") << "edHelp" << QRect(400, 200, 633, 176);
    QTest::newRow("show") << "btShow" << QRect(939, 529, 94, 31);
    QTest::newRow("done") << "btDone" << QRect(820, 529, 94, 31);
    QTest::newRow("1") << "bt1" << QRect(400, 395, 31, 31);
    QTest::newRow("2") << "bt2" << QRect(460, 395, 31, 31);
    QTest::newRow("3") << "bt3" << QRect(520, 395, 31, 31);
    QTest::newRow("4") << "bt4" << QRect(580, 395, 31, 31);
    QTest::newRow("clear") << "btClear" << QRect(939, 395, 94, 31);
    QTest::newRow("clear all") << "btClearAll" << QRect(939, 480, 94, 31);
    // Squares are 60 by 60 and captions 40 high, starting 10 lower. For r = 2 and c = 3 the square
    // sits at (188, 320) and the caption at (188, 330), which leaves a band of 10 pixels above and
    // below the caption.
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const QString shape = GridName("shGrid", r, c);
            const QString caption = GridName("laGrid", r, c);
            QTest::newRow(qPrintable(shape)) << shape << QRect(8 + 60 * c, 200 + 60 * r, 60, 60);
            QTest::newRow(qPrintable(caption))
                << caption << QRect(8 + 60 * c, 210 + 60 * r, 60, 40);
        }
    }
}

void TfTallimoTest::controlsSitWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget *widget = control(name);
    // geometry() is relative to the parent, so the expected rectangles mean something only if the
    // parent is the central widget.
    QCOMPARE(widget->parentWidget(), window->centralWidget());
    QCOMPARE(widget->geometry(), geometry);
    // Shrinking the window must leave the control where it was; a layout or an anchor to the
    // window's edge would move or resize it.
    window->resize(700, 400);
    QCOMPARE(widget->geometry(), geometry);
}

void TfTallimoTest::controlsShowTheirTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << "StaticText1"
                           << "Logic game: Tallimo.";
    QTest::newRow("show") << "btShow"
                          << "Show";
    QTest::newRow("done") << "btDone"
                          << "Done";
    QTest::newRow("1") << "bt1"
                       << "1";
    QTest::newRow("2") << "bt2"
                       << "2";
    QTest::newRow("3") << "bt3"
                       << "3";
    QTest::newRow("4") << "bt4"
                       << "4";
    QTest::newRow("clear") << "btClear"
                           << "Clear";
    QTest::newRow("clear all") << "btClearAll"
                               << "Clear all";
}

void TfTallimoTest::controlsShowTheirTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QWidget *widget = control(name);
    // The title is a label and the other rows name push buttons, and the two types share no text()
    // in a common base class.
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    else
        QCOMPARE(qobject_cast<QPushButton *>(widget)->text(), text);
}

void TfTallimoTest::windowHasItsPlaceSizeAndFrame()
{
    QCOMPARE(window->objectName(), QStringLiteral("fTallimo"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tallimo"));
    QCOMPARE(window->size(), QSize(1040, 592));
    // The menu bar takes the top 25 pixels and the client area the remaining 567, which adds up to
    // the window height of 592. Control positions are counted from below the bar.
    QCOMPARE(window->centralWidget()->geometry(), QRect(0, 25, 1040, 567));
    QCOMPARE(window->menuBar()->geometry(), QRect(0, 0, 1040, 25));
    QCOMPARE(window->pos(), QPoint(314, 8));

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // The limits lie on both sides of 1040, so the width can still be changed by dragging although
    // the maximise button is absent.
    QVERIFY(window->minimumSize().width() < 1040 && window->maximumSize().width() > 1040);
}

void TfTallimoTest::fontsArePixelSized()
{
    // pixelSize() returns -1 for a font set in points, so these checks also prove that the size
    // was given in pixels and does not depend on the screen's resolution.
    QCOMPARE(control("btDone")->font().pixelSize(), 17);
    QCOMPARE(control("edHelp")->font().pixelSize(), 17);
    QCOMPARE(control("bt1")->font().bold(), false);
    QCOMPARE(control("StaticText1")->font().pixelSize(), 20);
    QVERIFY(control("StaticText1")->font().bold());
    QCOMPARE(qobject_cast<QLabel *>(control("StaticText1"))->alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    // The first and the last caption stand for the whole grid.
    for (const char *name : {"laGrid00", "laGrid55"}) {
        auto *caption = qobject_cast<QLabel *>(control(QLatin1String(name)));
        QCOMPARE(caption->font().pixelSize(), 25);
        QVERIFY(caption->font().bold());
        QCOMPARE(caption->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // A caption lies over its square; if it filled its background, it would cover the square's
        // colour and part of its outline.
        QVERIFY(!caption->autoFillBackground());
    }
}

void TfTallimoTest::memosAreReadOnlyCreamText()
{
    const QString rules = QStringLiteral(
        "Tallimo rules:\n\n"
        "1. In the white grid fields, write numbers from 1 to N (N = number of white fields in a "
        "row/column).\n"
        "2. In each row and each column, each number must be written exactly once.\n"
        "3. The numbers in the black fields are the sums of the numbers in the white "
        "neighbor-fields.");
    const QString help = QStringLiteral(
        "Tallimo application help:\n\n"
        "Click the field, where you want to place a number, then click a number button to write "
        "it into the selected field. Use the \"Clear\" button to clear the selected field.\n\n"
        "When you have written all your numbers, push the \"Done\" button to check the "
        "solution.");
    for (const auto &[name, text] : {std::pair{"edRules", rules}, std::pair{"edHelp", help}}) {
        auto *memo = qobject_cast<QPlainTextEdit *>(control(QLatin1String(name)));
        QCOMPARE(memo->toPlainText(), text);
        QVERIFY(memo->isReadOnly());
        // Without focus and text interaction a memo can neither take key presses away from the
        // game nor show a text selection.
        QCOMPARE(memo->focusPolicy(), Qt::NoFocus);
        QCOMPARE(memo->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->palette().color(QPalette::Base), QColor(255, 251, 240));
    }
}

void TfTallimoTest::menuHasItemsMarksAndNoShortcuts()
{
    QMenuBar *bar = window->menuBar();
    QCOMPARE(bar->objectName(), QStringLiteral("mMenu"));
    // A native bar could be moved out of the window by the platform, and the 25 pixels reserved at
    // the top would then be empty.
    QVERIFY(!bar->isNativeMenuBar());

    // Each entry: object name, caption, checkable, checked; "-" is the separator.
    struct Item {
        const char *name;
        QString text;
        bool checkable;
        bool checked;
    };
    // Reads a menu's entries in order. A separator has no useful text of its own, so it is given
    // "-" to keep its position visible in the comparison.
    const auto itemsOf = [](QMenu *menu) {
        QList<Item> items;
        for (QAction *item : menu->actions())
            items.append({"", item->isSeparator() ? QStringLiteral("-") : item->text(),
                          item->isCheckable(), item->isChecked()});
        return items;
    };
    // Folds caption and mark into one string, such as "5 x 5[x]" or "4 x 4[ ]"; an item that
    // cannot be checked keeps its bare caption. A single list comparison then covers order, text
    // and marks.
    const auto texts = [](const QList<Item> &items) {
        QStringList out;
        for (const Item &item : items)
            out << item.text + (item.checkable ? (item.checked ? "[x]" : "[ ]") : "");
        return out;
    };

    QStringList top;
    for (QAction *item : bar->actions())
        top << item->text();
    QCOMPARE(top, (QStringList{"Puzzle", "Options", "Help"}));

    auto *puzzle = window->findChild<QMenu *>("mPuzzle");
    auto *options = window->findChild<QMenu *>("mOptions");
    auto *size = window->findChild<QMenu *>("mOptionsSize");
    auto *level = window->findChild<QMenu *>("mOptionsLevel");
    auto *help = window->findChild<QMenu *>("mHelp");
    // findChild gives null for a missing menu, so the pointers are checked together before the
    // first one is used.
    QVERIFY(puzzle && options && size && level && help);
    QCOMPARE(texts(itemsOf(puzzle)), (QStringList{"New", "Exit"}));
    QCOMPARE(texts(itemsOf(options)), (QStringList{"Puzzle size", "Difficulty"}));
    // The window is new here, so these marks are the starting choices: size 5 and level 2.
    QCOMPARE(texts(itemsOf(size)), (QStringList{"4 x 4[ ]", "5 x 5[x]", "6 x 6[ ]"}));
    QCOMPARE(texts(itemsOf(level)), (QStringList{"Level 1[ ]", "Level 2[x]"}));
    QCOMPARE(texts(itemsOf(help)),
             (QStringList{"Source and copyright", "\"Puzzle Lantern\" website", "-", "About"}));
    QVERIFY(!action("MenuItem1")->text().contains(QLatin1Char('&')));

    // In Qt an ampersand in a caption marks the next letter as a keyboard mnemonic. Its absence,
    // together with an empty shortcut, means that no item can be run by a key combination of its
    // own.
    for (QAction *item : window->findChildren<QAction *>()) {
        QVERIFY2(!item->text().contains(QLatin1Char('&')), qPrintable(item->text()));
        QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text()));
    }
    for (QPushButton *item : window->findChildren<QPushButton *>())
        QVERIFY2(!item->text().contains(QLatin1Char('&')), qPrintable(item->text()));

    // Plain check items: clicking a checked one leaves it checked, the others clear.
    action("mOptionsSize5")->trigger();
    QCOMPARE(texts(itemsOf(size)), (QStringList{"4 x 4[ ]", "5 x 5[x]", "6 x 6[ ]"}));
    action("mOptionsSize6")->trigger();
    QCOMPARE(texts(itemsOf(size)), (QStringList{"4 x 4[ ]", "5 x 5[ ]", "6 x 6[x]"}));
    action("mOptionsLevel1")->trigger();
    // Triggering a checkable action flips its mark, so a second click would by itself clear Level
    // 1. The mark must come back from the game's state, which still has level 1 chosen.
    action("mOptionsLevel1")->trigger();
    QCOMPARE(texts(itemsOf(level)), (QStringList{"Level 1[x]", "Level 2[ ]"}));
}

void TfTallimoTest::tabOrderStartsAtDone()
{
    // focusWidget() is null until the window is active, so the focus checks have to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(QApplication::focusWidget(), control("btDone"));

    QStringList order;
    // Seven controls take part, and the eighth step shows that Tab wraps from the last one back to
    // btDone. The key goes to whichever widget holds the focus at that moment.
    for (int i = 0; i < 8; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"btDone", "bt1", "bt2", "bt3", "bt4", "btClear", "btClearAll",
                                 "btDone"}));
    // btShow is named here because a disabled button is skipped by Tab anyway; its focus policy
    // shows that it stays out of the order when enabled too.
    for (const char *name : {"btShow", "StaticText1", "edRules", "edHelp", "laGrid00", "shGrid00"})
        QVERIFY2(!(control(QLatin1String(name))->focusPolicy() & Qt::TabFocus), name);
}

void TfTallimoTest::captionClickSelectsBandClickDoesNothing()
{
    newPuzzle(11, 5, 1);
    // Taken once and read again after the clicks below, so the test relies on State referring to
    // the window's own game and not to a snapshot. Other tests here use it in the same way.
    const auto game = State(window->game());
    int r = 0, c = 0;
    // Finds the first white field of row 0. The loop has no bound and relies on the row holding a
    // white field, as a generated puzzle does.
    while (game.board.shGrid[r][c].BrushColor == clBlack)
        ++c;

    // The bands 10 pixels high above and below the caption belong to the square.
    clickClient(QPoint(8 + 60 * c + 30, 200 + 60 * r + 5));
    // The caption covers offsets 10 to 49 of the square's 60 pixels, so 5 and 55 both miss it.
    clickClient(QPoint(8 + 60 * c + 30, 200 + 60 * r + 55));
    // A row of -1 means that no field is selected, as after New.
    QCOMPARE(game.iSelRow, -1);
    QCOMPARE(game.board.shGrid[r][c].BrushColor, clWhite);

    clickField(r, c);
    QCOMPARE(game.iSelRow, r);
    QCOMPARE(game.iSelCol, c);
    QCOMPARE(game.board.shGrid[r][c].BrushColor, clRed);

    // A press that is released outside the caption is no click.
    auto *caption = control(GridName("laGrid", r, c));
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(30, 20));
    // Positions are relative to the caption, which is 40 high: y = 20 is inside and y = 55 is
    // below its lower edge.
    QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(30, 55));
    QCOMPARE(game.board.shGrid[r][c].BrushColor, clRed);
}

// Each control and menu item of the definition runs its own command, from a state
// where that command changes something, and the window then shows the whole state.
void TfTallimoTest::everyControlRunsItsCommand_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("isItem");
    QTest::addColumn<int>("other"); // a checked item's neighbour in its submenu, or -1
    for (const window::TControl &control : window::kControls)
        if (control.command != TCommand::None)
            QTest::newRow(control.name.data())
                << QString::fromUtf8(control.name.data(), qsizetype(control.name.size()))
                << int(control.command) << false << -1;
    for (std::size_t k = 0; k < window::kMenu.size(); ++k) {
        const window::TMenuItem &item = window::kMenu[k];
        if (item.command == TCommand::None || IsLocal(item.command))
            continue;
        // Takes the next item if it is checkable, and otherwise the previous one, which serves the
        // last item of a group. For the very first entry k - 1 wraps around, but the index is used
        // only when the item itself is checkable; other items get -1.
        const std::size_t neighbour =
            k + 1 < window::kMenu.size() && window::kMenu[k + 1].checkable ? k + 1 : k - 1;
        QTest::newRow(item.name.data())
            << QString::fromUtf8(item.name.data(), qsizetype(item.name.size())) << int(item.command)
            << true << (item.checkable ? int(window::kMenu[neighbour].command) : -1);
    }
}

void TfTallimoTest::everyControlRunsItsCommand()
{
    QFETCH(QString, name);
    QFETCH(int, command);
    QFETCH(bool, isItem);
    QFETCH(int, other);
    const auto run = static_cast<TCommand>(command);

    // A fresh puzzle with a white field selected; Show needs a wrong verdict first,
    // a checked item another choice.
    const auto game = State(window->game());
    // No seed is set, so the steps below must work for whatever puzzle comes up.
    window->Run(TCommand::New);
    int c = 0;
    while (game.board.shGrid[0][c].BrushColor == clBlack)
        ++c;
    clickField(0, c);
    // Show is disabled until a check has failed. The board is still empty, so Done gives the wrong
    // verdict that enables it.
    if (run == TCommand::Show)
        window->Run(TCommand::Done);
    // Choosing an option that is already checked would change nothing, so its neighbour is chosen
    // first. At the start this concerns the marks for size 5 and level 2.
    if (other >= 0 && window->game().View().Checked(run))
        window->Run(static_cast<TCommand>(other));
    // The Done run above may have recorded a box, which must not count towards the command under
    // test.
    shown.clear();

    const TGameControl before = window->game();
    // The expected result comes from running the same command on a copy of the game without a
    // window, then reporting the box as closed, as the recorder in init does by returning at once.
    // For New this needs the copy to carry the random source as well, or the two puzzles would
    // differ.
    TGameControl want = before;
    want.Run(run);
    want.MessageClosed();
    // Guards the test itself: if the command had no effect from this state, a button wired to
    // nothing would pass.
    QVERIFY2(!SameState(before, want), "the command changes nothing here");

    if (isItem)
        action(name)->trigger();
    else
        QTest::mouseClick(button(name), Qt::LeftButton);
    QVERIFY(SameState(window->game(), want));
    // Done is the one command tested here that brings up a box.
    QCOMPARE(shown.size(), run == TCommand::Done ? 1 : 0);

    // Checks the whole set, not just the control that was clicked, because one command can switch
    // others: a failed Done, for example, enables Show.
    for (const window::TControl &control : window::kControls)
        if (control.command != TCommand::None)
            QVERIFY2(button(QLatin1String(control.name.data()))->isEnabled() ==
                         window->game().View().Enabled(control.command),
                     control.name.data());
    for (const window::TMenuItem &item : window::kMenu)
        if (item.checkable)
            QVERIFY2(action(QLatin1String(item.name.data()))->isChecked() ==
                         window->game().View().Checked(item.command),
                     item.name.data());
    for (int r = 0; r < kMaxSize; ++r) {
        for (int k = 0; k < kMaxSize; ++k) {
            auto *shape = static_cast<TFieldShape *>(control(GridName("shGrid", r, k)));
            auto *caption = static_cast<TFieldCaption *>(control(GridName("laGrid", r, k)));
            // isVisibleTo asks whether the field is hidden within the window, whatever the state
            // of the window itself on the desktop.
            QCOMPARE(shape->isVisibleTo(window.get()), game.board.shGrid[r][k].Visible);
            QCOMPARE(shape->brushColor(), game.board.shGrid[r][k].BrushColor);
            QCOMPARE(caption->isVisibleTo(window.get()), game.board.laGrid[r][k].Visible);
            QCOMPARE(caption->text(), QString::fromStdString(game.board.laGrid[r][k].Caption));
        }
    }
}

void TfTallimoTest::boxesShowTheirTexts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The text is compared exactly, including its \r\n line ends.
    QTest::newRow("about")
        << "mHelpAbout"
        << "About \"Tallimo\""
        << "Logic game: Tallimo.\r\nFill the white grid fields with numbers from 1 to N, in a "
           "way, that the numbers in the colored fields are the sums of the numbers in the white "
           "neighbor-fields.\r\n\r\nVersion 1.2, by the Tallimo developers, 2025 - 2026.\r\nSee "
           "also: Source and copyright.";
}

void TfTallimoTest::boxesShowTheirTexts()
{
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QString, text);
    action(item)->trigger();
    // The recorder is called during trigger(), so the box is already in the list and no waiting is
    // needed.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, title);
    QCOMPARE(shown[0].text, text);
}

void TfTallimoTest::websiteOpensTheFixedAddress()
{
    action("mHelpCopyright")->trigger();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Tallimo"));
    const QString copyright = shown[0].text;
    QVERIFY(!copyright.contains(QLatin1Char('\n')) && !copyright.contains(QLatin1Char('\r')));
    // Counts sentences by their separators: two occurrences of ". " make three sentences, since
    // the last full stop has no space after it.
    QCOMPARE(copyright.count(QStringLiteral(". ")) + 1, 3);

    TUrlRecorder recorder;
    // The handler catches https addresses only, so an address with another scheme would leave the
    // recorder empty and fail the count below.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    action("mHelpWebsite")->trigger();
    // The registration is global to the program and the recorder is a local object, so it is
    // removed as soon as the action has run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.urls.size(), 1);
    const QUrl url = recorder.urls[0];
    QVERIFY(url.host().endsWith(QStringLiteral(".example.org")));
    QVERIFY(copyright.contains(url.toString()));
    QVERIFY(action("mHelpWebsite")->text().startsWith(QLatin1Char('"')));
    QVERIFY(action("mHelpWebsite")->text().endsWith(QStringLiteral("\" website")));
    QCOMPARE(shown.size(), 1);
}

void TfTallimoTest::solvedGameEndsWithSuccess()
{
    newPuzzle(21, 4, 2);
    writeSolution();
    QTest::mouseClick(button("btDone"), Qt::LeftButton);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Tallimo"));
    QCOMPARE(shown[0].text, QStringLiteral("You have successfully solved this Tallimo puzzle!"));
    // After a success there is nothing left to check, clear or reveal, so the three buttons are
    // off until New starts another puzzle.
    QVERIFY(!button("btDone")->isEnabled());
    QVERIFY(!button("btClearAll")->isEnabled());
    QVERIFY(!button("btShow")->isEnabled());

    action("mPuzzleNew")->trigger();
    QVERIFY(button("btDone")->isEnabled());
    QVERIFY(button("btClearAll")->isEnabled());
}

void TfTallimoTest::wrongGameOffersShow()
{
    newPuzzle(22, 5, 1);
    // The commands switch only after the box is closed.
    window->showMessage = [this](const QString &title, const QString &text) {
        shown.append({title, text});
        QVERIFY(button("btDone")->isEnabled());
        QVERIFY(!button("btShow")->isEnabled());
    };
    // Nothing has been written, and an empty board counts as a wrong solution.
    QTest::mouseClick(button("btDone"), Qt::LeftButton);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
             QStringLiteral("Sorry. Your numbers are no valid solution of this Tallimo puzzle !"));
    QVERIFY(button("btShow")->isEnabled());
    QTest::mouseClick(button("btShow"), Qt::LeftButton);
    const auto game = State(window->game());
    // After Show no field in play may remain white or red: it is either black with a sum or lime
    // with its number.
    for (int r = 0; r < game.iSize; ++r)
        for (int c = 0; c < game.iSize; ++c)
            QVERIFY(game.board.shGrid[r][c].BrushColor == clBlack ||
                    game.board.shGrid[r][c].BrushColor == clLime);
}

void TfTallimoTest::maximiseChangesNothing()
{
    window->showMaximized();
    // The desktop answers a request to maximise later on, so a check without this pause could pass
    // before anything had happened.
    QTest::qWait(50);
    QVERIFY(!window->isMaximized());
    QCOMPARE(window->size(), QSize(1040, 592));
}

void TfTallimoTest::typingADigitWritesNothing()
{
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    newPuzzle(5, 4, 1);
    const auto game = State(window->game());
    int c = 0;
    while (game.board.shGrid[0][c].BrushColor == clBlack)
        ++c;
    clickField(0, c);
    // The key is sent both to the focused widget and to the window itself, so a handler at either
    // level would be noticed.
    for (QWidget *target : {QApplication::focusWidget(), static_cast<QWidget *>(window.get())})
        QTest::keyClick(target, Qt::Key_3);
    QCOMPARE(game.board.laGrid[0][c].Caption, std::string());
    // Red means that the field is still selected and has no number; a field that has been given
    // one ends up lime, as fieldsPaintTheModel shows.
    QCOMPARE(game.board.shGrid[0][c].BrushColor, clRed);
}

void TfTallimoTest::fieldsPaintTheModel()
{
    newPuzzle(8, 5, 2);
    const auto game = State(window->game());
    int c = 0;
    while (game.board.shGrid[1][c].BrushColor == clBlack)
        ++c;
    clickField(1, c);
    QTest::mouseClick(button("bt3"), Qt::LeftButton);
    // Moves the click to another field after the 3 was written, so the picture below is taken
    // after a selection, an entry and a further click.
    clickField(0, 0);

    // Grabs exactly the 6 by 6 squares of 60 pixels, so that field (0, 0) starts at pixel (0, 0)
    // of the image. The lookups below assume one image pixel for each widget pixel.
    const QImage board = window->centralWidget()->grab(QRect(8, 200, 360, 360)).toImage();
    const auto expected = [](TColor color) {
        return QColor(RedOf(color), GreenOf(color), BlueOf(color));
    };
    for (int r = 0; r < kMaxSize; ++r) {
        for (int k = 0; k < kMaxSize; ++k) {
            auto *shape = static_cast<TFieldShape *>(control(GridName("shGrid", r, k)));
            const bool inUse = r < 5 && k < 5;
            // With size 5 the sixth row and column must be hidden, so there is nothing to sample
            // there.
            QCOMPARE(shape->isVisible(), inUse);
            if (!inUse)
                continue;
            const TColor fill = game.board.shGrid[r][k].BrushColor;
            QCOMPARE(shape->brushColor(), fill);
            // Inside the square, clear of the caption's text, and on its outline.
            QCOMPARE(board.pixelColor(60 * k + 4, 60 * r + 4), expected(fill));
            // For r = 1 and k = 2 the fill is sampled at (124, 64), above the caption, and the
            // outline at (120, 90) and (179, 90). The last two points lie beneath the caption, so
            // they turn black only if the caption lets the square show through.
            QCOMPARE(board.pixelColor(60 * k, 60 * r + 30), QColor(Qt::black));
            QCOMPARE(board.pixelColor(60 * k + 59, 60 * r + 30), QColor(Qt::black));
            auto *caption = qobject_cast<QLabel *>(control(GridName("laGrid", r, k)));
            QCOMPARE(caption->text(), QString::fromStdString(game.board.laGrid[r][k].Caption));
            QCOMPARE(caption->palette().color(QPalette::WindowText),
                     expected(game.board.laGrid[r][k].FontColor));
        }
    }
    QCOMPARE(game.board.shGrid[1][c].BrushColor, clLime);
}

// New searches on every core; the puzzle for a seed is still the one the
// single-thread generator makes, with the source left where it leaves it.
void TfTallimoTest::newShowsTheSeedsPuzzle()
{
    constexpr std::uint64_t kSeed = 6; // gives N = 4
    // Builds the expected result without the window: puzzle, board and the random source after
    // generation. Size 6, level 2 and the seed must match the newPuzzle call below.
    TRandom random(kSeed);
    TPuzzle want{};
    std::int32_t numbers = 0;
    GeneratePuzzle(want, numbers, 6, 2, random);
    TBoard board;
    // The board is prepared as New would leave it: the fields of a size 6 game are made visible,
    // then the puzzle is put on them.
    ShowFieldsInUse(board, 6);
    LoadPuzzle(board, want, 6);

    newPuzzle(kSeed, 6, 2);
    const auto game = State(window->game());
    QCOMPARE(game.iNumbers, 4);
    QCOMPARE(game.iNumbers, numbers);
    QVERIFY(game.aPuzzle == want);
    // If the source stood elsewhere after New, this puzzle would match but the next one made
    // without a new seed would not.
    QVERIFY(game.random.State() == random.State());
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            auto *caption = qobject_cast<QLabel *>(control(GridName("laGrid", r, c)));
            QCOMPARE(caption->text(), QString::fromStdString(board.laGrid[r][c].Caption));
            QCOMPARE(game.board.shGrid[r][c].BrushColor, board.shGrid[r][c].BrushColor);
        }
    }
}

void TfTallimoTest::exitClosesTheWindow()
{
    // Closing it ends the event loop; the end-to-end run checks the exit code.
    QVERIFY(window->testAttribute(Qt::WA_QuitOnClose));
    action("mPuzzleExit")->trigger();
    // Exit hides the window but leaves the object alive until cleanup, so it can still be asked
    // for its state.
    QVERIFY(!window->isVisible());
    QVERIFY(shown.isEmpty());
}

// Supplies main with a QApplication, which widgets need. The .moc file is included below because
// the classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TfTallimoTest)
#include "tallimo_u1_test.moc"
