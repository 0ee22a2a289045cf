#include "core/jpegheader.h"
#include "core/picturelimit.h"
#include "testutils.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>

namespace
{
QByteArray encoded(const QSize &size, bool progressive = false, bool grey = false)
{
    QImage picture(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

// `count` segments of `marker`, each carrying `payload` bytes, put right after the start marker.
QByteArray withSegments(const QByteArray &jpeg, int count, uchar marker, int payload)
{
    QByteArray segment(4 + payload, 'x');
    segment[0] = char(0xFF);
    segment[1] = char(marker);
    segment[2] = char((payload + 2) >> 8);
    segment[3] = char((payload + 2) & 0xFF);
    QByteArray segments;
    segments.reserve(segment.size() * count);
    for (int i = 0; i < count; ++i)
        segments += segment;
    return jpeg.left(2) + segments + jpeg.mid(2);
}

int frameOffset(const QByteArray &jpeg)
{
    for (int i = 2; i + 1 < jpeg.size(); ++i) {
        const uchar marker = uchar(jpeg.at(i + 1));
        if (uchar(jpeg.at(i)) == 0xFF && (marker == 0xC0 || marker == 0xC2))
            return i;
    }
    return -1;
}

// The segments of a well-formed file before its frame header.
int segmentsBeforeFrame(const QByteArray &jpeg)
{
    int count = 0;
    for (int at = 2; at + 3 < jpeg.size() && at != frameOffset(jpeg); ++count)
        at += 2 + ((uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3)));
    return count;
}

// A small file declaring a large picture in its frame header.
QByteArray declaring(const QByteArray &jpeg, const QSize &size)
{
    QByteArray out = jpeg;
    const int frame = frameOffset(jpeg);
    out[frame + 5] = char(size.height() >> 8);
    out[frame + 6] = char(size.height() & 0xFF);
    out[frame + 7] = char(size.width() >> 8);
    out[frame + 8] = char(size.width() & 0xFF);
    return out;
}

// The last scan of a progressive file once more, `times` over: each goes over the whole picture.
QByteArray withRepeatedLastScan(const QByteArray &jpeg, int times)
{
    const int scan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray last = jpeg.mid(scan, jpeg.size() - 2 - scan);
    QByteArray out = jpeg.left(jpeg.size() - 2);
    for (int i = 0; i < times; ++i)
        out += last;
    return out + jpeg.right(2);
}
} // namespace

class TestJpegHeader : public QObject
{
    Q_OBJECT
private slots:
    void declaredSize_data();
    void declaredSize();
    void readerIsPutBack();
    void readersOfPicturesThatAreNotJpeg();
    void shortSegmentsReadAsTheDecoderReadsThem_data();
    void shortSegmentsReadAsTheDecoderReadsThem();
    void decoderCost_data();
    void decoderCost();
    void costlyPicturesRefusedBeforeQtsReader_data();
    void costlyPicturesRefusedBeforeQtsReader();
    void exifBlockFromTheWalk();
};

void TestJpegHeader::declaredSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("jpeg");
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<bool>("refused");

    const QByteArray photo = encoded(QSize(640, 427));
    QTest::newRow("baseline") << photo << true << QSize(640, 427) << false;
    QTest::newRow("progressive") << encoded(QSize(33, 17), true) << true << QSize(33, 17) << false;
    QTest::newRow("a camera's worth of segments")
        << withSegments(photo, 40, 0xE2, 4000) << true << QSize(640, 427) << false;
    QTest::newRow("segments up to the bound")
        << withSegments(photo, JpegHeader::kMostSegments - 8, 0xFE, 2) << true << QSize(640, 427) << false;
    // The frame header is not one of them, nor are the tables after it.
    const int own = segmentsBeforeFrame(photo);
    QTest::newRow("as many segments before the frame as allowed")
        << withSegments(photo, JpegHeader::kMostSegments - own, 0xFE, 0) << true << QSize(640, 427) << false;
    QTest::newRow("one segment more")
        << withSegments(photo, JpegHeader::kMostSegments - own + 1, 0xFE, 0) << true << QSize() << true;
    QTest::newRow("100,000 comments") << withSegments(photo, 100000, 0xFE, 0) << true << QSize() << true;
    QTest::newRow("megabytes of metadata")
        << withSegments(photo, 300, 0xE1, 65533) << true << QSize() << true;
    QByteArray padded = photo;
    padded.insert(frameOffset(photo), "\xFF\xFF\xFF");
    QTest::newRow("fill bytes before a marker") << padded << true << QSize(640, 427) << false;
    // The decoder skips what lies between segments, with a warning, and reads the picture.
    QByteArray stray = photo;
    stray.insert(frameOffset(photo), QByteArray("\x12\x34\xFF\x00", 4));
    QTest::newRow("stray bytes between segments") << stray << true << QSize(640, 427) << false;
    QTest::newRow("cut before the frame") << photo.left(frameOffset(photo) + 4) << true << QSize() << false;
    QTest::newRow("only the start marker") << photo.left(3) << true << QSize() << false;
    QByteArray noHeight = photo;
    noHeight[frameOffset(photo) + 5] = 0;
    noHeight[frameOffset(photo) + 6] = 0;
    QTest::newRow("height left to later") << noHeight << true << QSize() << false;
    QByteArray zeroLength = photo;
    zeroLength.insert(2, QByteArray("\xFF\xFE\x00\x00", 4));
    // The decoder reads on right after such a length field, as if the segment were empty.
    QTest::newRow("a segment shorter than its length field")
        << zeroLength << true << QSize(640, 427) << false;
    QTest::newRow("empty") << QByteArray() << false << QSize() << false;
    QTest::newRow("text") << QByteArray("not a picture") << false << QSize() << false;
}

void TestJpegHeader::declaredSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, jpeg);
    QFETCH(QSize, declared);
    QFETCH(bool, refused);
    const JpegHeader::Result header = JpegHeader::read(bytes);
    QCOMPARE(header.jpeg, jpeg);
    QCOMPARE(header.declared, declared);
    QCOMPARE(!header.refusal.isEmpty(), refused);
    if (refused)
        QCOMPARE(header.refusal,
            QStringLiteral("图片头部数据段过多，超过允许的 %1 段或 %2 MB")
                .arg(JpegHeader::kMostSegments)
                .arg(JpegHeader::kMostHeaderBytes >> 20));
}

void TestJpegHeader::readerIsPutBack()
{
    QByteArray bytes = encoded(QSize(20, 10));
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(0));
    QCOMPARE(JpegHeader::read(&buffer).declared, QSize(20, 10));
    QCOMPARE(buffer.pos(), qint64(0));
    QCOMPARE(QImage::fromData(bytes).size(), QSize(20, 10));
}

void TestJpegHeader::readersOfPicturesThatAreNotJpeg()
{
    QImage picture(12, 7, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG"));
    QCOMPARE(JpegHeader::read(png).jpeg, false);

    // The picture limit reads a JPEG's size by the walk and any other picture's by its reader.
    for (const QByteArray &bytes : { png, encoded(QSize(12, 7)) }) {
        QBuffer device;
        device.setData(bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QImageReader reader(&device);
        QString refused;
        QCOMPARE(PictureLimit::declaredSize(reader, &refused), QSize(12, 7));
        QVERIFY(refused.isEmpty());
        QCOMPARE(PictureLimit::read(reader, QStringLiteral("test")).size(), QSize(12, 7));
    }
}

void TestJpegHeader::shortSegmentsReadAsTheDecoderReadsThem_data()
{
    QTest::addColumn<QByteArray>("segment");
    QTest::addColumn<bool>("read");
    QTest::newRow("APP0 declaring length 0") << QByteArray("\xFF\xE0\x00\x00", 4) << true;
    QTest::newRow("APP0 declaring length 1") << QByteArray("\xFF\xE0\x00\x01", 4) << true;
    QTest::newRow("APP1 declaring length 1") << QByteArray("\xFF\xE1\x00\x01", 4) << true;
    QTest::newRow("a comment declaring length 0") << QByteArray("\xFF\xFE\x00\x00", 4) << true;
    // A table that short makes the decoder give up.
    QTest::newRow("a table declaring length 0") << QByteArray("\xFF\xDB\x00\x00", 4) << false;
}

void TestJpegHeader::shortSegmentsReadAsTheDecoderReadsThem()
{
    QFETCH(QByteArray, segment);
    QFETCH(bool, read);
    const QByteArray bytes = encoded(QSize(24, 16)).insert(2, segment);
    const QSize expected = read ? QSize(24, 16) : QSize();
    // The decoder behind Qt's reader is the judge.
    const QImage decoded = QImage::fromData(bytes);
    QCOMPARE(decoded.isNull(), !read);
    if (read)
        QCOMPARE(decoded.size(), expected);
    QCOMPARE(JpegHeader::read(bytes).declared, expected);

    QBuffer device;
    device.setData(bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device);
    QString refused;
    QCOMPARE(PictureLimit::declaredSize(reader, &refused), expected);
    QVERIFY(refused.isEmpty());
    QString problem;
    QCOMPARE(PictureLimit::read(reader, QStringLiteral("test"), &problem).isNull(), !read);
}

void TestJpegHeader::decoderCost_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("coefficientBytes");
    QTest::addColumn<int>("scans");

    const QByteArray progressive = encoded(QSize(24, 16), true);
    const QByteArray grey = encoded(QSize(24, 16), true, true);
    QTest::newRow("baseline: turned into pixels as read") << encoded(QSize(640, 427)) << qint64(0) << 1;
    // Luma 4 x 2 blocks, rounded up to its 2 x 2 sampling, and 2 x 1 for each chroma component.
    QTest::newRow("progressive colour") << progressive << qint64(12 * 128) << 10;
    QTest::newRow("progressive grey") << grey << qint64(6 * 128) << 6;
    QTest::newRow("544 bytes declaring 17000 x 17000")
        << declaring(progressive, QSize(17000, 17000)) << qint64(867816192) << 10;
    QTest::newRow("declaring 32768 x 9000")
        << declaring(progressive, QSize(32768, 9000)) << qint64(885522432) << 10;
    QTest::newRow("grey declaring 17000 x 17000")
        << declaring(grey, QSize(17000, 17000)) << qint64(2125) * 2125 * 128 << 6;
    QTest::newRow("thousands of scans")
        << withRepeatedLastScan(progressive, 3000) << qint64(12 * 128) << JpegHeader::kMostScans + 1;
    QTest::newRow("scans up to the bound") << withRepeatedLastScan(progressive, JpegHeader::kMostScans - 10)
                                           << qint64(12 * 128) << JpegHeader::kMostScans;
}

void TestJpegHeader::decoderCost()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, coefficientBytes);
    QFETCH(int, scans);
    const JpegHeader::Result counted = JpegHeader::read(bytes, JpegHeader::CountScans);
    QCOMPARE(counted.coefficientBytes, coefficientBytes);
    QCOMPARE(counted.scans, scans);
    QVERIFY(counted.refusal.isEmpty());
    // Without counting, the walk ends at the first scan.
    const JpegHeader::Result first = JpegHeader::read(bytes);
    QCOMPARE(first.coefficientBytes, coefficientBytes);
    QCOMPARE(first.scans, 1);
}

void TestJpegHeader::costlyPicturesRefusedBeforeQtsReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("use");
    QTest::addColumn<QString>("refusal");

    const QByteArray progressive = encoded(QSize(24, 16), true);
    const auto picture = int(PictureLimit::Use::Picture);
    const auto icon = int(PictureLimit::Use::Icon);
    const auto tooMuch = [](const QByteArray &bytes, PictureLimit::Use use) {
        return PictureLimit::memoryRefusal(
            JpegHeader::read(bytes).coefficientBytes, PictureLimit::mostDecoderBytes(use, bytes.size()));
    };
    const QByteArray huge = declaring(progressive, QSize(17000, 17000));
    QTest::newRow("17000 x 17000 in 544 bytes")
        << huge << picture << tooMuch(huge, PictureLimit::Use::Picture);
    QTest::newRow("the same for a list icon") << huge << icon << tooMuch(huge, PictureLimit::Use::Icon);
    const QByteArray wide = declaring(progressive, QSize(32768, 9000));
    QTest::newRow("32768 x 9000") << wide << picture << tooMuch(wide, PictureLimit::Use::Picture);
    const QByteArray photoSized = declaring(progressive, QSize(3000, 2000));
    QTest::newRow("3000 x 2000: more than a list icon needs")
        << photoSized << icon << tooMuch(photoSized, PictureLimit::Use::Icon);
    QTest::newRow("3000 x 2000 as a picture") << photoSized << picture << QString();
    QTest::newRow("thousands of scans")
        << withRepeatedLastScan(progressive, 3000) << picture << PictureLimit::scansRefusal();
    QTest::newRow("a plain progressive picture") << progressive << icon << QString();
    // Each scan of a baseline picture is turned into pixels as it is read: the pixels are the cost.
    QTest::newRow("baseline declaring 17000 x 17000")
        << declaring(encoded(QSize(24, 16)), QSize(17000, 17000)) << icon << QString();
}

void TestJpegHeader::costlyPicturesRefusedBeforeQtsReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, use);
    QFETCH(QString, refusal);
    QBuffer device;
    device.setData(bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device);
    QString refused;
    QCOMPARE(PictureLimit::declaredSize(reader, &refused, PictureLimit::Use(use)).isValid(), true);
    QCOMPARE(refused, refusal);
    if (!refusal.isEmpty()) {
        QString problem;
        QVERIFY(
            PictureLimit::read(reader, QStringLiteral("test"), &problem, PictureLimit::Use(use)).isNull());
        QCOMPARE(problem, refusal);
    }
}

void TestJpegHeader::exifBlockFromTheWalk()
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*\0\0\0\x08\0\0", 10);
    QByteArray block("\xFF\xE1\x00\x00", 4);
    block[3] = char(exif.size() + 2);
    // An XMP block in APP1 first, a stray byte and 70 empty comments before the EXIF block.
    QByteArray xmp("\xFF\xE1\x00\x08http:/", 10);
    const QByteArray bytes
        = withSegments(encoded(QSize(24, 16)), 70, 0xFE, 0).insert(2, xmp + '\x12' + block + exif);
    QCOMPARE(JpegHeader::read(bytes).exif, QByteArray());
    const JpegHeader::Result header = JpegHeader::read(bytes, JpegHeader::KeepExif);
    QCOMPARE(header.exif, exif);
    QCOMPARE(header.declared, QSize(24, 16));
}

QTEST_GUILESS_MAIN(TestJpegHeader)
#include "tst_jpegheader.moc"
