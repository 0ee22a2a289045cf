/*
 * Checks that DropButton treats only views registered through setDragSources as drag sources.
 * Their parent panel, a sibling view, null and a deleted view are all refused. For each button
 * usage, a file dragged in from outside is refused on enter and on drop, and dropMessage is not
 * emitted.
 */
#include "selection/dropbutton.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QUrl>
#include <QtTest>

#include <memory>

// An album button ends a move only for drags from the album panel's own views.
class TestDropButton : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheRegisteredViewsAreSources();
    void aFileFromOutsideStartsNothing_data();
    void aFileFromOutsideStartsNothing();
};

void TestDropButton::onlyTheRegisteredViewsAreSources()
{
    QWidget panel;
    auto *table = new QTableView(&panel);
    auto *list = new QListWidget(&panel);
    auto *neighbour = new QListWidget(&panel);
    DropButton button(USAGE_REJECT, &panel);
    // The panel parents all three views, yet only the two listed ones count, so acceptance goes by
    // the list and not by shared parentage.
    button.setDragSources({ table, list });

    QVERIFY(button.acceptDrops());
    QVERIFY(button.acceptsDragFrom(table));
    QVERIFY(button.acceptsDragFrom(list));
    QVERIFY(!button.acceptsDragFrom(neighbour));
    QVERIFY(!button.acceptsDragFrom(&panel));
    QVERIFY(!button.acceptsDragFrom(nullptr));
    // After a registered view is deleted, null stays refused and the remaining view still counts.
    delete list;
    QVERIFY(!button.acceptsDragFrom(nullptr));
    QVERIFY(button.acceptsDragFrom(table));
}

void TestDropButton::aFileFromOutsideStartsNothing_data()
{
    QTest::addColumn<int>("usage");
    QTest::newRow("汰片") << int(USAGE_REJECT);
    QTest::newRow("成品") << int(USAGE_RECOVER);
}

void TestDropButton::aFileFromOutsideStartsNothing()
{
    QFETCH(int, usage);
    QWidget panel;
    auto *table = new QTableView(&panel);
    DropButton button(static_cast<ButtonUsage>(usage), &panel);
    button.setDragSources({ table });
    QSignalSpy dropped(&button, &DropButton::dropMessage);

    // A drag from the file manager: no source inside this program, only a file's address.
    QMimeData file;
    file.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/IMG_0001.jpg")) });
    // An event built here has no drag source inside the program, so the button sees only the URL
    // data.
    QDragEnterEvent enter(
        QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &drop);
    QVERIFY(!drop.isAccepted());
    // Neither refused event may reach dropMessage.
    QCOMPARE(dropped.count(), 0);
}

QTEST_MAIN(TestDropButton)
#include "tst_dropbutton.moc"
