#include "tallimo_u1.h"

#include "accessible_interfaces.h"
#include "credits.h"
#include "field_caption.h"
#include "field_name.h"
#include "field_shape.h"
#include "memo.h"
#include "qt_color.h"
#include "random.h"
#include "window_placement.h"

#include <QAccessible>
#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

using namespace tallimo;

namespace {

constexpr int kClientWidth = 1040;
constexpr int kClientHeight = 567;
constexpr int kMenuHeight = 25;
constexpr int kLeft = 314;
constexpr int kTop = 8;

constexpr int kFontHeight = 17;
constexpr int kTitleHeight = 20;
constexpr int kCaptionHeight = 25;
constexpr int kFieldPitch = 60;

const QString kTitle = QStringLiteral("Tallimo");
const QString kCrLf = QStringLiteral("\r\n");

const QStringList kRulesLines = {
    QStringLiteral("Tallimo rules:"),
    QString(),
    QStringLiteral("1. In the white grid fields, write numbers from 1 to N (N = number of white "
                   "fields in a row/column)."),
    QStringLiteral("2. In each row and each column, each number must be written exactly once."),
    QStringLiteral("3. The numbers in the black fields are the sums of the numbers in the white "
                   "neighbor-fields."),
};

const QStringList kHelpLines = {
    QStringLiteral("Tallimo application help:"),
    QString(),
    QStringLiteral("Click the field, where you want to place a number, then click a number button "
                   "to write it into the selected field. Use the \"Clear\" button to clear the "
                   "selected field."),
    QString(),
    QStringLiteral("When you have written all your numbers, push the \"Done\" button to check the "
                   "solution."),
};

QString AboutText()
{
    return QStringLiteral("Logic game: Tallimo.") + kCrLf +
           QStringLiteral("Fill the white grid fields with numbers from 1 to N, in a way, that the "
                          "numbers in the colored fields are the sums of the numbers ") +
           QStringLiteral("in the white neighbor-fields.") + kCrLf + kCrLf +
           credits::qt::kVersionLine + kCrLf + QStringLiteral("See also: Source and copyright.");
}

QFont PixelFont(const QFont &base, int pixelHeight, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

using THandler = void (TfTallimo::*)();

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
QPlainTextEdit *CreateMemo(QWidget *client, const char *name, const QStringList &lines,
                           const QRect &geometry)
{
    auto *memo = new TMemo(client);
    memo->setObjectName(QLatin1String(name));
    memo->setGeometry(geometry);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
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
    setObjectName(QStringLiteral("fTallimo"));
    setWindowTitle(kTitle);
    showMessage = [this](const QString &title, const QString &text) {
        ShowInformation(title, text);
    };

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(PixelFont(font(), kFontHeight, false));
    setCentralWidget(client);
    CreateControls(client);
    CreateMenu();

    PlaceOnScreen();

    FormCreate();
}

void TfTallimo::PlaceOnScreen()
{
    // The frame is known only once a window manager has framed the window.
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QRect designed(QPoint(kLeft, kTop),
                         QSize(kClientWidth, kMenuHeight + kClientHeight).grownBy(margins));
    const QRect fitted = FitToArea(designed, screen()->availableGeometry());
    resize(fitted.size().shrunkBy(margins));
    move(fitted.topLeft());
}

void TfTallimo::CreateControls(QWidget *client)
{
    StaticText1 = new QLabel(QStringLiteral("Logic game: Tallimo."), client);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(317, 6, 406, 30);
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText1->setFont(PixelFont(client->font(), kTitleHeight, true));

    edRules = CreateMemo(client, "edRules", kRulesLines, QRect(8, 51, 1025, 130));

    const QFont captionFont = PixelFont(client->font(), kCaptionHeight, true);
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const QString digits = QString::number(r) + QString::number(c);
            const int left = 8 + kFieldPitch * c;
            const int top = 200 + kFieldPitch * r;
            auto *shape = new TFieldShape(client);
            shape->setObjectName(QStringLiteral("shGrid") + digits);
            shape->setGeometry(left, top, kFieldPitch, kFieldPitch);
            shGrid[r][c] = shape;
        }
    }
    // Created after all squares, so every caption lies above every square.
    for (int r = 0; r < kMaxSize; ++r) {
        for (int c = 0; c < kMaxSize; ++c) {
            const QString digits = QString::number(r) + QString::number(c);
            auto *caption = new TFieldCaption(client);
            caption->setObjectName(QStringLiteral("laGrid") + digits);
            caption->setGeometry(8 + kFieldPitch * c, 210 + kFieldPitch * r, 60, 40);
            caption->setFont(captionFont);
            caption->setText(QStringLiteral("1"));
            connect(caption, &TFieldCaption::clicked, this, kFieldClicks[r][c]);
            laGrid[r][c] = caption;
        }
    }

    edHelp = CreateMemo(client, "edHelp", kHelpLines, QRect(400, 200, 633, 176));

    btShow = CreateButton(client, "btShow", QStringLiteral("Show"), QRect(939, 529, 94, 31),
                          &TfTallimo::btShowClick);
    btShow->setFocusPolicy(Qt::ClickFocus);
    btDone = CreateButton(client, "btDone", QStringLiteral("Done"), QRect(820, 529, 94, 31),
                          &TfTallimo::btDoneClick);
    bt1 = CreateButton(client, "bt1", QStringLiteral("1"), QRect(400, 395, 31, 31),
                       &TfTallimo::bt1Click);
    bt2 = CreateButton(client, "bt2", QStringLiteral("2"), QRect(460, 395, 31, 31),
                       &TfTallimo::bt2Click);
    bt3 = CreateButton(client, "bt3", QStringLiteral("3"), QRect(520, 395, 31, 31),
                       &TfTallimo::bt3Click);
    bt4 = CreateButton(client, "bt4", QStringLiteral("4"), QRect(580, 395, 31, 31),
                       &TfTallimo::bt4Click);
    btClear = CreateButton(client, "btClear", QStringLiteral("Clear"), QRect(939, 395, 94, 31),
                           &TfTallimo::btClearClick);
    btClearAll = CreateButton(client, "btClearAll", QStringLiteral("Clear all"),
                              QRect(939, 480, 94, 31), &TfTallimo::btClearAllClick);

    setTabOrder(btDone, bt1);
    setTabOrder(bt1, bt2);
    setTabOrder(bt2, bt3);
    setTabOrder(bt3, bt4);
    setTabOrder(bt4, btClear);
    setTabOrder(btClear, btClearAll);
    btDone->setFocus();
}

QPushButton *TfTallimo::CreateButton(QWidget *client, const char *name, const QString &text,
                                     const QRect &geometry, void (TfTallimo::*handler)())
{
    auto *button = new QPushButton(text, client);
    button->setObjectName(QLatin1String(name));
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
    mMenu->setFixedHeight(kMenuHeight);

    const auto addMenu = [mMenu](const char *name, const QString &title) {
        QMenu *menu = mMenu->addMenu(title);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    const auto addItem = [this](QMenu *menu, const char *name, const QString &text,
                                void (TfTallimo::*handler)(), bool checkable = false) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    QMenu *mPuzzle = addMenu("mPuzzle", QStringLiteral("Puzzle"));
    mPuzzleNew = addItem(mPuzzle, "mPuzzleNew", QStringLiteral("New"), &TfTallimo::mPuzzleNewClick);
    addItem(mPuzzle, "mPuzzleExit", QStringLiteral("Exit"), &TfTallimo::mPuzzleExitClick);

    QMenu *mOptions = addMenu("mOptions", QStringLiteral("Options"));
    QMenu *mOptionsSize = mOptions->addMenu(QStringLiteral("Puzzle size"));
    mOptionsSize->setObjectName(QStringLiteral("mOptionsSize"));
    mOptionsSize->menuAction()->setObjectName(QStringLiteral("mOptionsSize"));
    mOptionsSize4 = addItem(mOptionsSize, "mOptionsSize4", QStringLiteral("4 x 4"),
                            &TfTallimo::mOptionsSize4Click, true);
    mOptionsSize5 = addItem(mOptionsSize, "mOptionsSize5", QStringLiteral("5 x 5"),
                            &TfTallimo::mOptionsSize5Click, true);
    mOptionsSize6 = addItem(mOptionsSize, "mOptionsSize6", QStringLiteral("6 x 6"),
                            &TfTallimo::mOptionsSize6Click, true);
    QMenu *mOptionsLevel = mOptions->addMenu(QStringLiteral("Difficulty"));
    mOptionsLevel->setObjectName(QStringLiteral("mOptionsLevel"));
    mOptionsLevel->menuAction()->setObjectName(QStringLiteral("mOptionsLevel"));
    mOptionsLevel1 = addItem(mOptionsLevel, "mOptionsLevel1", QStringLiteral("Level 1"),
                             &TfTallimo::mOptionsLevel1Click, true);
    mOptionsLevel2 = addItem(mOptionsLevel, "mOptionsLevel2", QStringLiteral("Level 2"),
                             &TfTallimo::mOptionsLevel2Click, true);

    QMenu *mHelp = addMenu("mHelp", QStringLiteral("Help"));
    addItem(mHelp, "mHelpCopyright", QStringLiteral("Source and copyright"),
            &TfTallimo::mHelpCopyrightClick);
    addItem(mHelp, "mHelpWebsite",
            QLatin1Char('"') + credits::qt::kWebsiteTitle + QStringLiteral("\" website"),
            &TfTallimo::mHelpWebsiteClick);
    mHelp->addSeparator()->setObjectName(QStringLiteral("MenuItem1"));
    addItem(mHelp, "mHelpAbout", QStringLiteral("About"), &TfTallimo::mHelpAboutClick);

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
    showMessage(kTitle, credits::qt::CopyrightText());
}

void TfTallimo::mHelpWebsiteClick()
{
    // Nothing to tell the player when no browser opens.
    QDesktopServices::openUrl(QUrl(credits::qt::kWebsiteUrl));
}

void TfTallimo::mHelpAboutClick()
{
    showMessage(QStringLiteral("About \"Tallimo\""), AboutText());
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
