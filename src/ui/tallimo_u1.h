#pragma once

#include "game_control.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TFieldCaption;
class TFieldShape;

// Declares the click handler of every caption of row r, named after its caption.
// clang-format off
#define TALLIMO_FIELD_CLICKS(r)                                                                    \
    void laGrid##r##0Click() { laGridClick(r, 0); }                                                \
    void laGrid##r##1Click() { laGridClick(r, 1); }                                                \
    void laGrid##r##2Click() { laGridClick(r, 2); }                                                \
    void laGrid##r##3Click() { laGridClick(r, 3); }                                                \
    void laGrid##r##4Click() { laGridClick(r, 4); }                                                \
    void laGrid##r##5Click() { laGridClick(r, 5); }
// clang-format on

// The game's only window. It places the controls, routes every event to the game
// control object and shows what that object says; it decides no rule itself.
class TfTallimo : public QMainWindow {
public:
    explicit TfTallimo(QWidget *parent = nullptr);

    // Shows an information box; replaceable so tests can see it without a modal loop.
    std::function<void(const QString &title, const QString &text)> showMessage;

    const tallimo::TGameControl &game() const { return game_; }
    tallimo::TGameControl &game() { return game_; }

    void FormCreate();

    void mPuzzleNewClick();
    void mPuzzleExitClick();
    void mOptionsSize4Click();
    void mOptionsSize5Click();
    void mOptionsSize6Click();
    void mOptionsLevel1Click();
    void mOptionsLevel2Click();
    void mHelpCopyrightClick();
    void mHelpWebsiteClick();
    void mHelpAboutClick();

    TALLIMO_FIELD_CLICKS(0)
    TALLIMO_FIELD_CLICKS(1)
    TALLIMO_FIELD_CLICKS(2)
    TALLIMO_FIELD_CLICKS(3)
    TALLIMO_FIELD_CLICKS(4)
    TALLIMO_FIELD_CLICKS(5)

    void bt1Click();
    void bt2Click();
    void bt3Click();
    void bt4Click();
    void btClearClick();
    void btClearAllClick();
    void btDoneClick();
    void btShowClick();

protected:
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void PlaceOnScreen();
    void CreateControls(QWidget *client);
    void CreateBoard(QWidget *client);
    void CreateMenu();
    QPushButton *CreateButton(QWidget *client, const QString &name, const QString &text,
                              const QRect &geometry, void (TfTallimo::*handler)());

    void laGridClick(int r, int c);
    void WriteNumberText(const std::string &text);
    void ShowInformation(const QString &title, const QString &text);

    void ShowBoard();
    void ShowCommands();
    void ShowMarks();

    tallimo::TGameControl game_;
    bool fittedToFrame_ = false;

    QLabel *StaticText1 = nullptr;
    QPlainTextEdit *edRules = nullptr;
    QPlainTextEdit *edHelp = nullptr;
    std::array<std::array<TFieldShape *, tallimo::kMaxSize>, tallimo::kMaxSize> shGrid{};
    std::array<std::array<TFieldCaption *, tallimo::kMaxSize>, tallimo::kMaxSize> laGrid{};
    QPushButton *btShow = nullptr;
    QPushButton *btDone = nullptr;
    QPushButton *bt1 = nullptr;
    QPushButton *bt2 = nullptr;
    QPushButton *bt3 = nullptr;
    QPushButton *bt4 = nullptr;
    QPushButton *btClear = nullptr;
    QPushButton *btClearAll = nullptr;

    QAction *mPuzzleNew = nullptr;
    QAction *mOptionsSize4 = nullptr;
    QAction *mOptionsSize5 = nullptr;
    QAction *mOptionsSize6 = nullptr;
    QAction *mOptionsLevel1 = nullptr;
    QAction *mOptionsLevel2 = nullptr;
};

#undef TALLIMO_FIELD_CLICKS
