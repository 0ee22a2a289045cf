/*
 * Tests ViewerSteps: which loading callback a show mode triggers, how zoom levels step and turn
 * into box sizes, and how the transition QTimeLine is set up. load is given three callbacks, and
 * the table records which one each mode runs, if any. Zoom levels stay within 0 to 7, and each
 * level scales the fitted box by a further 1.25.
 */
#include "core/config.h"
#include "photos/viewersteps.h"

#include <QTimeLine>
#include <QtTest>

class TestViewerSteps : public QObject
{
    Q_OBJECT
private slots:
    void loadStepsByMode_data();
    void loadStepsByMode();
    void zoomLevels_data();
    void zoomLevels();
    void transitionTimeLine();
};

void TestViewerSteps::loadStepsByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("steps");
    QTest::newRow("缩略图+原图") << 0 << "small then big";
    QTest::newRow("只原图") << 1 << "big only";
    QTest::newRow("缩略图+中图") << 4 << "small then middle";
    // Modes 2, 3, 5 and -1 run no callback, so the expected list is empty.
    QTest::newRow("只缩略图: nothing") << 2 << "";
    QTest::newRow("缩略图+小图: nothing") << 3 << "";
    QTest::newRow("缩略图+大图: nothing") << 5 << "";
    QTest::newRow("negative: nothing") << -1 << "";
}

void TestViewerSteps::loadStepsByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, steps);
    QStringList run;
    // Callbacks are passed in order: mode 0 runs the first, mode 1 the second and mode 4 the
    // third.
    ViewerSteps::load(mode,
        { [&run] { run.append(QStringLiteral("small then big")); },
            [&run] { run.append(QStringLiteral("big only")); },
            [&run] { run.append(QStringLiteral("small then middle")); } });
    QCOMPARE(run, steps.isEmpty() ? QStringList() : QStringList { steps });
}

void TestViewerSteps::zoomLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("next");
    QTest::addColumn<QSize>("box");
    // Steps are clamped: zooming out from 0 stays at 0, and zooming in from 7 stays at 7.
    QTest::newRow("fit, out") << 0 << -1 << 0 << QSize(400, 300);
    QTest::newRow("fit, in") << 0 << 1 << 1 << QSize(500, 375);
    // 400 x 1.25^3 = 781.25 and 300 x 1.25^3 = 585.9: cut to whole pixels.
    QTest::newRow("two, in") << 2 << 1 << 3 << QSize(781, 585);
    // 1.25^7 = 4.768..., so 400 and 300 become 1907.3 and 1430.5, cut to 1907 x 1430. Level 6
    // gives 1525.8 and 1144.4, cut to 1525 x 1144.
    QTest::newRow("top, in") << 7 << 1 << 7 << QSize(1907, 1430);
    QTest::newRow("top, out") << 7 << -1 << 6 << QSize(1525, 1144);
}

void TestViewerSteps::zoomLevels()
{
    QFETCH(int, level);
    QFETCH(int, step);
    QFETCH(int, next);
    QFETCH(QSize, box);
    QCOMPARE(ViewerSteps::zoomed(level, step), next);
    QCOMPARE(ViewerSteps::zoomBox(QSize(400, 300), next), box);
}

void TestViewerSteps::transitionTimeLine()
{
    const int speed = Config::anim_speed;
    Config::anim_speed = 640;
    QObject owner;
    QTimeLine *timeLine = ViewerSteps::transitionTimeLine(&owner);
    // Restored before the checks, yet the duration still reads 640, so the value is taken when the
    // time line is made.
    Config::anim_speed = speed;
    // Parented to owner, so it is deleted with owner and needs no delete here.
    QCOMPARE(timeLine->parent(), &owner);
    QCOMPARE(timeLine->duration(), 640);
    QCOMPARE(timeLine->easingCurve().type(), QEasingCurve::Linear);
}

QTEST_MAIN(TestViewerSteps)
#include "tst_viewersteps.moc"
