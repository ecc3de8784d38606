/*
 * Drives a real TfTallimo window with simulated clicks and triggered menu items, then reads back
 * what Qt's accessibility interfaces report: names, roles, states, text and geometry. init builds
 * a fresh window for each test function and data row and cleanup destroys it, so no test inherits
 * another's game. Tests that need a known puzzle go through newPuzzle, which seeds the game right
 * before New, and then play with click and press. Expected values are literal strings, the model
 * as State gives it, or the widgets' own text and geometry. Widgets and actions are looked up by
 * object name, so a renamed control breaks these tests.
 */
#include "field_caption.h"
#include "field_shape.h"
#include "tallimo_u1.h"
#include "window_controls.h"

#include "board.h"
#include "field_name.h"
#include "game_control_probe.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace tallimo;

namespace {

// The model counts from 0 and the spoken name from 1: Place(0, 2) is "Row 1, column 3: ". The
// tests append the field's content directly, so the space at the end belongs to the format.
QString Place(int r, int c)
{
    return QStringLiteral("Row %1, column %2: ").arg(r + 1).arg(c + 1);
}

// Every interface below root, root included.
QList<QAccessibleInterface *> Subtree(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> all{root};
    // Depth first, each parent before its children. A null child is not expected: the recursion
    // calls childCount on whatever child returns.
    for (int i = 0; i < root->childCount(); ++i)
        all += Subtree(root->child(i));
    return all;
}

} // namespace

class TAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newPuzzleNamesEveryField_data();
    void newPuzzleNamesEveryField();
    void namesFollowPlay();
    void redFieldAfterDoneStillReadsSelected();
    void showReadsTheSolution();
    void hiddenFieldsAndSquaresAreAbsent();
    void captionTextLiesWhereItIsDrawn();
    void memosReadWithoutScrollBars();
    void disabledCommandsReadDisabled();

private:
    QWidget *control(const QString &name) const { return FindControl<QWidget>(window.get(), name); }
    // Row and column stand in the object name from 0 and without a separator, so row 1, column 2
    // is "laGrid12". That stays unambiguous because sizes end at 6 and each index is one digit.
    // The cast gives null for a widget of another class, and callers use the result unchecked.
    TFieldCaption *caption(int r, int c) const
    {
        return qobject_cast<TFieldCaption *>(control(QStringLiteral("laGrid%1%2").arg(r).arg(c)));
    }
    // Qt creates the interface on the first query, keeps it in its own cache and drops it with the
    // object. Callers must neither delete it nor keep it past the window.
    static QAccessibleInterface *interfaceOf(QObject *object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }
    QString nameOf(int r, int c) const
    {
        return interfaceOf(caption(r, c))->text(QAccessible::Name);
    }
    // Without a position QTest clicks the widget's centre. A click on a selected field takes the
    // selection off again, so the number of clicks in a test matters.
    void click(int r, int c) const { QTest::mouseClick(caption(r, c), Qt::LeftButton); }
    void press(const char *name) const
    {
        QTest::mouseClick(control(QLatin1String(name)), Qt::LeftButton);
    }
    void newPuzzle(std::uint64_t seed, int size, int level) const
    {
        // The size and level items only set what the next New will use, so both come before it.
        // The seed goes in last, so that the same three arguments give the same puzzle.
        FindControl<QAction>(window.get(), QStringLiteral("mOptionsSize%1").arg(size))->trigger();
        FindControl<QAction>(window.get(), QStringLiteral("mOptionsLevel%1").arg(level))->trigger();
        TGameControlProbe::Seed(window->game(), seed);
        FindControl<QAction>(window.get(), QStringLiteral("mPuzzleNew"))->trigger();
    }
    // The first white field in row order.
    QPoint firstWhite() const
    {
        // The result is a QPoint with the column as x and the row as y; callers have to unpack it
        // in that order.
        const auto game = State(window->game());
        for (int r = 0; r < game.iSize; ++r)
            for (int c = 0; c < game.iSize; ++c)
                if (game.board.shGrid[r][c].BrushColor != clBlack)
                    return {c, r};
        // qFatal does not return, so this path needs no value.
        qFatal("no white field");
    }
    // Checks that the captions' names keep up with the model, not the wording, since both sides
    // use the program's own phrases; the literal strings in the tests pin the wording. A failing
    // QCOMPARE leaves this helper only, and the calling test runs on.
    void compareAllNames() const
    {
        const auto game = State(window->game());
        for (int r = 0; r < game.iSize; ++r)
            for (int c = 0; c < game.iSize; ++c)
                QCOMPARE(nameOf(r, c),
                         QString::fromStdString(FieldAccessibleName(game.board, r, c)));
    }

    std::unique_ptr<TfTallimo> window;
};

void TAccessibilityTest::init()
{
    window = std::make_unique<TfTallimo>();
    // Done hands its verdict to showMessage. No test here reads it, so it is dropped.
    window->showMessage = [](const QString &, const QString &) {};
    window->show();
    // Positions on the screen and hits under a point mean something only once the window is
    // exposed. If this fails, Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TAccessibilityTest::cleanup()
{
    // Runs after a failed test too, so the next init never meets an old window.
    window.reset();
}

void TAccessibilityTest::newPuzzleNamesEveryField_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("level");
    QTest::newRow("4 x 4, level 1") << 4 << 1;
    QTest::newRow("5 x 5, level 2") << 5 << 2;
    QTest::newRow("6 x 6, level 2") << 6 << 2;
}

void TAccessibilityTest::newPuzzleNamesEveryField()
{
    QFETCH(int, size);
    QFETCH(int, level);
    newPuzzle(7, size, level);
    const auto game = State(window->game());
    int black = 0;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            QAccessibleInterface *field = interfaceOf(caption(r, c));
            QCOMPARE(field->role(), QAccessible::StaticText);
            const bool isBlack = game.board.shGrid[r][c].BrushColor == clBlack;
            // A black field with sum 7 at row 0, column 2 must read "Row 1, column 3: black, sum
            // 7", a white one there "Row 1, column 3: empty".
            QCOMPARE(field->text(QAccessible::Name),
                     Place(r, c) + (isBlack
                                        ? QStringLiteral("black, sum %1").arg(game.aPuzzle[r][c])
                                        : QStringLiteral("empty")));
            QVERIFY(field->state().readOnly);
            // The text interface holds exactly what the caption shows: the sum or nothing.
            QAccessibleTextInterface *text = field->textInterface();
            QVERIFY(text);
            const QString shown = caption(r, c)->text();
            // A white field shows nothing yet, so its count is 0 and text(0, 0) is empty. The next
            // two comparisons tie the interface to the caption and the caption to the model.
            QCOMPARE(text->characterCount(), shown.size());
            QCOMPARE(text->text(0, text->characterCount()), shown);
            QCOMPARE(shown, QString::fromStdString(game.board.laGrid[r][c].Caption));
            black += isBlack;
        }
    }
    // A puzzle has both kinds, so both forms were read.
    QVERIFY(black > 0 && black < size * size);
}

void TAccessibilityTest::namesFollowPlay()
{
    newPuzzle(11, 5, 2);
    const QPoint field = firstWhite();
    const int r = field.y();
    const int c = field.x();
    const QString place = Place(r, c);

    // One field goes through its states: empty, selected, numbered, selected with a number, and
    // cleared. "selected" in the name follows the red fill.
    click(r, c);
    QCOMPARE(nameOf(r, c), place + QStringLiteral("selected"));
    press("bt3");
    QCOMPARE(nameOf(r, c), place + QStringLiteral("3"));
    // The text interface holds the bare digit, without the place and state that the name adds.
    QCOMPARE(interfaceOf(caption(r, c))->textInterface()->text(0, 1), QStringLiteral("3"));
    click(r, c);
    QCOMPARE(nameOf(r, c), place + QStringLiteral("selected, 3"));
    press("btClear");
    QCOMPARE(nameOf(r, c), place + QStringLiteral("empty"));

    click(r, c);
    press("bt2");
    // Looks at the whole board, so a name that changed on a field not played would show up here.
    compareAllNames();
    press("btClearAll");
    QCOMPARE(nameOf(r, c), place + QStringLiteral("empty"));
    compareAllNames();

    // The same window now takes a smaller puzzle; no name may be left over from the 5 x 5 one.
    newPuzzle(12, 4, 1);
    compareAllNames();
}

void TAccessibilityTest::redFieldAfterDoneStillReadsSelected()
{
    newPuzzle(11, 5, 2);
    const QPoint field = firstWhite();
    const QString place = Place(field.y(), field.x());
    click(field.y(), field.x());
    press("bt1");
    // The second click selects the field again with its 1 still in it, so Done meets a red field
    // that has a number.
    click(field.y(), field.x());
    press("btDone");
    // Still red, as the player sees it, though no number reaches it now.
    QCOMPARE(State(window->game()).iSelRow, -1);
    QCOMPARE(nameOf(field.y(), field.x()), place + QStringLiteral("selected, 1"));
    // With iSelRow at -1 the number button has no field to write to, so the name must stay as it
    // is.
    press("bt4");
    QCOMPARE(nameOf(field.y(), field.x()), place + QStringLiteral("selected, 1"));
    // A click on the leftover red field takes the red off and keeps the number.
    click(field.y(), field.x());
    QCOMPARE(nameOf(field.y(), field.x()), place + QStringLiteral("1"));
}

void TAccessibilityTest::showReadsTheSolution()
{
    newPuzzle(3, 6, 2);
    // Show is enabled only by a Done that finds the puzzle unsolved, and the untouched board makes
    // sure of that.
    press("btDone");
    press("btShow");
    const auto game = State(window->game());
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            const QString place = Place(r, c);
            const QString content = game.board.shGrid[r][c].BrushColor == clBlack
                                        ? QStringLiteral("black, sum ")
                                        : QString();
            // aPuzzle holds the sum of a black field and the solution's number of a white one, so
            // the same expression ends both names.
            QCOMPARE(nameOf(r, c), place + content + QString::number(game.aPuzzle[r][c]));
        }
    }
}

void TAccessibilityTest::hiddenFieldsAndSquaresAreAbsent()
{
    // The 6 x 6 puzzle comes first so that captions outside the 4 x 4 area have been shown once
    // and must then be hidden again.
    newPuzzle(5, 6, 2);
    newPuzzle(5, 4, 2);
    QWidget *client = window->centralWidget();
    QAccessibleInterface *area = interfaceOf(client);
    QSet<QObject *> children;
    for (int i = 0; i < area->childCount(); ++i) {
        QAccessibleInterface *child = area->child(i);
        QVERIFY(child);
        // Walking by index, back to the index and up to the parent must agree, or a screen reader
        // loses its place.
        QCOMPARE(area->indexOfChild(child), i);
        QCOMPARE(child->parent(), area);
        children.insert(child->object());
    }
    for (int r = 0; r < kMaxSize; ++r)
        for (int c = 0; c < kMaxSize; ++c)
            QCOMPARE(children.contains(caption(r, c)), r < 4 && c < 4);
    // The title, two memos, 16 captions and eight buttons: no squares.
    QCOMPARE(children.size(), 1 + 2 + 16 + 8);
    // object() may be null for an interface that has no QObject; dynamic_cast then gives null and
    // the check passes.
    for (QAccessibleInterface *node : Subtree(interfaceOf(window.get())))
        QVERIFY(!dynamic_cast<TFieldShape *>(node->object()));

    // A screen reader that asks what lies under the pointer finds the caption, not its square.
    const QPoint centre = caption(1, 2)->mapToGlobal(caption(1, 2)->rect().center());
    QCOMPARE(area->childAt(centre.x(), centre.y()), interfaceOf(caption(1, 2)));
}

void TAccessibilityTest::captionTextLiesWhereItIsDrawn()
{
    newPuzzle(7, 6, 2);
    // A black field's sum, two digits where the puzzle has one.
    int row = -1;
    int col = -1;
    const auto game = State(window->game());
    // The first black field is taken whatever its sum. After that only sums from 10 up replace it,
    // so the last two-digit sum wins if there is one.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            if (game.board.shGrid[r][c].BrushColor == clBlack &&
                (row < 0 || game.aPuzzle[r][c] >= 10)) {
                row = r;
                col = c;
            }
    QVERIFY(row >= 0);
    TFieldCaption *label = caption(row, col);
    QAccessibleTextInterface *text = interfaceOf(label)->textInterface();
    // characterRect answers in screen coordinates, so the label's rectangle is mapped to the
    // screen as well.
    const QRect area(label->mapToGlobal(QPoint(0, 0)), label->size());
    int left = area.left();
    for (int offset = 0; offset < text->characterCount(); ++offset) {
        const QRect character = text->characterRect(offset);
        QVERIFY(area.contains(character));
        QVERIFY(character.width() > 0);
        QVERIFY(character.left() >= left);
        // QRect::right() is left + width - 1: a character at 100 that is 8 wide ends at 107, and
        // the next may start at 107 or later.
        left = character.right();
        QCOMPARE(text->offsetAtPoint(character.center()), offset);
    }
    // The offset just past the last character has no rectangle, and the label's corner, away from
    // the text, has no offset.
    QVERIFY(text->characterRect(text->characterCount()).isNull());
    QCOMPARE(text->offsetAtPoint(area.topLeft()), -1);
    QCOMPARE(text->selectionCount(), 0);
}

void TAccessibilityTest::memosReadWithoutScrollBars()
{
    for (QAccessibleInterface *node : Subtree(interfaceOf(window.get())))
        QVERIFY2(node->role() != QAccessible::ScrollBar, qPrintable(node->text(QAccessible::Name)));

    for (const char *name : {"edRules", "edHelp"}) {
        auto *memo = qobject_cast<QPlainTextEdit *>(control(QLatin1String(name)));
        QAccessibleInterface *iface = interfaceOf(memo);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().readOnly);
        QVERIFY(iface->state().multiLine);
        QCOMPARE(iface->text(QAccessible::Value), memo->toPlainText());
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), memo->toPlainText());
        QVERIFY(!iface->editableTextInterface());

        // Lines as laid out: the first is the heading, without its line break.
        const QString heading = memo->toPlainText().section(QLatin1Char('\n'), 0, 0);
        int start = -1;
        int end = -1;
        // Offset 3 lies inside the heading. start and end begin at -1 to show that the call sets
        // them; end is exclusive and so equals the heading's length.
        QCOMPARE(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end), heading);
        QCOMPARE(start, 0);
        QCOMPARE(end, heading.size());
        QCOMPARE(text->textBeforeOffset(3, QAccessible::LineBoundary, &start, &end), QString());

        const QRect character = text->characterRect(2);
        QVERIFY(QRect(memo->mapToGlobal(QPoint(0, 0)), memo->size()).contains(character));
        QCOMPARE(text->offsetAtPoint(character.center()), 2);
    }

    // The help's first instruction wraps at the memo's width: a line ends where the
    // memo breaks it, before its paragraph does.
    QAccessibleTextInterface *help =
        interfaceOf(control(QStringLiteral("edHelp")))->textInterface();
    const QString paragraph =
        help->text(0, help->characterCount()).section(QLatin1Char('\n'), 2, 2);
    // indexOf finds the first occurrence, so the help must not contain this paragraph's text any
    // earlier.
    const int third = help->text(0, help->characterCount()).indexOf(paragraph);
    int start = -1;
    int end = -1;
    const QString line = help->textAtOffset(third, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(start, third);
    QVERIFY(!line.isEmpty());
    QVERIFY(paragraph.startsWith(line));
    QVERIFY(line.size() < paragraph.size());
    const QString next = help->textAfterOffset(third, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(start, end - next.size());
    // The space at the wrap may belong to either line, so both sides are trimmed. An empty string
    // would pass startsWith, which is why the next check is needed.
    QVERIFY(paragraph.mid(line.size()).trimmed().startsWith(next.trimmed()));
    QVERIFY(!next.trimmed().isEmpty());
    // start still holds where the next line begins. It is passed by value before the call
    // overwrites it through the pointer, and the step back must land on the first line again.
    QCOMPARE(help->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end), line);
    QCOMPARE(start, third);
}

void TAccessibilityTest::disabledCommandsReadDisabled()
{
    // QCOMPARE returns from the lambda only, so a failed check does not stop the ones after it.
    const auto check = [this](const char *name, bool enabled) {
        auto *button = qobject_cast<QPushButton *>(control(QLatin1String(name)));
        QCOMPARE(button->isEnabled(), enabled);
        QAccessibleInterface *iface = interfaceOf(button);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), button->text());
        QCOMPARE(iface->state().disabled, !enabled);
    };
    newPuzzle(11, 5, 2);
    check("btDone", true);
    check("btClearAll", true);
    check("btShow", false);
    // Nothing is filled in, so Done finds the puzzle unsolved: Done and Clear all go off and Show
    // comes on, until Show itself is used.
    press("btDone");
    check("btDone", false);
    check("btClearAll", false);
    check("btShow", true);
    press("btShow");
    check("btShow", false);
}

QTEST_MAIN(TAccessibilityTest)
#include "accessibility_test.moc"
