/*
 * Checks the timed notice dialog: its frameless black look, its label taken from the static tip,
 * and its close timer. The timer starts in the constructor with the interval held in the static
 * last, and it ends in exactly one finishTipDailog. Because tip and last are static and read at
 * construction, each test sets them before it builds a dialog, and init sets last back to 1000 so
 * one test's short clock cannot leak into the next.
 */
#include "core/movicedialog.h"
#include "testutils.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

namespace
{
// The tests reach the close timer only through its object name, so renaming the timer in the
// dialog breaks them.
QTimer *closeTimerOf(MoviceDialog *dialog)
{
    return dialog->findChild<QTimer *>(QStringLiteral("closeTimer"));
}
} // namespace

class TestMoviceDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lookAndClockFromConstruction();
    void placedInsideParent();
    void closesOnceAfterItsTime();
    void clockCountsFromConstruction();
    void earlyCloseStillFinishesOnce();
};

void TestMoviceDialog::init()
{
    // last is static and read when the dialog is constructed, so it is reset before every test;
    // closesOnceAfterItsTime and clockCountsFromConstruction shorten it.
    MoviceDialog::last = 1000;
}

void TestMoviceDialog::lookAndClockFromConstruction()
{
    MoviceDialog::tip = QStringLiteral("删除成功");
    // The dialog is never shown here, yet its timer must already run, which proves the clock
    // starts in the constructor.
    MoviceDialog dialog;
    QVERIFY(dialog.isWindow());
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.size(), QSize(321, 42));
    QCOMPARE(dialog.styleSheet(), QStringLiteral("background-color:black"));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(label->text(), QStringLiteral("删除成功"));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    QVERIFY(closeTimerOf(&dialog)->isActive());
    QCOMPARE(closeTimerOf(&dialog)->interval(), 1000);
}

void TestMoviceDialog::placedInsideParent()
{
    QWidget viewer;
    viewer.resize(800, 600);
    viewer.show();
    MoviceDialog::tip = QStringLiteral("删除完成");
    auto *notice = new MoviceDialog(&viewer);
    // Worked numbers: 800 / 2 - 110 = 290 and 600 / 2 = 300, with the dialog's own 321 x 42 size,
    // give QRect(290, 300, 321, 42). With a parent it is a child widget, so the rect is in the
    // viewer's coordinates.
    notice->setGeometry(viewer.width() / 2 - 110, viewer.height() / 2, notice->width(), notice->height());
    notice->show();
    QVERIFY(!notice->isWindow());
    QCOMPARE(notice->geometry(), QRect(290, 300, 321, 42));
}

void TestMoviceDialog::closesOnceAfterItsTime()
{
    // A 50 ms clock keeps the test short; the 5000 ms wait on the spy is only a ceiling.
    MoviceDialog::last = 50;
    QPointer<MoviceDialog> dialog = new MoviceDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    QSignalSpy finished(dialog.data(), &MoviceDialog::finishTipDailog);
    dialog->show();
    QVERIFY(finished.wait(5000));
    QTRY_VERIFY(dialog.isNull());
    // Waiting on after deletion gives a late second timeout or close the chance to be counted; the
    // count must stay 1.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
}

void TestMoviceDialog::clockCountsFromConstruction()
{
    QWidget owner;
    owner.show();
    MoviceDialog::last = 100;
    QPointer<MoviceDialog> dialog = new MoviceDialog(&owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy finished(dialog.data(), &MoviceDialog::finishTipDailog);
    // Not shown before its time is up: it still closes and reports.
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    // Because WA_DeleteOnClose is set, the timed close deletes even a dialog that was never shown.
    QTRY_VERIFY(dialog.isNull());
}

void TestMoviceDialog::earlyCloseStillFinishesOnce()
{
    QPointer<MoviceDialog> dialog = new MoviceDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy finished(dialog.data(), &MoviceDialog::finishTipDailog);
    dialog->show();
    // Escape closes the dialog well before its 1000 ms clock runs out, and the signal is expected
    // at once, right after the key.
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QTRY_VERIFY(dialog.isNull());
    // Checked again after deletion: the timer that was still running must not report a second
    // time.
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(TestMoviceDialog)
#include "tst_movicedialog.moc"
