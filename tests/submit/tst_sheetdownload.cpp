#include "submit/sheetdownload.h"
#include "testutils.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

class TestSheetDownload : public QObject
{
    Q_OBJECT
private slots:
    void answered_data();
    void answered();
};

void TestSheetDownload::answered_data()
{
    QTest::addColumn<int>("status"); // 0: the host never answers
    QTest::addColumn<bool>("stored");
    QTest::newRow("picture") << 200 << true;
    QTest::newRow("not found") << 404 << false;
    QTest::newRow("silent") << 0 << false;
}

// A picture goes into its file only when it came whole; a host that stops sending ends the
// download after the time limit, so the sheet does not wait for it for ever.
void TestSheetDownload::answered()
{
    QFETCH(int, status);
    QFETCH(bool, stored);
    TestSandbox sandbox;
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer canned(status, QByteArray("picture bytes"));
    MisbehavingHttpServer silent(MisbehavingHttpServer::Silent);
    const QString path = sandbox.filePath(QStringLiteral("barcode.png"));
    SheetDownload download(nullptr);
    QSignalSpy finished(&download, &SheetDownload::finished);
    download.start(status == 0 ? silent.url() : canned.url(), path);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), stored);
    QCOMPARE(QFile::exists(path), stored);
    if (stored)
        QCOMPARE(readTestFile(path), QByteArray("picture bytes"));
}

QTEST_MAIN(TestSheetDownload)
#include "tst_sheetdownload.moc"
