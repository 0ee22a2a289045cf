/*
 * Checks the two background picture loaders, ThumbThread and Thumb, against each other and against
 * memory use. Each test starts the loaders, waits for them to end, and reads the finishScale
 * arguments (image, path, full-size flag) through a QSignalSpy or a connected lambda. The scaled
 * size depends on the global Config::show_mode. Every test that sets it keeps the old value and
 * puts it back before any check can return early. A 3000 x 1500 gray JPEG written once into the
 * sandbox serves the size tests, while the refusal test writes small files whose headers declare
 * huge sizes.
 */
#include "photos/thumb.h"
#include "photos/thumbthread.h"

#include "core/config.h"
#include "core/picturelimit.h"
#include "jpegfixture.h"
#include "testutils.h"

#include <QImageReader>
#include <QtEndian>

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
    void oversizedPictureIsRefused_data();
    void oversizedPictureIsRefused();

private:
    TestSandbox m_sandbox;
    QString m_landscape;
};

void tst_ThumbThread::initTestCase()
{
    m_landscape = m_sandbox.filePath(QStringLiteral("wide.JPG"));
    // A 2:1 picture, so every expected size below keeps the width at twice the height, and 3000 is
    // wider than any scaled row.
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
    // Modes 3, 4 and 5 scale down with the 2:1 shape kept, e.g. 1920 x 960. Mode 0, or an explicit
    // full-size request, returns the untouched 3000 x 1500 and sets the flag.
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
    // ThumbThread takes its parameters in the constructor while Thumb gets them through setParams,
    // so both ways of setting up are exercised.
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
    // Restored before the first QVERIFY, which returns on failure and would otherwise leave this
    // mode set for later rows and tests.
    Config::show_mode = saved;
    QVERIFY(loaderDone && twinDone);
    QTRY_COMPARE(loaded.size(), 1);
    QTRY_COMPARE(twinLoaded.size(), 1);
    // Each reply carries the image, the path it came from and whether it is full size, in that
    // order, and both loaders must agree on all three.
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
    // Delivers anything queued to this thread before counting, so a zero for ThumbThread means no
    // signal rather than one not yet delivered.
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 0);
    // Thumb still replies exactly once, with a null image flagged as full size, where ThumbThread
    // stays silent.
    QCOMPARE(twinLoaded.size(), 1);
    QVERIFY(twinLoaded.first().at(0).value<QImage>().isNull());
    QCOMPARE(twinLoaded.first().at(2).toBool(), true);
}

namespace
{
// Bitwise CRC-32 with the reflected polynomial, the checksum PNG stores after each chunk. It
// starts from all ones and inverts the result at the end.
quint32 crc32(const char *data, int size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= uchar(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header declares `size` (its checksum made to match), so the reader believes it.
QByteArray pngDeclaring(const QSize &size)
{
    // Starts from a valid 8 x 8 PNG so that only the IHDR width, height and checksum need
    // rewriting.
    QByteArray png = JpegFixture::encode(JpegFixture::quadrants(QSize(8, 8)), "PNG");
    // Signature (8), chunk length (4), then "IHDR", width and height.
    qToBigEndian(quint32(size.width()), png.data() + 16);
    qToBigEndian(quint32(size.height()), png.data() + 20);
    // The CRC covers the 4-byte chunk type and the 13 IHDR data bytes (offsets 12 to 28) and sits
    // right after them at offset 29. Without it the reader would reject the forged header.
    qToBigEndian(crc32(png.constData() + 12, 4 + 13), png.data() + 29);
    return png;
}
} // namespace

void tst_ThumbThread::oversizedPictureIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("mode");
    const QByteArray jpeg = JpegFixture::encode(JpegFixture::quadrants(QSize(64, 48)));
    // Only 64 x 48 pixels are really encoded, while 60000 x 60000 is declared.
    QTest::newRow("JPEG 60000 x 60000, full size")
        << JpegFixture::withDeclaredSize(jpeg, QSize(60000, 60000)) << "jpg" << 0;
    QTest::newRow("JPEG 60000 x 60000, scaled for the screen")
        << JpegFixture::withDeclaredSize(jpeg, QSize(60000, 60000)) << "jpg" << 5;
    // Scaling this size for the screen would overflow the arithmetic, were it not refused first.
    QTest::newRow("PNG 900000 x 999999, scaled for the screen")
        << pngDeclaring(QSize(900000, 999999)) << "png" << 5;
}

// The viewer's loader reads the declared size first: a few hundred bytes declaring a huge picture
// give a clear refusal, not gigabytes of memory.
void tst_ThumbThread::oversizedPictureIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(int, mode);
    const QString file = m_sandbox.filePath(QStringLiteral("hostile.") + suffix);
    QVERIFY(writeTestFile(file, bytes));
    // Confirms the forged header is believed and exceeds the limit; otherwise the test could pass
    // without reaching the refusal at all.
    QVERIFY(QImageReader(file).size().width() > PictureLimit::kLongestSide);
    // The reader's plug-ins are loaded before the child is made, as they are in the running program.
    QVERIFY(!QImage::fromData(JpegFixture::encode(JpegFixture::quadrants(QSize(8, 8)))).isNull());
    const int saved = Config::show_mode;
    Config::show_mode = mode;
    qint64 peakKilobytes = 0;
    // The lambda runs under a 2 GiB cap (2 << 30 bytes). Its return is a bit set: 1 for anything
    // but one reply, 2 for a non-null image, 8 for a timeout. So 0 means exactly one null reply.
    const int wrong = runWithMemoryLimit(
        qint64(2) << 30,
        [&file] {
            Thumb twin(file, 0, 0, false);
            // Starts non-null so that a missing reply cannot pass for the expected null image.
            QImage shown(1, 1, QImage::Format_RGB32);
            int replies = 0;
            QObject::connect(&twin, &Thumb::finishScale, [&](const QImage &image, const QString &, bool) {
                shown = image;
                ++replies;
            });
            twin.start();
            if (!twin.wait(60000))
                return 8;
            return (replies == 1 ? 0 : 1) | (shown.isNull() ? 0 : 2);
        },
        &peakKilobytes);
    Config::show_mode = saved;
    QCOMPARE(wrong, 0);
    // The peak must stay under 400 MiB, far below what decoding 60000 x 60000 pixels would need,
    // and the failure message prints the measured peak.
    QVERIFY2(peakKilobytes < 400 * 1024, qPrintable(QString::number(peakKilobytes)));
}

QTEST_MAIN(tst_ThumbThread)
#include "tst_thumbthread.moc"
