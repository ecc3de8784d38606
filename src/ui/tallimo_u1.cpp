#include "tallimo_u1.h"

#include "accessible_interfaces.h"
#include "field_caption.h"
#include "field_name.h"
#include "field_shape.h"
#include "identity_text.h"
#include "memo.h"
#include "qt_color.h"
#include "random.h"
#include "search_pool.h"
#include "tallimo_identity.h"
#include "usable_cpus.h"
#include "window_definition.h"
#include "window_placement.h"

#include <QAccessible>
#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

using namespace tallimo;

namespace {

// The window's definition (window_definition.h) in Qt's types; its texts are plain
// UTF-8 like the identity's.
QString View(std::string_view text)
{
    return IdentityText(text);
}

QRect ToQRect(const window::TRect &box)
{
    return {box.left, box.top, box.width, box.height};
}

const QString kTitle = View(window::kTitle);

QFont PixelFont(const QFont &base, int pixelHeight, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

using THandler = void (TfTallimo::*)();

// The handler of every control and menu item that has one, by its name.
struct TNamedHandler {
    std::string_view name;
    // cppcheck-suppress unusedStructMember ; read through HandlerOf's find_if
    THandler handler;
};

const std::array kHandlers = {
    TNamedHandler{"btShow", &TfTallimo::btShowClick},
    TNamedHandler{"btDone", &TfTallimo::btDoneClick},
    TNamedHandler{"bt1", &TfTallimo::bt1Click},
    TNamedHandler{"bt2", &TfTallimo::bt2Click},
    TNamedHandler{"bt3", &TfTallimo::bt3Click},
    TNamedHandler{"bt4", &TfTallimo::bt4Click},
    TNamedHandler{"btClear", &TfTallimo::btClearClick},
    TNamedHandler{"btClearAll", &TfTallimo::btClearAllClick},
    TNamedHandler{"mPuzzleNew", &TfTallimo::mPuzzleNewClick},
    TNamedHandler{"mPuzzleExit", &TfTallimo::mPuzzleExitClick},
    TNamedHandler{"mOptionsSize4", &TfTallimo::mOptionsSize4Click},
    TNamedHandler{"mOptionsSize5", &TfTallimo::mOptionsSize5Click},
    TNamedHandler{"mOptionsSize6", &TfTallimo::mOptionsSize6Click},
    TNamedHandler{"mOptionsLevel1", &TfTallimo::mOptionsLevel1Click},
    TNamedHandler{"mOptionsLevel2", &TfTallimo::mOptionsLevel2Click},
    TNamedHandler{"mHelpCopyright", &TfTallimo::mHelpCopyrightClick},
    TNamedHandler{"mHelpWebsite", &TfTallimo::mHelpWebsiteClick},
    TNamedHandler{"mHelpAbout", &TfTallimo::mHelpAboutClick},
};

THandler HandlerOf(std::string_view name)
{
    const auto *entry = std::find_if(kHandlers.begin(), kHandlers.end(),
                                     [name](const TNamedHandler &e) { return e.name == name; });
    return entry == kHandlers.end() ? nullptr : entry->handler;
}

// clang-format off
#define TALLIMO_FIELD_ROW(r)                                                                       \
    std::array<THandler, kMaxSize>{                                                                \
        &TfTallimo::laGrid##r##0Click, &TfTallimo::laGrid##r##1Click,                              \
        &TfTallimo::laGrid##r##2Click, &TfTallimo::laGrid##r##3Click,                              \
        &TfTallimo::laGrid##r##4Click, &TfTallimo::laGrid##r##5Click}

const std::array<std::array<THandler, kMaxSize>, kMaxSize> kFieldClicks = {
    TALLIMO_FIELD_ROW(0), TALLIMO_FIELD_ROW(1), TALLIMO_FIELD_ROW(2),
    TALLIMO_FIELD_ROW(3), TALLIMO_FIELD_ROW(4), TALLIMO_FIELD_ROW(5),
};
// clang-format on

#undef TALLIMO_FIELD_ROW

// A read-only cream memo that wraps at its width and takes neither focus nor input.
QPlainTextEdit *CreateMemo(QWidget *client, const QString &name, const QString &text,
                           const QRect &geometry)
{
    auto *memo = new TMemo(client);
    memo->setObjectName(name);
    memo->setGeometry(geometry);
    memo->setPlainText(text);
    memo->setReadOnly(true);
    memo->setTextInteractionFlags(Qt::NoTextInteraction);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setContextMenuPolicy(Qt::NoContextMenu);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->viewport()->setCursor(Qt::ArrowCursor);
    QPalette colors = memo->palette();
    colors.setColor(QPalette::Base, ToQColor(clCream));
    colors.setColor(QPalette::Text, Qt::black);
    memo->setPalette(colors);
    return memo;
}

} // namespace

TfTallimo::TfTallimo(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
{
    InstallAccessibleInterfaces();
    setObjectName(View(window::kName));
    setWindowTitle(kTitle);
    showMessage = [this](const QString &title, const QString &text) {
        ShowInformation(title, text);
    };

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(PixelFont(font(), window::kFontHeight, false));
    setCentralWidget(client);
    CreateControls(client);
    CreateMenu();

    PlaceOnScreen();

    // As many search workers as the CPUs this process may use, which only the
    // system can say; the first New already asks.
    game_.pool = std::make_shared<TSearchPool>(TSearchPoolSetup{UsableCpus, StartThread});
    FormCreate();
}

void TfTallimo::PlaceOnScreen()
{
    // The frame is known only once a window manager has framed the window.
    const QMargins counted = QtFrameMargins(*this);
    const QMargins frame = VisibleFrameMargins(*this);
    // The designed place is a Windows screen coordinate, whose origin is the primary
    // monitor's top-left corner; X11 counts from the corner of all monitors together.
    QScreen *primary = QGuiApplication::primaryScreen();
    setScreen(primary);
    const QSize client(window::kClientWidth, menuBar()->height() + window::kClientHeight);
    const QRect designed(primary->geometry().topLeft() + QPoint(window::kLeft, window::kTop),
                         client.grownBy(frame));
    const QRect inner = FitToArea(designed, primary->availableGeometry()).marginsRemoved(frame);
    resize(inner.size());
    // move() places the frame that Qt counts.
    move(inner.topLeft() - QPoint(counted.left(), counted.top()));
}

void TfTallimo::CreateControls(QWidget *client)
{
    std::vector<std::pair<int, QPushButton *>> tabStops;
    for (const window::TControl &control : window::kControls) {
        if (control.name == window::kBoardBefore)
            CreateBoard(client);
        const QString name = View(control.name);
        const QRect box = ToQRect(control.box);
        switch (control.kind) {
        case window::TKind::StaticText: {
            auto *label = new QLabel(View(control.text), client);
            label->setObjectName(name);
            label->setGeometry(box);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            label->setFont(PixelFont(client->font(), control.fontHeight, control.bold));
            break;
        }
        case window::TKind::Memo:
            CreateMemo(client, name, View(control.text), box);
            break;
        case window::TKind::Button: {
            QPushButton *button =
                CreateButton(client, name, View(control.text), box, HandlerOf(control.name));
            // A button outside the tab order takes the focus only when clicked.
            if (control.tabOrder < 0)
                button->setFocusPolicy(Qt::ClickFocus);
            else
                tabStops.emplace_back(control.tabOrder, button);
            break;
        }
        }
    }

    StaticText1 = client->findChild<QLabel *>(QStringLiteral("StaticText1"));
    edRules = client->findChild<QPlainTextEdit *>(QStringLiteral("edRules"));
    edHelp = client->findChild<QPlainTextEdit *>(QStringLiteral("edHelp"));
    const auto button = [client](const char *name) {
        return client->findChild<QPushButton *>(QLatin1String(name));
    };
    btShow = button("btShow");
    btDone = button("btDone");
    bt1 = button("bt1");
    bt2 = button("bt2");
    bt3 = button("bt3");
    bt4 = button("bt4");
    btClear = button("btClear");
    btClearAll = button("btClearAll");

    std::sort(tabStops.begin(), tabStops.end());
    for (std::size_t k = 1; k < tabStops.size(); ++k)
        setTabOrder(tabStops[k - 1].second, tabStops[k].second);
    tabStops.front().second->setFocus();
}

void TfTallimo::CreateBoard(QWidget *client)
{
    const QFont captionFont = PixelFont(client->font(), window::kCaptionFontHeight, true);
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const QString digits = QString::number(r) + QString::number(c);
            auto *shape = new TFieldShape(client);
            shape->setObjectName(QStringLiteral("shGrid") + digits);
            shape->setGeometry(ToQRect(window::ShapeBox(r, c)));
            shGrid[r][c] = shape;
        }
    }
    // Created after all squares, so every caption lies above every square.
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const QString digits = QString::number(r) + QString::number(c);
            auto *caption = new TFieldCaption(client);
            caption->setObjectName(QStringLiteral("laGrid") + digits);
            caption->setGeometry(ToQRect(window::CaptionBox(r, c)));
            caption->setFont(captionFont);
            caption->setText(View(window::kCaptionText));
            connect(caption, &TFieldCaption::clicked, this, kFieldClicks[r][c]);
            laGrid[r][c] = caption;
        }
    }
}

QPushButton *TfTallimo::CreateButton(QWidget *client, const QString &name, const QString &text,
                                     const QRect &geometry, void (TfTallimo::*handler)())
{
    auto *button = new QPushButton(text, client);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void TfTallimo::CreateMenu()
{
    QMenuBar *mMenu = menuBar();
    mMenu->setObjectName(QStringLiteral("mMenu"));
    mMenu->setNativeMenuBar(false);

    // In the definition's order: a menu of the bar, a submenu of the menu before it
    // (the next entry lies deeper), a separator or an item.
    QMenu *menu = nullptr;
    QMenu *submenu = nullptr;
    for (std::size_t k = 0; k < window::kMenu.size(); ++k) {
        const window::TMenuItem &item = window::kMenu[k];
        const QString name = View(item.name);
        const QString caption = item.name == window::kWebsiteItem
                                    ? QString::fromStdString(window::WebsiteCaption())
                                    : View(item.caption);
        const bool opensSubmenu =
            k + 1 < window::kMenu.size() && window::kMenu[k + 1].depth > item.depth;
        if (item.depth == 0) {
            menu = mMenu->addMenu(caption);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            continue;
        }
        QMenu *parent = item.depth == 1 ? menu : submenu;
        if (item.separator) {
            parent->addSeparator()->setObjectName(name);
        } else if (opensSubmenu) {
            submenu = parent->addMenu(caption);
            submenu->setObjectName(name);
            submenu->menuAction()->setObjectName(name);
        } else {
            QAction *action = parent->addAction(caption);
            action->setObjectName(name);
            action->setCheckable(item.checkable);
            connect(action, &QAction::triggered, this, HandlerOf(item.name));
        }
    }

    const auto action = [mMenu](const char *name) {
        return mMenu->findChild<QAction *>(QLatin1String(name));
    };
    mPuzzleNew = action("mPuzzleNew");
    mOptionsSize4 = action("mOptionsSize4");
    mOptionsSize5 = action("mOptionsSize5");
    mOptionsSize6 = action("mOptionsSize6");
    mOptionsLevel1 = action("mOptionsLevel1");
    mOptionsLevel2 = action("mOptionsLevel2");

    // The designed 25 px, or more where the desktop's menu font needs it: a bar too low
    // for its items moves every one of them into its extension button. The window
    // grows with the bar instead, so the client area keeps its designed size.
    mMenu->setFixedHeight(std::max(window::kMenuHeight, mMenu->sizeHint().height()));
    ShowMarks();
}

void TfTallimo::FormCreate()
{
    game_.FormCreate(TickCountMs());
    mPuzzleNew->trigger();
}

void TfTallimo::changeEvent(QEvent *event)
{
    // The window can be resized but not maximised, whoever asks for it. Undone once
    // this event is over: Qt's Wayland plugin reports the compositor's new state
    // before it has taken it, and would see a request made now as no change.
    if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMaximized))
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMaximized())
                    setWindowState(windowState() & ~Qt::WindowMaximized);
            },
            Qt::QueuedConnection);
    QMainWindow::changeEvent(event);
}

void TfTallimo::moveEvent(QMoveEvent *event)
{
    // Once a window manager has framed the window, the frame's size is known: fit
    // the frame, not just the window, to the screen.
    if (!fittedToFrame_ && frameGeometry() != geometry()) {
        fittedToFrame_ = true;
        PlaceOnScreen();
    }
    QMainWindow::moveEvent(event);
}

void TfTallimo::mPuzzleNewClick()
{
    game_.mPuzzleNewClick();
    ShowBoard();
    ShowCommands();
}

void TfTallimo::mPuzzleExitClick()
{
    close();
}

void TfTallimo::mOptionsSize4Click()
{
    game_.mOptionsSize4Click();
    ShowMarks();
}

void TfTallimo::mOptionsSize5Click()
{
    game_.mOptionsSize5Click();
    ShowMarks();
}

void TfTallimo::mOptionsSize6Click()
{
    game_.mOptionsSize6Click();
    ShowMarks();
}

void TfTallimo::mOptionsLevel1Click()
{
    game_.mOptionsLevel1Click();
    ShowMarks();
}

void TfTallimo::mOptionsLevel2Click()
{
    game_.mOptionsLevel2Click();
    ShowMarks();
}

void TfTallimo::mHelpCopyrightClick()
{
    showMessage(kTitle, IdentityText(identity::kCopyrightText));
}

void TfTallimo::mHelpWebsiteClick()
{
    // Nothing to tell the player when no browser opens.
    QDesktopServices::openUrl(QUrl(IdentityText(identity::kWebsiteUrl)));
}

void TfTallimo::mHelpAboutClick()
{
    showMessage(View(window::kAboutTitle), QString::fromStdString(window::AboutText()));
}

void TfTallimo::laGridClick(int r, int c)
{
    game_.laGridClick(r, c);
    ShowBoard();
}

void TfTallimo::WriteNumberText(const std::string &text)
{
    game_.btNumberClick(text);
    ShowBoard();
}

void TfTallimo::bt1Click()
{
    WriteNumberText("1");
}
void TfTallimo::bt2Click()
{
    WriteNumberText("2");
}
void TfTallimo::bt3Click()
{
    WriteNumberText("3");
}
void TfTallimo::bt4Click()
{
    WriteNumberText("4");
}
void TfTallimo::btClearClick()
{
    WriteNumberText("");
}

void TfTallimo::btClearAllClick()
{
    game_.btClearAllClick();
    ShowBoard();
}

void TfTallimo::btDoneClick()
{
    const TVerdict verdict = game_.btDoneClick();
    showMessage(kTitle, QString::fromStdString(verdict.Text));
    game_.btDoneBoxClosed(verdict);
    ShowCommands();
}

void TfTallimo::btShowClick()
{
    game_.btShowClick();
    ShowBoard();
    ShowCommands();
}

void TfTallimo::ShowInformation(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box.exec();
}

void TfTallimo::ShowBoard()
{
    const TBoard &board = game_.board;
    bool shownChanged = false;
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const TShape &shape = board.shGrid[r][c];
            const TCaption &caption = board.laGrid[r][c];
            shGrid[r][c]->setVisible(shape.Visible);
            shGrid[r][c]->setBrushColor(shape.BrushColor);
            shownChanged = shownChanged || laGrid[r][c]->isHidden() == caption.Visible;
            laGrid[r][c]->setVisible(caption.Visible);
            laGrid[r][c]->setCaption(QString::fromStdString(caption.Caption));
            laGrid[r][c]->setFontColor(caption.FontColor);
            const QString name = QString::fromStdString(FieldAccessibleName(board, r, c));
            if (laGrid[r][c]->accessibleName() != name)
                laGrid[r][c]->setAccessibleName(name);
        }
    }
    // Hidden fields are not among the client area's accessible children: a screen
    // reader learns of a new size as a new list of them.
    if (shownChanged) {
        QAccessibleEvent reorder(centralWidget(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
}

void TfTallimo::ShowCommands()
{
    btDone->setEnabled(game_.commands.Done);
    btClearAll->setEnabled(game_.commands.ClearAll);
    btShow->setEnabled(game_.commands.Show);
}

void TfTallimo::ShowMarks()
{
    const TOptionMarks &marks = game_.marks;
    mOptionsSize4->setChecked(marks.Size4);
    mOptionsSize5->setChecked(marks.Size5);
    mOptionsSize6->setChecked(marks.Size6);
    mOptionsLevel1->setChecked(marks.Level1);
    mOptionsLevel2->setChecked(marks.Level2);
}
