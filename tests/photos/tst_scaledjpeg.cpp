/*
 * Tests ScaledJpeg::read, which decodes a JPEG at a reduced scale chosen through a callback. The
 * callback receives the size the file declares and returns the least size wanted. The result must
 * be an opaque RGB32 picture close to what QImageReader gives at the same size. Files it does not
 * take on come back as a null image. Pictures too costly to decode also report a refusal text
 * through an optional out argument, and that text must match what PictureLimit produces.
 */
#include "core/jpegheader.h"
#include "core/picturelimit.h"
#include "jpegfixture.h"
#include "photos/scaledjpeg.h"

#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The mean difference per channel between two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Sums the absolute red, green and blue differences over every pixel. Both images must have
    // a's size, since b is read at a's coordinates. Dividing by three times the pixel count gives
    // the mean per channel, on a 0 to 255 scale.
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

bool everyPixelOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        // Reads each scanline as 32-bit pixels, so the result only means something for a 32-bit
        // format such as the RGB32 that read returns.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

class TestScaledJpeg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void smallestCoveringScale_data();
    void smallestCoveringScale();
    void greyPicture();
    void progressivePicture();
    void cutShortStillGivesAPicture();
    void leftToTheUsualReader_data();
    void leftToTheUsualReader();
    void costlyPicturesRefused_data();
    void costlyPicturesRefused();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestScaledJpeg::init()
{
    // m_dir lives as long as the test object, so every case shares it; this stops a case early if
    // it could not be made.
    QVERIFY(m_dir.isValid());
}

void TestScaledJpeg::smallestCoveringScale_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QSize>("decoded");
    // The decoder scales by n/8 and picks the smallest n whose result covers the least size,
    // rounding fractions up. Here 200 x 133 at 4/8 is 100 x 66.5, so 100 x 67, while 3/8 would be
    // only 75 wide, under 98.
    QTest::newRow("list thumbnail, landscape") << QSize(200, 133) << QSize(98, 65) << QSize(100, 67);
    QTest::newRow("list thumbnail, portrait") << QSize(133, 200) << QSize(65, 98) << QSize(67, 100);
    QTest::newRow("a large file: an eighth") << QSize(1600, 1200) << QSize(98, 74) << QSize(200, 150);
    // At 2/8, 400 x 300 is 100 wide, short of 140, so 3/8 is used: 150 x 112.5, rounded up to 113.
    QTest::newRow("three eighths") << QSize(400, 300) << QSize(140, 100) << QSize(150, 113);
    // A picture already smaller than asked for is decoded whole and never enlarged.
    QTest::newRow("smaller than asked: whole") << QSize(60, 40) << QSize(98, 65) << QSize(60, 40);
    // At 7/8, 100 x 67 would be 87.5 wide, under 98, so only the whole size covers.
    QTest::newRow("just smaller than whole") << QSize(100, 67) << QSize(98, 65) << QSize(100, 67);
}

void TestScaledJpeg::smallestCoveringScale()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, least);
    QFETCH(QSize, decoded);
    const QString file = path("list.jpg");
    QVERIFY(JpegFixture::write(file, JpegFixture::encode(JpegFixture::detailed(picture), "JPG", 92)));

    QSize declared;
    // Recording the size shows the reader passes the file's own dimensions to the callback before
    // choosing a scale.
    const QImage image = ScaledJpeg::read(file, [&](const QSize &size) {
        declared = size;
        return least;
    });
    QCOMPARE(declared, picture);
    QCOMPARE(image.size(), decoded);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(everyPixelOpaque(image));

    // What Qt's reader gives at the same size: the two shrink the fine detail differently, by a
    // few levels on average; a shifted or wrongly coloured picture is off by tens.
    QImageReader reader(file);
    reader.setScaledSize(decoded);
    const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(expected.size(), decoded);
    const double mean = meanDifference(image, expected);
    QVERIFY2(mean < 10, qPrintable(QString::number(mean)));
}

void TestScaledJpeg::greyPicture()
{
    const QString file = path("grey.jpg");
    // Converting to Grayscale8 before encoding gives a one-component file, which Qt's reader
    // confirms below, so the single-channel path is exercised.
    const QImage grey = JpegFixture::quadrants(QSize(200, 150)).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(JpegFixture::write(file, JpegFixture::encode(grey, "JPG", 95)));
    QCOMPARE(QImageReader(file).read().format(), QImage::Format_Grayscale8);

    // Half of 200 x 150 is 100 x 75, the first scale that covers 98 x 73.
    const QImage image = ScaledJpeg::read(file, [](const QSize &) { return QSize(98, 73); });
    QCOMPARE(image.size(), QSize(100, 75));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(everyPixelOpaque(image));
    for (const QPoint &point : { QPoint(10, 10), QPoint(90, 10), QPoint(10, 65), QPoint(90, 65) }) {
        const QRgb pixel = image.pixel(point);
        QCOMPARE(qRed(pixel), qGreen(pixel));
        QCOMPARE(qGreen(pixel), qBlue(pixel));
        // Doubling the point maps a pixel of the half-size result back onto the 200 x 150 source;
        // 4 grey levels absorb the loss from JPEG and scaling.
        QVERIFY(qAbs(qGray(pixel) - qGray(grey.pixel(point * 2))) <= 4);
    }
}

// A thumbnail saved by another program may come in progressive scans.
void TestScaledJpeg::progressivePicture()
{
    const QString file = path("progressive.jpg");
    QImageWriter writer(file, "jpeg");
    // Progressive writing stores the picture as several scans instead of one.
    writer.setProgressiveScanWrite(true);
    writer.setQuality(92);
    QVERIFY(writer.write(JpegFixture::detailed(QSize(200, 133))));
    const QImage image = ScaledJpeg::read(file, [](const QSize &) { return QSize(98, 65); });
    QCOMPARE(image.size(), QSize(100, 67));
    QVERIFY(everyPixelOpaque(image));
    QImageReader reader(file);
    reader.setScaledSize(image.size());
    const double mean = meanDifference(image, reader.read().convertToFormat(QImage::Format_RGB32));
    QVERIFY2(mean < 10, qPrintable(QString::number(mean)));
}

// As Qt's reader does, what the file lacks is filled in and the picture still comes.
void TestScaledJpeg::cutShortStillGivesAPicture()
{
    const QByteArray whole = JpegFixture::encode(JpegFixture::detailed(QSize(400, 300)), "JPG", 95);
    const QString file = path("cut.jpg");
    // Only the first half of the bytes is written, so the entropy-coded data stops partway.
    QVERIFY(JpegFixture::write(file, whole.left(whole.size() / 2)));
    const QImage image = ScaledJpeg::read(file, [](const QSize &) { return QSize(98, 73); });
    // The size still comes from the intact header: 400 x 300 at 2/8.
    QCOMPARE(image.size(), QSize(100, 75));
    QVERIFY(everyPixelOpaque(image));
}

void TestScaledJpeg::leftToTheUsualReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("folder");
    const QByteArray jpeg = JpegFixture::encode(JpegFixture::quadrants(QSize(64, 48)));
    // Every row must make read return a null image, leaving the file to the usual reader.
    QTest::newRow("a png under a jpg name")
        << JpegFixture::encode(JpegFixture::quadrants(QSize(64, 48)), "PNG") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("a start marker and nothing else") << QByteArray("\xFF\xD8\xFF", 3) << false;
    QTest::newRow("garbage after the start marker")
        << QByteArray("\xFF\xD8\xFF\xC0\x00\x11", 6) + QByteArray(64, '\x5A') << false;
    QTest::newRow("a header longer than any camera writes")
        << JpegFixture::withEmptyComments(jpeg, 100000) << false;
    QTest::newRow("declares more than the program decodes")
        << JpegFixture::withDeclaredSize(jpeg, QSize(30000, 20000)) << false;
    // Both folder rows write no bytes. The first makes a directory under the .jpg name. The
    // second's tag does not start with "a folder", so its path is left absent.
    QTest::newRow("a folder of that name") << QByteArray() << true;
    QTest::newRow("no file") << QByteArray() << true;
}

void TestScaledJpeg::leftToTheUsualReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, folder);
    // Naming the file after the data tag gives each row its own path in the shared temporary
    // directory.
    const QString file = path(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".jpg"));
    if (folder) {
        if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("a folder")))
            QVERIFY(QDir().mkpath(file));
    } else {
        QVERIFY(JpegFixture::write(file, bytes));
    }
    QVERIFY(ScaledJpeg::read(file, [](const QSize &) { return QSize(98, 65); }).isNull());
}

void TestScaledJpeg::costlyPicturesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal");
    const QImage picture = JpegFixture::detailed(QSize(64, 48));
    // A ten-scan progressive body; the next steps rewrite only its declared size, without adding
    // data.
    const QByteArray progressive = JpegFixture::withScans(picture, JpegFixture::progressiveScript(10));
    // The decoder's own bound, which the header walk does not stand in for here.
    const auto tooMuch = [](const QByteArray &bytes) {
        // The expected refusal is whatever PictureLimit gives for the coefficient memory the
        // header implies against the icon decoder's budget, so the expectation follows the limit
        // without repeating its number.
        return PictureLimit::memoryRefusal(
            JpegHeader::read(bytes).coefficientBytes, PictureLimit::kIconDecoderBytes);
    };
    const QByteArray huge = JpegFixture::withDeclaredSize(progressive, QSize(17000, 17000));
    QTest::newRow("a small file declaring 17000 x 17000") << huge << tooMuch(huge);
    const QByteArray photoSized = JpegFixture::withDeclaredSize(progressive, QSize(3000, 2000));
    QTest::newRow("more than a list icon needs") << photoSized << tooMuch(photoSized);
    // With 190 scans the scan refusal is expected, while 100 scans and a three-scan sequential
    // file are accepted.
    QTest::newRow("190 scans") << JpegFixture::withScans(picture, JpegFixture::progressiveScript(190))
                               << PictureLimit::scansRefusal();
    QTest::newRow("100 scans") << JpegFixture::withScans(picture, JpegFixture::progressiveScript(100))
                               << QString();
    QTest::newRow("sequential, a scan per component")
        << JpegFixture::withScans(picture, { { { 0 } }, { { 1 } }, { { 2 } } }) << QString();
}

void TestScaledJpeg::costlyPicturesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    const QString file = path("costly.jpg");
    QVERIFY(JpegFixture::write(file, bytes));
    QString refused;
    const QImage image = ScaledJpeg::read(
        file, [](const QSize &declared) { return declared.scaled(98, 98, Qt::KeepAspectRatio); }, &refused);
    QCOMPARE(refused, refusal);
    // Exactly the refused files come back null.
    QCOMPARE(image.isNull(), !refusal.isEmpty());
    if (refusal.isEmpty())
        QCOMPARE(image.size(), QSize(64, 48));
}

QTEST_GUILESS_MAIN(TestScaledJpeg)
#include "tst_scaledjpeg.moc"
