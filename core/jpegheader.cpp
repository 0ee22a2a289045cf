#include "core/jpegheader.h"

#include <QBuffer>
#include <QIODevice>

namespace
{

bool isFrameHeader(uchar marker)
{
    // SOF0 to SOF15, without DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length.
bool standsAlone(uchar marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

quint16 bigEndian(const QByteArray &bytes, int at)
{
    return quint16((uchar(bytes.at(at)) << 8) | uchar(bytes.at(at + 1)));
}

JpegHeader::Result refused(JpegHeader::Result result)
{
    result.refusal = QStringLiteral("图片头部数据段过多，超过允许的 %1 段或 %2 MB")
                         .arg(JpegHeader::kMostSegments)
                         .arg(JpegHeader::kMostHeaderBytes >> 20);
    return result;
}

JpegHeader::Result walk(QIODevice *device)
{
    JpegHeader::Result result;
    const QByteArray start = device->read(2);
    result.jpeg = start.size() == 2 && uchar(start.at(0)) == 0xFF && uchar(start.at(1)) == 0xD8
        && device->peek(1) == QByteArray(1, char(0xFF));
    if (!result.jpeg)
        return result;

    int segments = 0;
    qint64 headerBytes = 0;
    for (;;) {
        // As the decoder does: bytes between segments are skipped up to the next 0xFF, fill bytes
        // 0xFF are swallowed, and 0xFF 0x00 is skipped as well.
        char byte = 0;
        uchar marker = 0;
        while (marker == 0) {
            do {
                if (!device->getChar(&byte))
                    return result;
                if (++headerBytes > JpegHeader::kMostHeaderBytes)
                    return refused(result);
            } while (uchar(byte) != 0xFF);
            do {
                if (!device->getChar(&byte))
                    return result;
            } while (uchar(byte) == 0xFF);
            marker = uchar(byte);
        }
        // A second start, or the end or the scan before any frame header: the decoder gives up too.
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return result;
        if (++segments > JpegHeader::kMostSegments)
            return refused(result);
        if (standsAlone(marker))
            continue;
        const QByteArray lengthBytes = device->read(2);
        if (lengthBytes.size() != 2)
            return result;
        const int length = bigEndian(lengthBytes, 0);
        if (length < 2)
            return result;
        if (isFrameHeader(marker)) {
            // Precision, then height and width; a height of 0 is left to a later marker the
            // decoder does not read.
            const QByteArray frame = device->read(5);
            if (frame.size() == 5) {
                const QSize declared(bigEndian(frame, 3), bigEndian(frame, 1));
                if (!declared.isEmpty())
                    result.declared = declared;
            }
            return result;
        }
        headerBytes += length;
        if (headerBytes > JpegHeader::kMostHeaderBytes)
            return refused(result);
        if (!device->seek(device->pos() + length - 2))
            return result;
    }
}

} // namespace

JpegHeader::Result JpegHeader::read(QIODevice *device)
{
    if (!device || !device->isReadable())
        return Result();
    const qint64 start = device->pos();
    const Result result = walk(device);
    device->seek(start);
    return result;
}

JpegHeader::Result JpegHeader::read(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer);
}
