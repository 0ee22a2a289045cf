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
QByteArray encoded(const QSize &size, bool progressive = false)
{
    QImage picture(size, QImage::Format_RGB32);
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
} // namespace

class TestJpegHeader : public QObject
{
    Q_OBJECT
private slots:
    void declaredSize_data();
    void declaredSize();
    void readerIsPutBack();
    void readersOfPicturesThatAreNotJpeg();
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
    QTest::newRow("a segment shorter than its length field") << zeroLength << true << QSize() << false;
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

QTEST_GUILESS_MAIN(TestJpegHeader)
#include "tst_jpegheader.moc"
