/*
 * Checks ProgressWindow, which shows how many items of a batch are done in a bar and a done/total
 * label, and hides itself when the batch is empty or finished. showWaiting puts it up as a busy
 * bar with an empty label until setValue brings the total, which then decides whether it stays
 * visible.
 */
#include "core/progresswindow.h"
#include "testutils.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

class TestProgressWindow : public QObject
{
    Q_OBJECT
private slots:
    void startsHiddenWithoutCloseButton();
    void hideRule_data();
    void hideRule();
    void waitingUntilTheTotalIsKnown_data();
    void waitingUntilTheTotalIsKnown();
};

void TestProgressWindow::startsHiddenWithoutCloseButton()
{
    ProgressWindow window;
    // Constructed hidden; callers must show it or call showWaiting.
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("正在更新照片..."));
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(window.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("0/0"));
}

void TestProgressWindow::hideRule_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("done");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("visible");
    // Hide rule: the window hides when done equals total, which covers an empty batch at 0 of 0;
    // any other pair keeps it visible.
    QTest::newRow("empty batch") << 0 << 0 << "0/0" << false;
    QTest::newRow("under way") << 12 << 3 << "3/12" << true;
    QTest::newRow("last item") << 12 << 12 << "12/12" << false;
    // 0 of 1 stays visible: hiding depends on done reaching total, not on done being 0.
    QTest::newRow("first of one") << 1 << 0 << "0/1" << true;
}

void TestProgressWindow::hideRule()
{
    QFETCH(int, total);
    QFETCH(int, done);
    QFETCH(QString, label);
    QFETCH(bool, visible);
    ProgressWindow window;
    window.show();
    // One call sets the bar's maximum, its value and the label together.
    window.setValue(total, done);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("label"))->text(), label);
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QCOMPARE(bar->maximum(), total);
    QCOMPARE(bar->value(), done);
    QCOMPARE(window.isVisible(), visible);
}

void TestProgressWindow::waitingUntilTheTotalIsKnown_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("visible");
    QTest::newRow("an empty album follows") << 0 << false;
    QTest::newRow("a listing follows") << 5 << true;
}

void TestProgressWindow::waitingUntilTheTotalIsKnown()
{
    QFETCH(int, total);
    QFETCH(bool, visible);
    ProgressWindow window;
    // An earlier batch's 3 of 7 must be wiped out by showWaiting.
    window.setValue(7, 3);
    window.showWaiting();
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    auto *label = window.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(window.isVisible());
    // A maximum of 0 puts QProgressBar into its busy state, and the label is cleared.
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(label->text(), QString());
    // Total 0 stands for an empty album, so 0 of 0 hides the window; with 5 the label reads 0/5
    // and the window stays.
    window.setValue(total, 0);
    QCOMPARE(bar->maximum(), total);
    QCOMPARE(label->text(), QStringLiteral("0/%1").arg(total));
    QCOMPARE(window.isVisible(), visible);
}

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
