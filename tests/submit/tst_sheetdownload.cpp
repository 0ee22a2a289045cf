/*
 * Tests SheetDownload, which fetches one URL into a file and reports success as the first argument
 * of finished. A 200 answer is stored byte for byte. A 404 or a host that never answers reports
 * false and leaves no file, with the transfer timeout shortened so the silent case ends quickly.
 * Over TLS, the download succeeds only when Config::extraCaFile names the server's own
 * certificate. It fails with no extra CA or with another CA.
 */
#include "core/config.h"
#include "submit/sheetdownload.h"
#include "testutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

class TestSheetDownload : public QObject
{
    Q_OBJECT
private slots:
    void answered_data();
    void answered();
    void serverCertificateIsVerified_data();
    void serverCertificateIsVerified();

private:
    TestSandbox m_sandbox;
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
    // The shortened timeout (1000) ends the silent row well inside the 10-second wait below.
    const ShortTransferTimeout timeout(1000);
    CannedHttpServer canned(status, QByteArray("picture bytes"));
    // Both servers are made for every row; the status column picks which URL is fetched, with 0
    // meaning the silent one.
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

void TestSheetDownload::serverCertificateIsVerified_data()
{
    QTest::addColumn<QString>("extraCa");
    QTest::addColumn<bool>("stored");
    QTest::newRow("the server's CA added in the settings") << "server" << true;
    QTest::newRow("no CA added") << QString() << false;
    QTest::newRow("another CA added") << QStringLiteral(TESTS_SOURCE_DIR "/data/studio-test-ca.pem") << false;
}

// The sheet's pictures are fetched with the trust the form posts have: the CA the settings add
// and nothing less.
void TestSheetDownload::serverCertificateIsVerified()
{
    QFETCH(QString, extraCa);
    QFETCH(bool, stored);
    // The certificate and key are kept in statics, so they are made once and shared by all data
    // rows.
    static QString certificate;
    static QString key;
    if (certificate.isEmpty() && !makeLoopbackCertificate(m_sandbox.path(), &certificate, &key))
        QSKIP("no certificate could be made (openssl missing)");
    CannedHttpServer canned(200, QByteArray("barcode bytes"));
    canned.serveTls(certificate, key);
    // The "server" tag stands for the generated certificate itself used as the extra CA; the other
    // rows use their column as given.
    Config::extraCaFile = extraCa == QLatin1String("server") ? certificate : extraCa;
    // Each row writes to a file named after its data tag, so a file left by one row can't pass
    // another.
    const QString path = m_sandbox.filePath(QStringLiteral("qrcode/%1.jpg").arg(QTest::currentDataTag()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    SheetDownload download(nullptr);
    QSignalSpy finished(&download, &SheetDownload::finished);
    download.start(canned.url(), path);
    const bool ended = finished.wait(10000);
    // The CA setting is cleared before the checks, so a failing check does not leave it set for
    // later rows.
    Config::extraCaFile.clear();
    QVERIFY(ended);
    QCOMPARE(finished.first().first().toBool(), stored);
    QCOMPARE(readTestFile(path), stored ? QByteArray("barcode bytes") : QByteArray());
}

QTEST_MAIN(TestSheetDownload)
#include "tst_sheetdownload.moc"
