/*
 * Gives Qt's accessibility layer adapters for field captions, memos and the main window's client
 * area. InstallAccessibleInterfaces() registers CreateInterface(), which Qt calls with a class
 * name and an object, and which answers with an adapter or with null. The adapters store neither
 * text nor children: they read the widget afresh at each query. Text offsets rest on content(),
 * which the caption and memo adapters supply, and child indexes on ShownChildren(), so both agree
 * between calls for as long as the widget stays unchanged.
 */
#include "accessible_interfaces.h"

#include "field_caption.h"
#include "field_shape.h"
#include "memo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusFrame>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// What a screen reader should find inside a widget: what a player can see, which leaves
// out hidden controls (the fields beyond the size, the memos' scroll bars, always off)
// and the squares, which only paint what their caption already says.
QList<QWidget *> ShownChildren(const QWidget *parent)
{
    QList<QWidget *> shown;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // isHidden() asks about the child itself, whereas isVisible() is also false while the
        // parent is not shown, so children of a window not yet on screen still count. TFieldShape
        // declares no Q_OBJECT, hence dynamic_cast in place of qobject_cast.
        if (child != nullptr && !child->isWindow() && !child->isHidden() &&
            qobject_cast<QMenu *>(child) == nullptr &&
            qobject_cast<QFocusFrame *>(child) == nullptr &&
            dynamic_cast<TFieldShape *>(child) == nullptr)
            shown.append(child);
    }
    return shown;
}

// An index is a place among the children shown at that moment: of A, B and C, hiding B moves C
// from 2 to 1.
class TShownChildrenAccessible : public QAccessibleWidget {
public:
    explicit TShownChildrenAccessible(QWidget *widget, QAccessible::Role role = QAccessible::Client)
        : QAccessibleWidget(widget, role)
    {
    }

    int childCount() const override { return static_cast<int>(ShownChildren(widget()).size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> shown = ShownChildren(widget());
        if (index < 0 || index >= shown.size())
            return nullptr;
        // Qt's cache owns the returned interface, so a caller must not delete it.
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child == nullptr)
            return -1;
        // An object that is no widget casts to null, which the list never holds, so it gives -1
        // just as a child left out of the list does.
        return static_cast<int>(
            ShownChildren(widget()).indexOf(qobject_cast<QWidget *>(child->object())));
    }
};

// A text that can be read but not selected, edited or given a cursor.
class TReadOnlyTextAccessible : public TShownChildrenAccessible, public QAccessibleTextInterface {
public:
    using TShownChildrenAccessible::TShownChildrenAccessible;

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result is a void pointer, so it must already point at the QAccessibleTextInterface
        // base; a plain "this" would carry the address of the other base.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return TShownChildrenAccessible::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = TShownChildrenAccessible::state();
        state.readOnly = true;
        return state;
    }

    using TShownChildrenAccessible::text;
    // The end is exclusive: offsets 2 and 5 give the characters at 2, 3 and 4, and mid() cuts a
    // range that runs past the text. Without the using line above, this overload would hide
    // text(QAccessible::Text).
    QString text(int startOffset, int endOffset) const override
    {
        return content().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(content().size()); }

    void selection(int /*selectionIndex*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}

    // One run in the widget's own font and colour, which says nothing beyond them.
    QString attributes(int /*offset*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

protected:
    virtual QString content() const = 0;
};

// A field caption: its name is the spoken form the window sets; its text is the
// number or sum it shows, laid out as the label draws it.
class TCaptionAccessible : public TReadOnlyTextAccessible {
public:
    explicit TCaptionAccessible(TFieldCaption *caption)
        : TReadOnlyTextAccessible(caption, QAccessible::StaticText)
    {
    }

    // While no spoken name is set, the shown text serves as the name.
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return caption()->text();
        return TReadOnlyTextAccessible::text(type);
    }
    using TReadOnlyTextAccessible::text;

    // The left edge is the width of the text before the character: in "17", offset 1 starts one
    // "1" to the right of the line's start. An offset equal to the length has no character and
    // gives an empty rectangle. The result is in screen coordinates.
    QRect characterRect(int offset) const override
    {
        const QString shown = content();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics = caption()->fontMetrics();
        const QRect line = textRect();
        const QRect character(line.left() + metrics.horizontalAdvance(shown.left(offset)),
                              line.top(), metrics.horizontalAdvance(shown.at(offset)),
                              line.height());
        return {caption()->mapToGlobal(character.topLeft()), character.size()};
    }

    // Tries the rectangles of characterRect() in turn, so the two methods agree; a point beside
    // the text gives -1.
    int offsetAtPoint(const QPoint &point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
    }

protected:
    QString content() const override { return caption()->text(); }

private:
    TFieldCaption *caption() const { return static_cast<TFieldCaption *>(widget()); }
    // Where QLabel draws plain text: the style's place for it in the contents.
    QRect textRect() const
    {
        const TFieldCaption *label = caption();
        return label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(),
                                            static_cast<int>(label->alignment()),
                                            label->isEnabled(), label->text());
    }
};

// A memo, read as Qt reads an editor that is read-only, but without the scroll bars
// that it never shows.
class TMemoAccessible : public TReadOnlyTextAccessible {
public:
    explicit TMemoAccessible(QPlainTextEdit *memo)
        : TReadOnlyTextAccessible(memo, QAccessible::EditableText)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = TReadOnlyTextAccessible::state();
        state.selectableText = true;
        state.multiLine = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return content();
        return TReadOnlyTextAccessible::text(type);
    }
    using TReadOnlyTextAccessible::text;

    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        // The cursor's rectangle gives the place and height of the character but not its width,
        // which comes from the font. It is relative to the viewport, so the viewport must map it
        // to the screen; the memo itself would leave out the frame around it.
        const QRect cursor = memo()->cursorRect(cursorAt(offset));
        const QRect character(
            cursor.topLeft(),
            QSize(memo()->fontMetrics().horizontalAdvance(content().at(offset)), cursor.height()));
        return {memo()->viewport()->mapToGlobal(character.topLeft()), character.size()};
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inViewport = memo()->viewport()->mapFromGlobal(point);
        // cursorForPosition() picks the nearest position even for a point outside, so such points
        // are turned away first.
        if (!memo()->viewport()->rect().contains(inViewport))
            return -1;
        return memo()->cursorForPosition(inViewport).position();
    }

    // Lines and words as the memo lays them out, wrapped at its width.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        return boundedText(offset, type, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        // The position just before this unit lies in the previous one. In "ab\ncd" the line at
        // offset 4 starts at 3, so offset 2 is looked up and gives "ab", 0 to 2.
        const int start = boundaries(offset, type).first;
        if (start <= 0) {
            *startOffset = *endOffset = 0;
            return {};
        }
        return boundedText(start - 1, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        // The end of a wrapped line still counts as in it, with the spaces where it
        // broke: the next line starts at the first position beyond them.
        const int start = boundaries(offset, type).first;
        int next = boundaries(offset, type).second;
        // In "ab\ncd" the line at offset 0 runs from 0 to 2. Position 2 still belongs to it, as
        // its line starts at 0, so next moves on to 3, whose line starts at 3, and "cd" is
        // returned. Looking up position 2 directly would return "ab" again.
        while (next < characterCount() && boundaries(next, type).first <= start)
            ++next;
        if (next >= characterCount()) {
            *startOffset = *endOffset = characterCount();
            return {};
        }
        return boundedText(next, type, startOffset, endOffset);
    }

protected:
    QString content() const override { return memo()->toPlainText(); }

private:
    QPlainTextEdit *memo() const { return static_cast<QPlainTextEdit *>(widget()); }

    QTextCursor cursorAt(int offset) const
    {
        QTextCursor cursor(memo()->document());
        // setPosition() refuses a position outside the document and leaves the cursor where it
        // was, so the offset is clamped first. The position after the last character is valid.
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        return cursor;
    }

    QPair<int, int> boundaries(int offset, QAccessible::TextBoundaryType type) const
    {
        return QAccessible::qAccessibleTextBoundaryHelper(cursorAt(offset), type);
    }

    QString boundedText(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                        int *endOffset) const
    {
        const auto [start, end] = boundaries(offset, type);
        *startOffset = start;
        *endOffset = end;
        return text(start, end);
    }
};

// A widget without a parent gives a null window here and so counts as no client area.
bool IsClientArea(const QWidget *widget)
{
    const auto *window = qobject_cast<const QMainWindow *>(widget->parentWidget());
    return window != nullptr && window->centralWidget() == widget;
}

// Qt asks with the object's own class name first and then with those of its base classes. Null
// means "not under this name", which lets the search go on to Qt's own interfaces.
QAccessibleInterface *CreateInterface(const QString &key, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr)
        return nullptr;
    // The cast relies on the key, which matches when TFieldCaption is the object's class or one of
    // its bases.
    if (key == QLatin1String("TFieldCaption"))
        return new TCaptionAccessible(static_cast<TFieldCaption *>(widget));
    // A memo is answered under its base class's name; the cast tells it from other plain text
    // edits, which keep Qt's interface.
    if (auto *memo = dynamic_cast<TMemo *>(widget);
        memo != nullptr && key == QLatin1String("QPlainTextEdit"))
        return new TMemoAccessible(memo);
    // Many widgets have QWidget as a base, so the name alone would also catch plain containers
    // elsewhere.
    if (key == QLatin1String("QWidget") && IsClientArea(widget))
        return new TShownChildrenAccessible(widget);
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    // A local static is initialised once, on the first call, so later calls skip the installation.
    static const bool installed = [] {
        QAccessible::installFactory(CreateInterface);
        return true;
    }();
    (void)installed;
}
