/*
 * Checks SelectFamilyTypeDialog: each of its three buttons emits sendType once with its own type
 * number and then hides the dialog, while closing it any other way emits nothing.
 */
#include "core/selectfamilytypedialog.h"
#include "testutils.h"

#include <QPushButton>
#include <QtTest>

class TestSelectFamilyTypeDialog : public QObject
{
    Q_OBJECT
private slots:
    void buttonSendsTypeAndCloses_data();
    void buttonSendsTypeAndCloses();
    void closingSendsNothing();
};

void TestSelectFamilyTypeDialog::buttonSendsTypeAndCloses_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    // Types follow button order: pushButton sends 0, pushButton_2 sends 1 and pushButton_3 sends
    // 2.
    QTest::newRow("bedroom") << "pushButton"
                             << "卧室效果" << 0;
    QTest::newRow("living room") << "pushButton_2"
                                 << "客厅效果" << 1;
    QTest::newRow("other") << "pushButton_3"
                           << "其他效果" << 2;
}

void TestSelectFamilyTypeDialog::buttonSendsTypeAndCloses()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(int, type);
    SelectFamilyTypeDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选择"));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(dialog.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QSignalSpy sent(&dialog, &SelectFamilyTypeDialog::sendType);
    dialog.show();
    auto *pushButton = dialog.findChild<QPushButton *>(button);
    // Checking the text as well ties each type to the label the user sees, so swapping labels
    // between buttons is caught.
    QCOMPARE(pushButton->text(), text);
    QTest::mouseClick(pushButton, Qt::LeftButton);
    // Exactly one emission per click, carrying the row's type.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().first().toInt(), type);
    QVERIFY(!dialog.isVisible());
}

void TestSelectFamilyTypeDialog::closingSendsNothing()
{
    SelectFamilyTypeDialog dialog;
    QSignalSpy sent(&dialog, &SelectFamilyTypeDialog::sendType);
    dialog.show();
    // close() emits nothing, so a listener never takes a dismissed dialog as a choice.
    dialog.close();
    QCOMPARE(sent.count(), 0);
}

QTEST_MAIN(TestSelectFamilyTypeDialog)
#include "tst_selectfamilytypedialog.moc"
