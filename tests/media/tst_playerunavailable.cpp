/*
 * Builds a Player with no media plugins in reach and checks its single warning box and its
 * disabled controls.
 */
#include "media/player.h"
#include "media/playercontrols.h"
#include "testutils.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QtTest>

// Without any media service plugin the player still opens, says so once and offers nothing to press.
class TestPlayerUnavailable : public QObject
{
    Q_OBJECT
private slots:
    void warnsThroughTheMessageSeam();
};

void TestPlayerUnavailable::warnsThroughTheMessageSeam()
{
    QTemporaryDir noPlugins;
    // The library paths point at an empty temporary folder before the Player is built, so its
    // player finds no media service plugin.
    QCoreApplication::setLibraryPaths({ noPlugins.path() });
    ScriptedMessageBoxes boxes;
    Player window;
    // The constructor shows the warning itself, once, before the window is shown.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().icon, QMessageBox::Warning);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("Service not available"));
    QCOMPARE(boxes.shown().first().text,
        QStringLiteral("The QMediaPlayer object does not have a valid service.\n"
                       "Please check the media service plugins are installed."));
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!window.findChild<PlayerControls *>()->isEnabled());
    QVERIFY(!window.findChild<QListView *>()->isEnabled());
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("fullScreenButton"))->isEnabled());
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("colorButton"))->isEnabled());
    window.show();
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestPlayerUnavailable)
#include "tst_playerunavailable.moc"
