/*
 * Checks that UiLanguage::installChinese makes Qt's own widget texts Chinese: the standard message
 * box buttons, the calendar's month and day names, and the labels of Qt's non-native file dialog.
 * installChinese runs once for the whole test, so each check relies on translations already
 * installed on the application.
 */
#include "core/uilanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

class TestUiLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void calendar();
    void fileDialog();
};

void TestUiLanguage::initTestCase()
{
    // A false result fails every check, with a message naming the translations package the test
    // expects.
    QVERIFY2(UiLanguage::installChinese(QCoreApplication::instance()), "qttranslations5-l10n is missing");
}

void TestUiLanguage::messageBoxButtons_data()
{
    // Buttons travel as int and are cast back to QMessageBox::StandardButton.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringLiteral("是");
    QTest::newRow("No") << int(QMessageBox::No) << QStringLiteral("否");
    QTest::newRow("OK") << int(QMessageBox::Ok) << QStringLiteral("确定");
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QStringLiteral("取消");
}

void TestUiLanguage::messageBoxButtons()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("修改锁定状态"),
        QStringLiteral("当前订单未锁定，去锁定！"), QMessageBox::StandardButton(button));
    const QString shown = box.button(QMessageBox::StandardButton(button))->text();
    // The accelerator part ("(&Y)") is Qt's to choose.
    QVERIFY2(shown.startsWith(text), qPrintable(shown));
}

void TestUiLanguage::calendar()
{
    QCalendarWidget calendar;
    // Showing December makes the month button display that month's name.
    calendar.setCurrentPage(2024, 12);
    calendar.show();
    QCOMPARE(calendar.locale().monthName(12), QStringLiteral("十二月"));
    QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    // qt_calendar_monthbutton is the object name of the month button inside QCalendarWidget.
    auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), QStringLiteral("十二月"));
    // A default-constructed QLocale must also be Chinese, so the test expects installChinese to
    // change the default locale too. 2 December 2024 is a Monday.
    QCOMPARE(QLocale().toString(QDate(2024, 12, 2), QStringLiteral("dddd")), QStringLiteral("星期一"));
}

void TestUiLanguage::fileDialog()
{
    QFileDialog dialog(nullptr, QStringLiteral("选择本地订单路径"));
    // The non-native dialog is Qt's own widget, so its labels come from the installed
    // translations.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    QCOMPARE(dialog.labelText(QFileDialog::Reject), QStringLiteral("取消"));
    // Only the start of the label is compared, as with the message box buttons.
    QVERIFY2(dialog.labelText(QFileDialog::LookIn).startsWith(QStringLiteral("查找范围")),
        qPrintable(dialog.labelText(QFileDialog::LookIn)));
}

QTEST_MAIN(TestUiLanguage)
#include "tst_uilanguage.moc"
