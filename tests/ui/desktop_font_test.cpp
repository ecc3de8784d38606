// The window on an X server under a desktop's own font size, as a player sets it for
// readability. The size reaches Qt the way a Plasma session hands it over: Qt's KDE
// theme reads it from kdeglobals in the configuration folder, here a private one.
//   desktop_font_test POINTS [Qt Test options]

#include "tallimo_u1.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <memory>

class TDesktopFontTest : public QObject {
    Q_OBJECT

public:
    explicit TDesktopFontTest(int points) : points_(points) {}

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theDesktopFontReachesTheMenuBar();
    void everyMenuStandsInTheBarWhole();
    void theClientAreaKeepsItsDesignedSize();

private:
    int points_;
    std::unique_ptr<TfTallimo> window;
};

void TDesktopFontTest::initTestCase()
{
    window = std::make_unique<TfTallimo>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 120000));
}

void TDesktopFontTest::cleanupTestCase()
{
    window.reset();
}

// Without this the other checks could pass on Qt's default font.
void TDesktopFontTest::theDesktopFontReachesTheMenuBar()
{
    QCOMPARE(QApplication::font().pointSize(), points_);
    QCOMPARE(window->menuBar()->font().pointSize(), points_);
}

void TDesktopFontTest::everyMenuStandsInTheBarWhole()
{
    QMenuBar *bar = window->menuBar();
    // Qt moves the items that do not fit into this button's menu.
    auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(extension);
    QVERIFY(!extension->isVisible());

    const QFontMetrics metrics(bar->font());
    QStringList shown;
    for (QAction *menu : bar->actions()) {
        const QRect item = bar->actionGeometry(menu);
        QVERIFY2(bar->rect().contains(item), qPrintable(menu->text()));
        QCOMPARE(bar->actionAt(item.center()), menu);
        QVERIFY2(metrics.horizontalAdvance(menu->text()) <= item.width(), qPrintable(menu->text()));
        QVERIFY2(metrics.height() <= item.height(), qPrintable(menu->text()));
        shown << menu->text();
    }
    QCOMPARE(shown, (QStringList{"Puzzle", "Options", "Help"}));
}

void TDesktopFontTest::theClientAreaKeepsItsDesignedSize()
{
    const int bar = window->menuBar()->height();
    // The design's 25 px at the sizes that desktops start with.
    if (points_ <= 10)
        QCOMPARE(bar, 25);
    QCOMPARE(window->menuBar()->geometry(), QRect(0, 0, 1040, bar));
    QCOMPARE(window->centralWidget()->geometry(), QRect(0, bar, 1040, 567));
    QCOMPARE(window->geometry(), QRect(314, 8, 1040, bar + 567));
}

int main(int argc, char *argv[])
{
    if (argc < 2)
        qFatal("usage: desktop_font_test POINTS [Qt Test options]");
    const int points = QByteArray(argv[1]).toInt();

    QTemporaryDir config;
    QFile settings(config.filePath(QStringLiteral("kdeglobals")));
    if (!settings.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(settings.fileName()));
    settings.write(QByteArrayLiteral("[General]\nfont=DejaVu Sans,") + QByteArray::number(points) +
                   QByteArrayLiteral(",-1,5,50,0,0,0,0,0\n"));
    settings.close();
    // A Plasma session on X11, with nothing of the caller's own desktop.
    qputenv("HOME", config.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", config.path().toLocal8Bit());
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "5");
    qputenv("QT_QPA_PLATFORM", "xcb");
    for (const char *name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "KDEHOME", "KDEDIRS"})
        qunsetenv(name);

    argv[1] = argv[0];
    int count = argc - 1;
    QApplication application(count, argv + 1);
    TDesktopFontTest test(points);
    return QTest::qExec(&test, count, argv + 1);
}

#include "desktop_font_test.moc"
