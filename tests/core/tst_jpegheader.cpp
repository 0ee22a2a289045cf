/*
 * Tests JpegHeader, which walks a JPEG's segments for its declared size, an optional EXIF block,
 * the count and byte span of its scans and the coefficient memory a progressive decode needs, and
 * PictureLimit, which reads sizes and refuses costly pictures before Qt's image reader decodes
 * them. Helpers in the anonymous namespace write small JPEGs with Qt's writer and then edit their
 * bytes: adding segments after the start marker, rewriting the frame header's size, repeating the
 * last scan or inserting segments before it. Expected values come from worked block counts, from
 * the helpers' own walks, or from Qt's decoder as the judge.
 */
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
// Writes a filled picture as JPEG into memory; progressive asks Qt's writer for a progressive file
// and grey gives a single-component one.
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
    // Each segment is the 0xFF marker pair, a big-endian length counting its own two bytes plus
    // the payload, then the payload filled with 'x'; a payload of 65533 gives the largest length,
    // 65535, and a 65537-byte segment.
    QByteArray segment(4 + payload, 'x');
    segment[0] = char(0xFF);
    segment[1] = char(marker);
    segment[2] = char((payload + 2) >> 8);
    segment[3] = char((payload + 2) & 0xFF);
    QByteArray segments;
    segments.reserve(segment.size() * count);
    for (int i = 0; i < count; ++i)
        segments += segment;
    // The segments go between the two-byte start marker and the rest, ahead of every segment the
    // encoder wrote.
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// Searches byte by byte, not by segment, for the first 0xFF followed by 0xC0 (baseline frame) or
// 0xC2 (progressive frame) after the start marker; returns its offset, or -1.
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
    // Each step jumps over one marker, its length field and its payload, counting segments until
    // it lands on the frame header's offset.
    for (int at = 2; at + 3 < jpeg.size() && at != frameOffset(jpeg); ++count)
        at += 2 + ((uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3)));
    return count;
}

// A small file declaring a large picture in its frame header.
QByteArray declaring(const QByteArray &jpeg, const QSize &size)
{
    QByteArray out = jpeg;
    const int frame = frameOffset(jpeg);
    // A frame header has its marker, two length bytes and one precision byte first, so offsets 5-6
    // hold the height and 7-8 the width, each big-endian; the scan data is left as it was.
    out[frame + 5] = char(size.height() >> 8);
    out[frame + 6] = char(size.height() & 0xFF);
    out[frame + 7] = char(size.width() >> 8);
    out[frame + 8] = char(size.width() & 0xFF);
    return out;
}

// The last scan of a progressive file once more, `times` over: each goes over the whole picture.
QByteArray withRepeatedLastScan(const QByteArray &jpeg, int times)
{
    // The copied scan runs from the last start-of-scan marker up to, but not including, the
    // two-byte end marker.
    const int scan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray last = jpeg.mid(scan, jpeg.size() - 2 - scan);
    QByteArray out = jpeg.left(jpeg.size() - 2);
    for (int i = 0; i < times; ++i)
        out += last;
    // The end marker goes back after the copies, so times = 4 leaves the last scan in the file
    // five times.
    return out + jpeg.right(2);
}
// `segments` before the last scan: the metadata an encoder may write between scans.
QByteArray beforeLastScan(const QByteArray &jpeg, const QByteArray &segments)
{
    QByteArray out = jpeg;
    // Inserting at the last scan marker puts the segments between the second-to-last scan and the
    // last one.
    return out.insert(jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2)), segments);
}

// The bytes of a well-formed file's scans, each from its marker to the next marker after its
// coded data (neither a stuffed zero nor a restart marker).
qint64 scanSpans(const QByteArray &jpeg)
{
    qint64 total = 0;
    int at = 2;
    // Starts after the start marker; segments other than scans are jumped by their length, and the
    // end-of-image marker stops the walk.
    while (at + 3 < jpeg.size()) {
        const uchar marker = uchar(jpeg.at(at + 1));
        if (marker == 0xD9)
            break;
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        if (marker != 0xDA) {
            at += 2 + length;
            continue;
        }
        // Coded data starts after the scan header and runs to the next 0xFF whose following byte
        // is neither 0x00 (a stuffed zero) nor 0xD0-0xD7 (a restart marker).
        int end = at + 2 + length;
        while (end + 1 < jpeg.size()
            && !(uchar(jpeg.at(end)) == 0xFF && jpeg.at(end + 1) != 0
                && (uchar(jpeg.at(end + 1)) < 0xD0 || uchar(jpeg.at(end + 1)) > 0xD7)))
            ++end;
        // Without such a marker before the last byte the span runs to the end of the file; the
        // next walk step starts at the marker found.
        total += (end + 1 < jpeg.size() ? end : jpeg.size()) - at;
        at = end;
    }
    return total;
}

// A buffer that counts the bytes read from it, as a file counts what is fetched from the disk.
class CountingBuffer : public QBuffer
{
public:
    // Bytes actually returned by reads; a failed or empty read adds nothing.
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 read = QBuffer::readData(data, most);
        if (read > 0)
            bytesRead += read;
        return read;
    }
};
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
    void largeSegmentsArePassedOver_data();
    void largeSegmentsArePassedOver();
    void scanBytesAreTheScans_data();
    void scanBytesAreTheScans();
};

void TestJpegHeader::declaredSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("jpeg");
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<QString>("refusal");

    // Both refusal texts are built from JpegHeader's own bounds, the byte bounds shown in
    // megabytes by shifting right 20 bits.
    const QString tooLong = QStringLiteral("图片头部数据段过多，超过允许的 %1 段或 %2 MB")
                                .arg(JpegHeader::kMostSegments)
                                .arg(JpegHeader::kMostHeaderBytes >> 20);
    const QString tooMuchKept = QStringLiteral("图片元数据过多，超过允许的 %1 MB，或注释超过 %2 MB")
                                    .arg(JpegHeader::kMostKeptBytes >> 20)
                                    .arg(JpegHeader::kMostCommentBytes >> 20);
    const QByteArray photo = encoded(QSize(640, 427));
    const QSize size(640, 427);
    // The frame header is not one of them, nor are the tables after it.
    const int own = segmentsBeforeFrame(photo);
    QTest::newRow("baseline") << photo << true << size << QString();
    QTest::newRow("progressive") << encoded(QSize(33, 17), true) << true << QSize(33, 17) << QString();
    // Forty APP2 segments of 4000 bytes each are read through without a refusal.
    QTest::newRow("a camera's worth of segments")
        << withSegments(photo, 40, 0xE2, 4000) << true << size << QString();
    QTest::newRow("segments up to the bound")
        << withSegments(photo, JpegHeader::kMostSegments - 8, 0xFE, 2) << true << size << QString();
    QTest::newRow("as many segments before the frame as allowed")
        << withSegments(photo, JpegHeader::kMostSegments - own, 0xFE, 0) << true << size << QString();
    QTest::newRow("one segment more")
        << withSegments(photo, JpegHeader::kMostSegments - own + 1, 0xFE, 0) << true << QSize() << tooLong;
    QTest::newRow("100,000 comments") << withSegments(photo, 100000, 0xFE, 0) << true << QSize() << tooLong;
    // Passed over by seeking: a retouched photo's editing history runs past 16 MB.
    QTest::newRow("megabytes of metadata")
        << withSegments(photo, 300, 0xE1, 65533) << true << size << QString();
    // Passed over by every reader, Qt's too.
    QTest::newRow("as many large segments as allowed")
        << withSegments(photo, JpegHeader::kMostSegments - own, 0xED, 65533) << true << size << QString();
    // Qt's reader keeps APP1 and APP2 segments and comments whole.
    const int keptSegments = int(JpegHeader::kMostKeptBytes / 65533);
    // keptSegments full-length segments fit inside kMostKeptBytes; one more passes it and
    // tooMuchKept is the refusal.
    QTest::newRow("as much metadata as Qt's reader is let keep")
        << withSegments(photo, keptSegments, 0xE1, 65533) << true << size << QString();
    QTest::newRow("a segment of metadata more")
        << withSegments(photo, keptSegments + 1, 0xE1, 65533) << true << QSize() << tooMuchKept;
    // 300 APP1 plus keptSegments + 1 - 300 APP2 segments make keptSegments + 1 in all, so APP1 and
    // APP2 bytes count toward one total.
    QTest::newRow("a colour profile beside the metadata")
        << withSegments(withSegments(photo, 300, 0xE1, 65533), keptSegments + 1 - 300, 0xE2, 65533) << true
        << QSize() << tooMuchKept;
    // Comments have their own bound: commentSegments full-length comments fit within
    // kMostCommentBytes, and one more is refused with the same text.
    const int commentSegments = int(JpegHeader::kMostCommentBytes / 65533);
    QTest::newRow("comments up to the bound")
        << withSegments(photo, commentSegments, 0xFE, 65533) << true << size << QString();
    QTest::newRow("a long comment more")
        << withSegments(photo, commentSegments + 1, 0xFE, 65533) << true << QSize() << tooMuchKept;
    // Bytes the walk reads stay bounded: those are searched for the next marker.
    QByteArray strayMegabytes = photo;
    // kMostHeaderBytes of a byte that is no marker, just before the frame header, must all be
    // searched through and so pass the header byte bound.
    strayMegabytes.insert(frameOffset(photo), QByteArray(int(JpegHeader::kMostHeaderBytes), '\x12'));
    QTest::newRow("megabytes of stray bytes") << strayMegabytes << true << QSize() << tooLong;
    QByteArray padded = photo;
    // 0xFF bytes may pad the gap before a marker, so three of them ahead of the frame header leave
    // the size readable.
    padded.insert(frameOffset(photo), "\xFF\xFF\xFF");
    QTest::newRow("fill bytes before a marker") << padded << true << size << QString();
    // The decoder skips what lies between segments, with a warning, and reads the picture.
    QByteArray stray = photo;
    // 0xFF 0x00 is not a marker, so all four bytes are stray ones to skip.
    stray.insert(frameOffset(photo), QByteArray("\x12\x34\xFF\x00", 4));
    QTest::newRow("stray bytes between segments") << stray << true << size << QString();
    // Ends right after the frame header's length field: still JPEG, but with no size and no
    // refusal.
    QTest::newRow("cut before the frame")
        << photo.left(frameOffset(photo) + 4) << true << QSize() << QString();
    // Three bytes, the start marker and one more, are still recognised as JPEG.
    QTest::newRow("only the start marker") << photo.left(3) << true << QSize() << QString();
    QByteArray noHeight = photo;
    // A zero height in the frame header is left by JPEG to a later marker; with none here, no size
    // is declared.
    noHeight[frameOffset(photo) + 5] = 0;
    noHeight[frameOffset(photo) + 6] = 0;
    QTest::newRow("height left to later") << noHeight << true << QSize() << QString();
    QByteArray zeroLength = photo;
    // A comment whose length field says 0, less than the two bytes the field itself takes.
    zeroLength.insert(2, QByteArray("\xFF\xFE\x00\x00", 4));
    // The decoder reads on right after such a length field, as if the segment were empty.
    QTest::newRow("a segment shorter than its length field") << zeroLength << true << size << QString();
    QTest::newRow("empty") << QByteArray() << false << QSize() << QString();
    QTest::newRow("text") << QByteArray("not a picture") << false << QSize() << QString();
}

void TestJpegHeader::declaredSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, jpeg);
    QFETCH(QSize, declared);
    QFETCH(QString, refusal);
    // All three fields are compared, so every refused row must also report no size.
    const JpegHeader::Result header = JpegHeader::read(bytes);
    QCOMPARE(header.jpeg, jpeg);
    QCOMPARE(header.refusal, refusal);
    QCOMPARE(header.declared, declared);
}

void TestJpegHeader::readerIsPutBack()
{
    QByteArray bytes = encoded(QSize(20, 10));
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(0));
    // read on a device must leave it where it found it, here at 0, so later readers of the same
    // device start from the beginning.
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
    // A PNG is not JPEG to the walk.
    QCOMPARE(JpegHeader::read(png).jpeg, false);

    // The picture limit reads a JPEG's size by the walk and any other picture's by its reader.
    for (const QByteArray &bytes : { png, encoded(QSize(12, 7)) }) {
        QBuffer device;
        device.setData(bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QImageReader reader(&device);
        QString refused;
        // declaredSize gives 12 x 7 for both formats with no refusal, and read decodes both.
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
    // The segment goes right after the start marker, ahead of everything the encoder wrote.
    const QByteArray bytes = encoded(QSize(24, 16)).insert(2, segment);
    const QSize expected = read ? QSize(24, 16) : QSize();
    // The decoder behind Qt's reader is the judge.
    const QImage decoded = QImage::fromData(bytes);
    QCOMPARE(decoded.isNull(), !read);
    if (read)
        QCOMPARE(decoded.size(), expected);
    // The walk and both PictureLimit calls must agree with Qt's decoder: a size where it decoded,
    // none where it failed, and no refusal either way.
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

    // Each 8 x 8 block keeps 64 two-byte coefficients, 128 bytes; the grey 24 x 16 file has 3 x 2
    // = 6 blocks.
    const QByteArray progressive = encoded(QSize(24, 16), true);
    const QByteArray grey = encoded(QSize(24, 16), true, true);
    // A baseline file costs no coefficient memory and counts as one scan.
    QTest::newRow("baseline: turned into pixels as read") << encoded(QSize(640, 427)) << qint64(0) << 1;
    // Luma 4 x 2 blocks, rounded up to its 2 x 2 sampling, and 2 x 1 for each chroma component.
    QTest::newRow("progressive colour") << progressive << qint64(12 * 128) << 10;
    QTest::newRow("progressive grey") << grey << qint64(6 * 128) << 6;
    // 17000 / 16 rounds up to 1063 sampling units a side, so luma has 2126 x 2126 blocks and each
    // chroma 1063 x 1063: 6,779,814 blocks, times 128 is 867,816,192.
    QTest::newRow("544 bytes declaring 17000 x 17000")
        << declaring(progressive, QSize(17000, 17000)) << qint64(867816192) << 10;
    // 32768 / 16 is 2048 units and 9000 / 16 rounds up to 563, so 4096 x 1126 luma blocks plus two
    // of 2048 x 563: 6,918,144 blocks, 885,522,432 bytes.
    QTest::newRow("declaring 32768 x 9000")
        << declaring(progressive, QSize(32768, 9000)) << qint64(885522432) << 10;
    // Grey has no sampling to round to: 17000 / 8 rounds up to 2125 blocks a side.
    QTest::newRow("grey declaring 17000 x 17000")
        << declaring(grey, QSize(17000, 17000)) << qint64(2125) * 2125 * 128 << 6;
    // 3000 copies plus the file's own 10 scans, yet the count stops at kMostScans + 1, one past
    // the bound.
    QTest::newRow("thousands of scans")
        << withRepeatedLastScan(progressive, 3000) << qint64(12 * 128) << JpegHeader::kMostScans + 1;
    // The 10 own scans plus kMostScans - 10 copies make exactly kMostScans, all counted.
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
    // The memory estimate comes from the frame header, so it matches even when the walk stops at
    // the first scan.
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
    // The expected refusal comes from the same two PictureLimit functions fed by a counted walk,
    // so rows test when a refusal happens and that both calls pass it on, not its wording.
    const auto tooMuch = [](const QByteArray &bytes, PictureLimit::Use use) {
        const JpegHeader::Result header = JpegHeader::read(bytes, JpegHeader::CountScans);
        return PictureLimit::memoryRefusal(
            header.coefficientBytes, PictureLimit::mostDecoderBytes(use, header.scanBytes));
    };
    const QByteArray huge = declaring(progressive, QSize(17000, 17000));
    QTest::newRow("17000 x 17000 in 544 bytes")
        << huge << picture << tooMuch(huge, PictureLimit::Use::Picture);
    QTest::newRow("the same for a list icon") << huge << icon << tooMuch(huge, PictureLimit::Use::Icon);
    const QByteArray wide = declaring(progressive, QSize(32768, 9000));
    QTest::newRow("32768 x 9000") << wide << picture << tooMuch(wide, PictureLimit::Use::Picture);
    const QByteArray photoSized = declaring(progressive, QSize(3000, 2000));
    // The same file is refused as a list icon yet accepted as a picture, so the bound depends on
    // the use.
    QTest::newRow("3000 x 2000: more than a list icon needs")
        << photoSized << icon << tooMuch(photoSized, PictureLimit::Use::Icon);
    QTest::newRow("3000 x 2000 as a picture") << photoSized << picture << QString();
    // Nothing but the scans can hold coefficients: padding and metadata buy no memory.
    const QByteArray most = declaring(progressive, QSize(17320, 17320));
    // The expected text is computed from the unpadded file, so trailing zeros and inserted
    // metadata must leave scanBytes, and with it the bound, unchanged.
    QTest::newRow("17320 x 17320 with 300 KB of zeros after its end")
        << most + QByteArray(300 * 1024, '\0') << picture << tooMuch(most, PictureLimit::Use::Picture);
    // Sixteen full-length APP1 segments, built on a bare start marker and cut after it by mid(2),
    // go in before the last scan.
    QTest::newRow("17320 x 17320 with a megabyte of metadata between its scans")
        << beforeLastScan(most, withSegments(QByteArray("\xFF\xD8", 2), 16, 0xE1, 65533).mid(2)) << picture
        << tooMuch(most, PictureLimit::Use::Picture);
    // Too many scans get scansRefusal instead of a memory refusal.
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
    // The declared size is still reported when the picture is refused; the refusal comes out
    // through the second argument.
    QCOMPARE(PictureLimit::declaredSize(reader, &refused, PictureLimit::Use(use)).isValid(), true);
    QCOMPARE(refused, refusal);
    // A refused picture must not be decoded: read returns a null image and gives the same text as
    // its problem.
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
    // The length counts its own two bytes: 16 bytes of payload plus 2 gives 18.
    block[3] = char(exif.size() + 2);
    // An XMP block in APP1 first, a stray byte and 70 empty comments before the EXIF block.
    QByteArray xmp("\xFF\xE1\x00\x08http:/", 10);
    // The first APP1's length 8 covers its two length bytes and six payload bytes not starting
    // like exif; inserting at offset 2 puts it, the stray byte and the EXIF block ahead of the 70
    // comments.
    const QByteArray bytes
        = withSegments(encoded(QSize(24, 16)), 70, 0xFE, 0).insert(2, xmp + '\x12' + block + exif);
    // Without KeepExif the block is left out of the result.
    QCOMPARE(JpegHeader::read(bytes).exif, QByteArray());
    const JpegHeader::Result header = JpegHeader::read(bytes, JpegHeader::KeepExif);
    QCOMPARE(header.exif, exif);
    QCOMPARE(header.declared, QSize(24, 16));
}

void TestJpegHeader::largeSegmentsArePassedOver_data()
{
    QTest::addColumn<int>("reading");
    QTest::newRow("the size") << int(JpegHeader::SizeOnly);
    QTest::newRow("the EXIF block") << int(JpegHeader::KeepExif);
    QTest::newRow("the scans") << int(JpegHeader::CountScans);
}

// 17 MB of XMP before the EXIF block, as an editor writes a long history: the walk reads a little
// of each segment, never the segments themselves.
void TestJpegHeader::largeSegmentsArePassedOver()
{
    QFETCH(int, reading);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*\0\0\0\x08\0\0", 10);
    QByteArray block("\xFF\xE1\x00\x00", 4);
    block[3] = char(exif.size() + 2);
    const QByteArray picture = encoded(QSize(24, 16), true);
    // 275 full-length segments take 275 x 65537 bytes after the start marker, so this offset
    // places the EXIF block right after them.
    const QByteArray bytes = withSegments(picture, 275, 0xE1, 65533).insert(2 + 275 * 65537, block + exif);
    QVERIFY(bytes.size() > 17 << 20);

    CountingBuffer device;
    device.setData(bytes);
    // Unbuffered keeps QIODevice from reading ahead, so bytesRead counts only what the walk asked
    // for.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const JpegHeader::Result header = JpegHeader::read(&device, reading);
    QVERIFY(header.refusal.isEmpty());
    QCOMPARE(header.declared, QSize(24, 16));
    QCOMPARE(header.exif, reading & JpegHeader::KeepExif ? exif : QByteArray());
    // Only CountScans walks past the first scan; the progressive file has 10.
    QCOMPARE(header.scans, reading & JpegHeader::CountScans ? 10 : 1);
    // Under a megabyte read out of more than 17 MB shows the segments were passed over by seeking,
    // not read.
    QVERIFY2(device.bytesRead < 1 << 20, qPrintable(QString::number(device.bytesRead)));
}

void TestJpegHeader::scanBytesAreTheScans_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("scanBytes");

    const QByteArray progressive = encoded(QSize(24, 16), true);
    // The expected spans come from the helper's own walk, checked to be non-empty and less than
    // the whole file.
    const qint64 scans = scanSpans(progressive);
    QVERIFY(scans > 0 && scans < progressive.size());
    QTest::newRow("progressive") << progressive << scans;
    QTest::newRow("progressive grey")
        << encoded(QSize(24, 16), true, true) << scanSpans(encoded(QSize(24, 16), true, true));
    // Bytes after the end marker are not scans and add nothing.
    QTest::newRow("300 KB of zeros after the end marker")
        << progressive + QByteArray(300 * 1024, '\0') << scans;
    // Metadata before or between the scans is jumped by its length and adds nothing either.
    QTest::newRow("metadata before the scans") << withSegments(progressive, 20, 0xE1, 65533) << scans;
    QTest::newRow("metadata between the scans")
        << beforeLastScan(progressive, withSegments(QByteArray("\xFF\xD8", 2), 20, 0xED, 65533).mid(2))
        << scans;
    const int last = progressive.lastIndexOf(QByteArray("\xFF\xDA", 2));
    // Each of the four copies adds the last scan's span from its marker to the end marker, size -
    // 2 - last bytes.
    QTest::newRow("the last scan five times over")
        << withRepeatedLastScan(progressive, 4) << scans + 4 * (progressive.size() - 2 - last);
    // Its data runs to the end of the file, where the decoder stops reading.
    QTest::newRow("cut in its last scan") << progressive.left(progressive.size() - 3) << scans - 1;
    // Turned into pixels as read: nothing is kept, and the walk stops at its scan.
    QTest::newRow("baseline") << encoded(QSize(640, 427)) << qint64(0);
}

void TestJpegHeader::scanBytesAreTheScans()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, scanBytes);
    QCOMPARE(JpegHeader::read(bytes, JpegHeader::CountScans).scanBytes, scanBytes);
}

QTEST_GUILESS_MAIN(TestJpegHeader)
#include "tst_jpegheader.moc"
