/*
 * Drives UpLoadPrpgressDialog against the fixture's server and reads its widgets by object name to
 * check each stage: the opening counts, the confirm-only case with nothing to send, a full run of
 * twelve files, a stop at a failed file and the resend after it. Each test writes its order folder
 * first, then opens the dialog, presses pushButton, and waits on the upLoadSuccess spy or the
 * button's text before comparing the server's upload records. init resets the fixture before every
 * test, so the record counts start afresh each time.
 */
#include "delivery/uploadprpgressdialog.h"
#include "testutils.h"
#include "uploadorder.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace
{
// Owns one dialog for a test's scope: created, spied on and shown in the constructor, deleted when
// the test function returns.
struct OpenDialog {
    OpenDialog()
        : dialog(new UpLoadPrpgressDialog)
        , success(dialog.data(), &UpLoadPrpgressDialog::upLoadSuccess)
    {
        // Shown so that the later isVisible checks can tell a dialog that closed from one that was
        // never shown.
        dialog->show();
    }
    // The QPointer reads null if the dialog was already deleted, and deleting null does nothing.
    ~OpenDialog() { delete dialog.data(); }
    // Finds a child by object name, so these names must match the dialog's widgets; with no match
    // the result is a null pointer.
    QLabel *label(const char *name) const { return dialog->findChild<QLabel *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const
    {
        return dialog->findChild<QPushButton *>(QLatin1String(name));
    }

    // Declared before success so it is constructed first; the spy's constructor takes the dialog's
    // pointer.
    QPointer<UpLoadPrpgressDialog> dialog;
    QSignalSpy success;
};
} // namespace

class TestUpLoadPrpgressDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void countsLine();
    void confirmOnly_data();
    void confirmOnly();
    void sendsEveryFileThenCloses();
    void failureStopsUntilResent_data();
    void failureStopsUntilResent();
    void unreadableFileIsNotPosted();

private:
    QString freshOrderFolder() { return m_fixture.freshOrderFolder(); }
    void addTwelve(UploadOrder &order);
    UploadFixture m_fixture;
    // Bound when the test object is built, which works because m_fixture is declared above it and
    // is constructed first.
    const StandinProcess &m_server = m_fixture.server();
};

void TestUpLoadPrpgressDialog::initTestCase()
{
    // A failed start fails initTestCase, and QtTest then runs none of the tests.
    QVERIFY(m_fixture.start());
}

void TestUpLoadPrpgressDialog::init()
{
    // Runs before every test function and data row, giving each a freshly reset fixture to count
    // records from.
    QVERIFY(m_fixture.reset());
}

// Files in the order the dialog sends them, as the record indexes below show: nine finished photos
// named with three zero-padded digits (i = 3 gives 003.jpg), then two marks, then one crop, twelve
// in all.
void TestUpLoadPrpgressDialog::addTwelve(UploadOrder &order)
{
    for (int i = 1; i <= 9; ++i)
        order.addFinished(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')), Qt::red, QSize(400, 300));
    order.addMark(QStringLiteral("m1.jpg"), Qt::yellow);
    order.addMark(QStringLiteral("m2.jpg"), Qt::yellow);
    order.addCrop(QStringLiteral("c1.jpg"), Qt::magenta);
}

void TestUpLoadPrpgressDialog::countsLine()
{
    UploadOrder order(freshOrderFolder());
    addTwelve(order);
    OpenDialog open;
    QCOMPARE(open.dialog->windowTitle(), QStringLiteral("上传照片"));
    QVERIFY(!(open.dialog->windowFlags() & Qt::WindowCloseButtonHint));
    // The counts line gives the total 12 and splits it 9, 2 and 1, as addTwelve adds them; label
    // shows done over total, 0/12 before any upload.
    QCOMPARE(open.label("label_3")->text(), QStringLiteral("照片总计:12张,成品:9张,标注:2张,裁剪:1张"));
    QCOMPARE(open.label("label")->text(), QStringLiteral("0/12"));
    QCOMPARE(open.button("pushButton")->text(), QStringLiteral("开始上传"));
    QVERIFY(open.button("pushButton_2")->isHidden());
}

// Two ways of having nothing to send, each with its own prompt: no finished-photo folder at all,
// or the folder present but empty.
void TestUpLoadPrpgressDialog::confirmOnly_data()
{
    QTest::addColumn<bool>("finishedFolder");
    QTest::addColumn<QString>("text");
    QTest::newRow("no finished folder") << false << QStringLiteral("未找到照片存储路径，确定要继续提交吗？");
    QTest::newRow("nothing to send") << true << QStringLiteral("订单未选择照片，确定要继续提交吗？");
}

void TestUpLoadPrpgressDialog::confirmOnly()
{
    QFETCH(bool, finishedFolder);
    QFETCH(QString, text);
    UploadOrder order(freshOrderFolder());
    if (finishedFolder)
        QDir().mkpath(order.path(QStringLiteral("成品")));
    OpenDialog open;
    QCOMPARE(open.label("label")->text(), text);
    QCOMPARE(open.button("pushButton")->text(), QStringLiteral("确定"));
    QVERIFY(!open.button("pushButton_2")->isHidden());
    // Confirming emits upLoadSuccess once and closes the dialog without any post reaching the
    // server.
    QVERIFY(open.dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"))->isHidden());
    open.button("pushButton")->click();
    QCOMPARE(open.success.count(), 1);
    QVERIFY(!open.dialog->isVisible());
    QCOMPARE(uploadRecords(m_server).size(), 0);
}

void TestUpLoadPrpgressDialog::sendsEveryFileThenCloses()
{
    // Holds back each answer so the second press below lands while the first file is still in
    // flight.
    QVERIFY(setUploadBehaviour(m_server, "delay=20"));
    UploadOrder order(freshOrderFolder());
    addTwelve(order);
    OpenDialog open;
    open.button("pushButton")->click();
    QCOMPARE(open.button("pushButton")->text(), QStringLiteral("正在上传"));
    // Pressing again while a file is under way sends nothing more.
    open.button("pushButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 20000);
    QVERIFY(!open.dialog->isVisible());
    const QList<QJsonObject> records = uploadRecords(m_server);
    QCOMPARE(records.size(), 12);
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(records.at(i).value(QStringLiteral("concurrent")).toInt(), 1);
        QCOMPARE(textPart(records.at(i), QStringLiteral("imageindex")), QString::number(i));
    }
    // Records 9 and 10 are the marks and 11 the crop, following addTwelve's order; marks carry
    // type 2 and the crop type 3.
    QCOMPARE(textPart(records.at(9), QStringLiteral("type")), QStringLiteral("2"));
    QCOMPARE(textPart(records.at(11), QStringLiteral("type")), QStringLiteral("3"));
}

// Three kinds of bad answer, each of which must stop the run.
void TestUpLoadPrpgressDialog::failureStopsUntilResent_data()
{
    QTest::addColumn<QByteArray>("failure");
    QTest::newRow("server error with a JSON body") << QByteArray("status500");
    QTest::newRow("not JSON") << QByteArray("notjson");
    QTest::newRow("code other than 1") << QByteArray("code0");
}

void TestUpLoadPrpgressDialog::failureStopsUntilResent()
{
    QFETCH(QByteArray, failure);
    // Only 003.jpg, the third file, gets the chosen bad answer.
    QVERIFY(setUploadBehaviour(m_server, "failNames=003.jpg&failure=" + failure));
    UploadOrder order(freshOrderFolder());
    addTwelve(order);
    OpenDialog open;
    open.button("pushButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(open.button("pushButton")->text(), QStringLiteral("重新上传"), 10000);
    // The count stays at 2/12 because only 001.jpg and 002.jpg went through.
    QCOMPARE(open.label("label_2")->text(), QStringLiteral("第3上传失败"));
    QVERIFY(open.label("label_2")->isVisible());
    QCOMPARE(open.label("label")->text(), QStringLiteral("2/12"));
    // The wait leaves time for any post after the failure to arrive; three records means the run
    // stopped at the failed file.
    QTest::qWait(200);
    QCOMPARE(uploadRecords(m_server).size(), 3);
    QCOMPARE(open.success.count(), 0);

    open.button("pushButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 20000);
    const QList<QJsonObject> records = uploadRecords(m_server);
    // 13 records: the first run's 3 plus 10 for files three to twelve; record 3 is the resent
    // 003.jpg with imageindex 2.
    QCOMPARE(records.size(), 13);
    QCOMPARE(textPart(records.at(3), QStringLiteral("imageindex")), QStringLiteral("2"));
    QCOMPARE(filePart(records.at(3)).value(QStringLiteral("name")).toString(), QStringLiteral("003.jpg"));
}

void TestUpLoadPrpgressDialog::unreadableFileIsNotPosted()
{
    UploadOrder order(freshOrderFolder());
    addTwelve(order);
    OpenDialog open;
    // Removed after the dialog has opened, so the second file is still on its list and fails when
    // its turn comes.
    QVERIFY(QFile::remove(order.path(QStringLiteral("成品缩略图/002.jpg"))));
    open.button("pushButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(open.button("pushButton")->text(), QStringLiteral("重新上传"), 10000);
    QCOMPARE(open.label("label_2")->text(), QStringLiteral("第2上传失败"));
    QCOMPARE(open.label("label")->text(), QStringLiteral("1/12"));
    QTest::qWait(200);
    // Only 001.jpg reached the server: the unreadable file was never posted.
    QCOMPARE(uploadRecords(m_server).size(), 1);

    // Back in place, the file goes on resending.
    UploadOrder::writePicture(order.path(QStringLiteral("成品缩略图/002.jpg")), Qt::red, QSize(400, 300));
    open.button("pushButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 20000);
    // 12 in all: 001.jpg from the first run and eleven from the resend, 002.jpg through the crop.
    QCOMPARE(uploadRecords(m_server).size(), 12);
}

// QTEST_MAIN supplies main; the moc include is needed for the Q_OBJECT class declared in this
// .cpp.
QTEST_MAIN(TestUpLoadPrpgressDialog)
#include "tst_uploadprpgressdialog.moc"
