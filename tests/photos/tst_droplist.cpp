/*
 * Checks that a DropList takes a text drag over its viewport as a move, and that the drop then
 * emits dropMessage exactly once.
 */
#include "photos/droplist.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

class tst_DropList : public QObject
{
    Q_OBJECT
private slots:
    void dropIsAnnounced();
};

void tst_DropList::dropIsAnnounced()
{
    DropList list;
    QVERIFY(list.acceptDrops());
    QSignalSpy dropped(&list, &DropList::dropMessage);
    QMimeData data;
    data.setText(QStringLiteral("a.jpg"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
    QCOMPARE(dropped.size(), 1);
    // The drop is only announced: the list itself still holds no item afterwards.
    QCOMPARE(list.count(), 0);
}

QTEST_MAIN(tst_DropList)
#include "tst_droplist.moc"
