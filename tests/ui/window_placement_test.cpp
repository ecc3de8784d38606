#include "window_placement.h"

#include <QTest>

class TWindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void frameFitsTheAvailableArea_data();
    void frameFitsTheAvailableArea();
};

void TWindowPlacementTest::frameFitsTheAvailableArea_data()
{
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("frame");
    // The designed frame is 314, 8, 1040 x 592 from the monitor's corner; a window
    // manager's frame adds to it, a larger menu font makes it higher.
    const QRect atOrigin(314, 8, 1040, 592);
    QTest::newRow("fits") << atOrigin << QRect(0, 0, 1920, 1080) << atOrigin;
    QTest::newRow("fits exactly") << atOrigin << QRect(0, 0, 1354, 600) << atOrigin;
    QTest::newRow("too narrow") << atOrigin << QRect(0, 0, 1280, 800) << QRect(240, 8, 1040, 592);
    QTest::newRow("too low") << atOrigin << QRect(0, 0, 1920, 596) << QRect(314, 4, 1040, 592);
    QTest::newRow("narrower than the window")
        << atOrigin << QRect(0, 0, 1024, 768) << QRect(0, 8, 1024, 592);
    QTest::newRow("smaller than the window")
        << atOrigin << QRect(0, 0, 800, 500) << QRect(0, 0, 800, 500);
    QTest::newRow("panel on top") << atOrigin << QRect(0, 32, 1920, 1048)
                                  << QRect(314, 32, 1040, 592);
    QTest::newRow("wide panel on the left")
        << atOrigin << QRect(400, 0, 1520, 1080) << QRect(400, 8, 1040, 592);
    QTest::newRow("panels, small screen")
        << atOrigin << QRect(48, 27, 1232, 693) << QRect(240, 27, 1040, 592);

    // On a monitor that is not the first: the right one of two, one left
    // of or above the origin, each fitted within its own area and never onto its neighbour.
    QTest::newRow("right monitor")
        << QRect(2234, 8, 1040, 592) << QRect(1920, 0, 1920, 1080) << QRect(2234, 8, 1040, 592);
    QTest::newRow("right monitor, too narrow")
        << QRect(2234, 8, 1040, 592) << QRect(1920, 0, 1280, 800) << QRect(2160, 8, 1040, 592);
    QTest::newRow("right monitor, too low, panel on top")
        << QRect(2234, 8, 1040, 592) << QRect(1920, 30, 1920, 570) << QRect(2234, 30, 1040, 570);
    QTest::newRow("right monitor, smaller than the window")
        << QRect(2234, 8, 1040, 592) << QRect(1920, 0, 1024, 500) << QRect(1920, 0, 1024, 500);
    QTest::newRow("left of the origin")
        << QRect(-1606, 8, 1040, 592) << QRect(-1920, 0, 1920, 1080) << QRect(-1606, 8, 1040, 592);
    QTest::newRow("left of the origin, too narrow")
        << QRect(-1366, 8, 1040, 592) << QRect(-1680, 0, 1280, 1024) << QRect(-1440, 8, 1040, 592);
    QTest::newRow("above the origin, too low")
        << QRect(314, -592, 1040, 592) << QRect(0, -600, 1920, 596) << QRect(314, -596, 1040, 592);
}

void TWindowPlacementTest::frameFitsTheAvailableArea()
{
    QFETCH(QRect, designed);
    QFETCH(QRect, available);
    QFETCH(QRect, frame);
    QCOMPARE(FitToArea(designed, available), frame);
}

QTEST_GUILESS_MAIN(TWindowPlacementTest)
#include "window_placement_test.moc"
