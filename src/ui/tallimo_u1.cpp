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
                              Qt::WindowCloseButtonHint),
      // As many search workers as the CPUs this process may use, which only the
      // system can say; the first New already asks.
      game_(std::make_shared<TSearchPool>(TSearchPoolSetup{UsableCpus, StartThread}))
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
                CreateButton(client, name, View(control.text), box, control.command);
            // A button outside the tab order takes the focus only when clicked.
            if (control.tabOrder < 0)
                button->setFocusPolicy(Qt::ClickFocus);
            else
                tabStops.emplace_back(control.tabOrder, button);
            break;
        }
        }
    }

    std::sort(tabStops.begin(), tabStops.end());
    for (std::size_t k = 1; k < tabStops.size(); ++k)
        setTabOrder(tabStops[k - 1].second, tabStops[k].second);
    tabStops.front().second->setFocus();
}

void TfTallimo::CreateBoard(QWidget *client)
{
    const QFont captionFont =
        PixelFont(client->font(), window::kCaptionFontHeight, window::kCaptionBold);
    const Qt::Alignment captionAlignment =
        (window::kCaptionCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            auto *shape = new TFieldShape(client);
            shape->setObjectName(QString::fromStdString(window::ShapeName(r, c)));
            shape->setGeometry(ToQRect(window::ShapeBox(r, c)));
            shGrid[r][c] = shape;
        }
    }
    // Created after all squares, so every caption lies above every square.
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            auto *caption = new TFieldCaption(client);
            caption->setObjectName(QString::fromStdString(window::CaptionName(r, c)));
            caption->setGeometry(ToQRect(window::CaptionBox(r, c)));
            caption->setFont(captionFont);
            caption->setAlignment(captionAlignment);
            caption->setText(View(window::kCaptionText));
            connect(caption, &TFieldCaption::clicked, this, [this, r, c] { Select(r, c); });
            laGrid[r][c] = caption;
        }
    }
}

QPushButton *TfTallimo::CreateButton(QWidget *client, const QString &name, const QString &text,
                                     const QRect &geometry, TCommand command)
{
    auto *button = new QPushButton(text, client);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QPushButton::clicked, this, [this, command] { Run(command); });
    buttons_.emplace_back(command, button);
    return button;
}

void TfTallimo::CreateMenu()
{
    QMenuBar *mMenu = menuBar();
    mMenu->setObjectName(QStringLiteral("mMenu"));
    mMenu->setNativeMenuBar(false);

    // In the definition's order: a menu of the bar, a submenu of the menu before it,
    // a separator or an item.
    QMenu *menu = nullptr;
    QMenu *submenu = nullptr;
    for (std::size_t k = 0; k < window::kMenu.size(); ++k) {
        const window::TMenuItem &item = window::kMenu[k];
        const QString name = View(item.name);
        const QString caption = QString::fromStdString(window::MenuCaption(item));
        if (item.depth == 0) {
            menu = mMenu->addMenu(caption);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name);
            continue;
        }
        QMenu *parent = item.depth == 1 ? menu : submenu;
        if (item.separator) {
            parent->addSeparator()->setObjectName(name);
        } else if (window::OpensSubmenu(k)) {
            submenu = parent->addMenu(caption);
            submenu->setObjectName(name);
            submenu->menuAction()->setObjectName(name);
        } else {
            QAction *action = parent->addAction(caption);
            action->setObjectName(name);
            action->setCheckable(item.checkable);
            const TCommand command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { Run(command); });
            items_.emplace_back(command, action);
        }
    }

    // The designed 25 px, or more where the desktop's menu font needs it: a bar too low
    // for its items moves every one of them into its extension button. The window
    // grows with the bar instead, so the client area keeps its designed size.
    mMenu->setFixedHeight(std::max(window::kMenuHeight, mMenu->sizeHint().height()));
}

QAction *TfTallimo::ItemOf(TCommand command) const
{
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [command](const auto &item) { return item.first == command; });
    if (found == items_.end())
        qFatal("no menu item runs %s", std::string(CommandName(command)).c_str());
    return found->second;
}

void TfTallimo::FormCreate()
{
    game_.FormCreate(TickCountMs());
    ItemOf(TCommand::New)->trigger();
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

void TfTallimo::Run(TCommand command)
{
    if (IsLocal(command)) {
        RunLocal(command);
        return;
    }
    game_.Run(command);
    ShowView();
}

void TfTallimo::Select(int r, int c)
{
    game_.Select(r, c);
    ShowView();
}

void TfTallimo::RunLocal(TCommand command)
{
    switch (command) {
    case TCommand::Exit:
        close();
        return;
    case TCommand::Copyright:
        showMessage(kTitle, IdentityText(identity::kCopyrightText));
        return;
    case TCommand::Website:
        // Nothing to tell the player when no browser opens.
        QDesktopServices::openUrl(QUrl(IdentityText(identity::kWebsiteUrl)));
        return;
    case TCommand::About:
        showMessage(View(window::kAboutTitle), QString::fromStdString(window::AboutText()));
        return;
    default:
        qFatal("%s is the game's command", std::string(CommandName(command)).c_str());
    }
}

void TfTallimo::ShowInformation(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box.exec();
}

void TfTallimo::ShowBoard(const TView &view)
{
    bool shownChanged = false;
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const TFieldView &field = view.fields[r][c];
            shGrid[r][c]->setVisible(field.shape.Visible);
            shGrid[r][c]->setBrushColor(field.shape.BrushColor);
            shownChanged = shownChanged || laGrid[r][c]->isHidden() == field.caption.Visible;
            laGrid[r][c]->setVisible(field.caption.Visible);
            laGrid[r][c]->setCaption(QString::fromStdString(field.caption.Caption));
            laGrid[r][c]->setFontColor(field.caption.FontColor);
            const QString name = QString::fromStdString(field.name);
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

// Everything the game shows, after any input: at 36 fields this costs nothing, and
// no command can forget a part. A box the view asks for is shown over it, and the
// view once the box is closed follows.
void TfTallimo::ShowView()
{
    const TView view = game_.View();
    ShowBoard(view);
    for (const auto &[command, button] : buttons_)
        button->setEnabled(view.Enabled(command));
    for (const auto &[command, item] : items_)
        if (item->isCheckable())
            item->setChecked(view.Checked(command));
    if (view.message) {
        showMessage(kTitle, QString::fromStdString(*view.message));
        game_.MessageClosed();
        ShowView();
    }
}
