#include "photos/thumb.h"
#include "photos/thumbthread.h"

#include "core/config.h"
#include "testutils.h"

#include <QSignalSpy>
#include <QtTest>

// ThumbThread and its twin Thumb differ only in what they report for an unreadable file.
class tst_ThumbThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sizeByLoadingMode_data();
    void sizeByLoadingMode();
    void unreadableFile();

private:
    TestSandbox m_sandbox;
    QString m_landscape;
};

void tst_ThumbThread::initTestCase()
{
    m_landscape = m_sandbox.filePath(QStringLiteral("wide.JPG"));
    QImage picture(3000, 1500, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(picture.save(m_landscape, "JPG"));
}

void tst_ThumbThread::sizeByLoadingMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fullSize");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("reportedFull");
    QTest::newRow("mode 3") << 3 << false << QSize(1000, 500) << false;
    QTest::newRow("mode 4") << 4 << false << QSize(1920, 960) << false;
    QTest::newRow("mode 5") << 5 << false << QSize(2550, 1275) << false;
    QTest::newRow("mode 0 reads full size") << 0 << false << QSize(3000, 1500) << true;
    QTest::newRow("full size asked") << 3 << true << QSize(3000, 1500) << true;
}

void tst_ThumbThread::sizeByLoadingMode()
{
    QFETCH(int, mode);
    QFETCH(bool, fullSize);
    QFETCH(QSize, size);
    QFETCH(bool, reportedFull);
    const int saved = Config::show_mode;
    Config::show_mode = mode;
    ThumbThread loader(m_landscape, 7, 7, fullSize);
    Thumb twin;
    twin.setParams(m_landscape, 7, 7, fullSize);
    QSignalSpy loaded(&loader, &ThumbThread::finishScale);
    QSignalSpy twinLoaded(&twin, &Thumb::finishScale);
    loader.start();
    twin.start();
    // Both threads must have ended before they go out of scope, whatever the checks find.
    const bool loaderDone = loader.wait(30000);
    const bool twinDone = twin.wait(30000);
    Config::show_mode = saved;
    QVERIFY(loaderDone && twinDone);
    QTRY_COMPARE(loaded.size(), 1);
    QTRY_COMPARE(twinLoaded.size(), 1);
    for (const QList<QVariant> &reply : { loaded.first(), twinLoaded.first() }) {
        QCOMPARE(reply.at(0).value<QImage>().size(), size);
        QCOMPARE(reply.at(1).toString(), m_landscape);
        QCOMPARE(reply.at(2).toBool(), reportedFull);
    }
}

void tst_ThumbThread::unreadableFile()
{
    const QString missing = m_sandbox.filePath(QStringLiteral("missing.jpg"));
    ThumbThread loader(missing, 0, 0, false);
    Thumb twin(missing, 0, 0, false);
    QSignalSpy loaded(&loader, &ThumbThread::finishScale);
    QSignalSpy twinLoaded(&twin, &Thumb::finishScale);
    loader.start();
    twin.start();
    QVERIFY(loader.wait(30000));
    QVERIFY(twin.wait(30000));
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 0);
    QCOMPARE(twinLoaded.size(), 1);
    QVERIFY(twinLoaded.first().at(0).value<QImage>().isNull());
    QCOMPARE(twinLoaded.first().at(2).toBool(), true);
}

QTEST_MAIN(tst_ThumbThread)
#include "tst_thumbthread.moc"
