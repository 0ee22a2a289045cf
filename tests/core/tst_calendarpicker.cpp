/*
 * Checks the urgentDate signal that CalendarPicker sends. Each slot builds a new picker, watches
 * urgentDate with a QSignalSpy and drives the picker by key or mouse. Return or pushButton sends
 * the chosen date as yyyy-MM-dd text. pushButton_2 sends an empty string and hides the picker, and
 * closing the window sends nothing.
 */
#include "core/calendarpicker.h"
#include "testutils.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QtTest>

class TestCalendarPicker : public QObject
{
    Q_OBJECT
private slots:
    void returnConfirmsSelectedDate();
    void confirmButton();
    void clearSendsEmptyText();
    void closingSendsNothing();
};

void TestCalendarPicker::returnConfirmsSelectedDate()
{
    CalendarPicker picker;
    QCOMPARE(picker.windowTitle(), QStringLiteral("日历"));
    QCOMPARE(picker.size(), QSize(375, 243));
    picker.findChild<QCalendarWidget *>(QStringLiteral("calendarWidget"))->setSelectedDate(QDate(2019, 5, 6));
    QSignalSpy chosen(&picker, &CalendarPicker::urgentDate);
    picker.show();
    picker.activateWindow();
    // The key click goes to the focused widget, so the picker has to be active before Return is
    // sent, or the key may go nowhere.
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    // If nothing inside the picker has taken focus, the key is sent to the picker itself so the
    // test still drives it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &picker, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("2019-05-06"));
    QVERIFY(!picker.isVisible());
}

void TestCalendarPicker::confirmButton()
{
    CalendarPicker picker;
    QSignalSpy chosen(&picker, &CalendarPicker::urgentDate);
    picker.show();
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    // No date is selected here, so the date sent is today's, formatted the same way as the one in
    // the Return test.
    QCOMPARE(chosen.first().first().toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TestCalendarPicker::clearSendsEmptyText()
{
    CalendarPicker picker;
    QSignalSpy chosen(&picker, &CalendarPicker::urgentDate);
    picker.show();
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("pushButton_2")), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    QVERIFY(chosen.first().first().toString().isEmpty());
    QVERIFY(!picker.isVisible());
}

void TestCalendarPicker::closingSendsNothing()
{
    CalendarPicker picker;
    QSignalSpy chosen(&picker, &CalendarPicker::urgentDate);
    picker.show();
    picker.close();
    QCOMPARE(chosen.count(), 0);
}

QTEST_MAIN(TestCalendarPicker)
#include "tst_calendarpicker.moc"
