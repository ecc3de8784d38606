#pragma once

#include "game_control.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QAction;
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

    // What every control and menu item runs: the game's commands through the game
    // control, the window's own (Exit, Help's boxes, the website) here; then the
    // window shows the whole state.
    void Run(tallimo::TCommand command);

    void mPuzzleNewClick() { Run(tallimo::TCommand::New); }
    void mPuzzleExitClick() { Run(tallimo::TCommand::Exit); }
    void mOptionsSize4Click() { Run(tallimo::TCommand::Size4); }
    void mOptionsSize5Click() { Run(tallimo::TCommand::Size5); }
    void mOptionsSize6Click() { Run(tallimo::TCommand::Size6); }
    void mOptionsLevel1Click() { Run(tallimo::TCommand::Level1); }
    void mOptionsLevel2Click() { Run(tallimo::TCommand::Level2); }
    void mHelpCopyrightClick() { Run(tallimo::TCommand::Copyright); }
    void mHelpWebsiteClick() { Run(tallimo::TCommand::Website); }
    void mHelpAboutClick() { Run(tallimo::TCommand::About); }

    TALLIMO_FIELD_CLICKS(0)
    TALLIMO_FIELD_CLICKS(1)
    TALLIMO_FIELD_CLICKS(2)
    TALLIMO_FIELD_CLICKS(3)
    TALLIMO_FIELD_CLICKS(4)
    TALLIMO_FIELD_CLICKS(5)

    void bt1Click() { Run(tallimo::TCommand::Number1); }
    void bt2Click() { Run(tallimo::TCommand::Number2); }
    void bt3Click() { Run(tallimo::TCommand::Number3); }
    void bt4Click() { Run(tallimo::TCommand::Number4); }
    void btClearClick() { Run(tallimo::TCommand::Clear); }
    void btClearAllClick() { Run(tallimo::TCommand::ClearAll); }
    void btDoneClick() { Run(tallimo::TCommand::Done); }
    void btShowClick() { Run(tallimo::TCommand::Show); }

protected:
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void PlaceOnScreen();
    void CreateControls(QWidget *client);
    void CreateBoard(QWidget *client);
    void CreateMenu();
    QPushButton *CreateButton(QWidget *client, const QString &name, const QString &text,
                              const QRect &geometry, tallimo::TCommand command);
    QAction *ItemOf(tallimo::TCommand command) const;

    void laGridClick(int r, int c);
    void RunLocal(tallimo::TCommand command);
    void ShowInformation(const QString &title, const QString &text);

    void ShowState();
    void ShowBoard();

    tallimo::TGameControl game_;
    bool fittedToFrame_ = false;

    std::array<std::array<TFieldShape *, tallimo::kMaxSize>, tallimo::kMaxSize> shGrid{};
    std::array<std::array<TFieldCaption *, tallimo::kMaxSize>, tallimo::kMaxSize> laGrid{};
    // The buttons and menu items as they were made, each with its command.
    std::vector<std::pair<tallimo::TCommand, QPushButton *>> buttons_;
    std::vector<std::pair<tallimo::TCommand, QAction *>> items_;
};

#undef TALLIMO_FIELD_CLICKS
