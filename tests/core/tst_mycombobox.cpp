/*
 * Checks that myComboBox ignores the mouse wheel: a wheel turn over it neither changes the
 * selection nor scrolls the QScrollArea around it.
 */
#include "core/mycombobox.h"
#include "testutils.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

class TestMyComboBox : public QObject
{
    Q_OBJECT
private slots:
    void wheelChangesNothing();
};

void TestMyComboBox::wheelChangesNothing()
{
    QScrollArea area;
    area.resize(200, 150);
    auto *content = new QWidget;
    content->setMinimumSize(180, 2000);
    auto *box = new myComboBox(content);
    box->addItems({ QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三") });
    box->setCurrentIndex(1);
    box->move(10, 10);
    area.setWidget(content);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    const QPoint inside = box->rect().center();
    // One notch down (angle delta -120) at the box's centre, sent straight to the box.
    QWheelEvent down(inside, box->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &down);
    QCOMPARE(box->currentIndex(), 1);
    // An ignored wheel event would travel up to the scroll area and move the 2000-pixel-tall
    // content, so the scroll bar must still be at 0.
    QCOMPARE(area.verticalScrollBar()->value(), 0);
}

QTEST_MAIN(TestMyComboBox)
#include "tst_mycombobox.moc"
