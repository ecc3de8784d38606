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

// The game's only window. It places the controls, routes every event to the game
// control object and shows what that object says; it decides no rule itself.
class TfTallimo : public QMainWindow {
public:
    explicit TfTallimo(QWidget *parent = nullptr);

    // Shows an information box; replaceable so tests can see it without a modal loop.
    std::function<void(const QString &title, const QString &text)> showMessage;

    // For the tests, which read the game beside what the window shows.
    const tallimo::TGameControl &game() const { return game_; }
    tallimo::TGameControl &game() { return game_; }

    void FormCreate();

    // What every control and menu item runs: the game's commands through the game
    // control, the window's own (Exit, Help's boxes, the website) here; then the
    // window shows the game's view.
    void Run(tallimo::TCommand command);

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

    void Select(int r, int c);
    void RunLocal(tallimo::TCommand command);
    void ShowInformation(const QString &title, const QString &text);

    void ShowView();
    void ShowBoard(const tallimo::TView &view);

    tallimo::TGameControl game_;
    bool fittedToFrame_ = false;

    std::array<std::array<TFieldShape *, tallimo::kMaxSize>, tallimo::kMaxSize> shGrid{};
    std::array<std::array<TFieldCaption *, tallimo::kMaxSize>, tallimo::kMaxSize> laGrid{};
    // The buttons and menu items as they were made, each with its command.
    std::vector<std::pair<tallimo::TCommand, QPushButton *>> buttons_;
    std::vector<std::pair<tallimo::TCommand, QAction *>> items_;
};
