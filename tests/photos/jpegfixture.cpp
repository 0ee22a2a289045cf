#include "jpegfixture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

namespace
{

void append16(QByteArray &out, quint16 value, bool bigEndian)
{
    if (bigEndian) {
        out.append(char(value >> 8));
        out.append(char(value & 0xFF));
    } else {
        out.append(char(value & 0xFF));
        out.append(char(value >> 8));
    }
}

void append32(QByteArray &out, quint32 value, bool bigEndian)
{
    if (bigEndian) {
        append16(out, quint16(value >> 16), true);
        append16(out, quint16(value & 0xFFFF), true);
    } else {
        append16(out, quint16(value & 0xFFFF), false);
        append16(out, quint16(value >> 16), false);
    }
}

QByteArray segment(quint8 marker, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(0xFF));
    out.append(char(marker));
    append16(out, quint16(payload.size() + 2), true);
    return out + payload;
}

QByteArray insertAfterStart(const QByteArray &jpeg, const QByteArray &bytes)
{
    return jpeg.left(2) + bytes + jpeg.mid(2);
}

} // namespace

QImage JpegFixture::quadrants(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, halfWidth, halfHeight, QColor(255, 0, 0));
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, QColor(0, 255, 0));
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, QColor(0, 0, 255));
    painter.fillRect(
        halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight, QColor(255, 255, 0));
    painter.end();
    return image;
}

QByteArray JpegFixture::encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QByteArray JpegFixture::withOrientation(const QByteArray &jpeg, int orientation, ByteOrder order)
{
    const bool big = order == ByteOrder::Motorola;
    QByteArray tiff = big ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    append32(tiff, 8, big);
    // Two entries, the orientation second, as cameras write a few entries before it.
    append16(tiff, 2, big);
    append16(tiff, 0x0100, big); // image width, a long
    append16(tiff, 4, big);
    append32(tiff, 1, big);
    append32(tiff, 6000, big);
    append16(tiff, 0x0112, big); // orientation, a short
    append16(tiff, 3, big);
    append32(tiff, 1, big);
    append16(tiff, quint16(orientation), big);
    append16(tiff, 0, big);
    append32(tiff, 0, big);
    return insertAfterStart(jpeg, segment(0xE1, QByteArray("Exif\0\0", 6) + tiff));
}

QByteArray JpegFixture::withComment(const QByteArray &jpeg, const QByteArray &comment)
{
    return insertAfterStart(jpeg, segment(0xFE, comment));
}

bool JpegFixture::write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
