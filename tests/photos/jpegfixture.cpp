/*
 * Builds JPEG test data in memory: Qt paints and encodes simple pictures, the with* helpers splice
 * segments in right behind the two start bytes or patch the size in the frame header, and
 * withScans drives libjpeg directly so a test picks the progressive scan script, which
 * progressiveScript produces. Every helper returns a new byte array and leaves its input
 * untouched.
 */
#include "jpegfixture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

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

// The big-endian length counts itself and the payload but not the two marker bytes, so an empty
// payload gives FF, marker, 00 02, and a payload holds at most 65533 bytes.
QByteArray segment(quint8 marker, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(0xFF));
    out.append(char(marker));
    append16(out, quint16(payload.size() + 2), true);
    return out + payload;
}

// The first two bytes are taken as the start-of-image marker; the new bytes go directly behind it,
// ahead of every segment the encoder wrote.
QByteArray insertAfterStart(const QByteArray &jpeg, const QByteArray &bytes)
{
    return jpeg.left(2) + bytes + jpeg.mid(2);
}

} // namespace

QImage JpegFixture::quadrants(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // Integer halves give the left and top quadrants the smaller share of an odd side: width 5
    // makes red 2 pixels wide and green 3.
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

QByteArray JpegFixture::withOrientation(
    const QByteArray &jpeg, int orientation, ByteOrder order, quint16 type, quint32 count)
{
    const bool big = order == ByteOrder::Motorola;
    // A minimal TIFF block: byte-order mark, offset 8 to its only directory, then entries of tag,
    // type, count and a four-byte value field.
    QByteArray tiff = big ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    append32(tiff, 8, big);
    // Two entries, the orientation second, as cameras write a few entries before it.
    append16(tiff, 2, big);
    append16(tiff, 0x0100, big); // image width, a long
    append16(tiff, 4, big);
    append32(tiff, 1, big);
    append32(tiff, 6000, big);
    append16(tiff, 0x0112, big); // orientation
    // Type and count come from the caller, so a test can give ones a camera does not write; the
    // value is written the same way regardless.
    append16(tiff, type, big);
    append32(tiff, count, big);
    // The value fills the first two bytes of the field, where a short sits in either byte order,
    // then two zero bytes pad it; the zero offset after the entries ends the directory chain.
    append16(tiff, quint16(orientation), big);
    append16(tiff, 0, big);
    append32(tiff, 0, big);
    return insertAfterStart(jpeg, segment(0xE1, QByteArray("Exif\0\0", 6) + tiff));
}

QByteArray JpegFixture::withComment(const QByteArray &jpeg, const QByteArray &comment)
{
    return insertAfterStart(jpeg, segment(0xFE, comment));
}

QByteArray JpegFixture::withEmptyComments(const QByteArray &jpeg, int count)
{
    const QByteArray comment = segment(0xFE, QByteArray());
    QByteArray comments;
    comments.reserve(comment.size() * count);
    for (int i = 0; i < count; ++i)
        comments += comment;
    return insertAfterStart(jpeg, comments);
}

QByteArray JpegFixture::withMetadata(const QByteArray &jpeg, qint64 bytes, quint8 marker)
{
    const int most = 0xFFFF - 2;
    QByteArray segments;
    segments.reserve(int(bytes + bytes / most * 4 + 4));
    // Each pass cuts at most 65533 bytes: 70000 bytes give segments of 65533 and 4467, and zero or
    // less inserts nothing.
    for (qint64 left = bytes; left > 0;) {
        // The header text counts toward the requested bytes; a segment shorter than its header
        // keeps only its first size bytes, and the rest is padding.
        const QByteArray head = segments.isEmpty() ? QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
                                                   : QByteArray("http://ns.adobe.com/xmp/extension/\0", 35);
        const int size = int(qMin<qint64>(left, most));
        QByteArray payload = head.left(size);
        payload += QByteArray(size - payload.size(), 'h');
        segments += segment(marker, payload);
        left -= size;
    }
    return insertAfterStart(jpeg, segments);
}

bool JpegFixture::write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray JpegFixture::withDeclaredSize(const QByteArray &jpeg, const QSize &size)
{
    QByteArray out = jpeg;
    // Walk the segments to the frame header (SOF0 to SOF2): marker, length, precision, height, width.
    for (int at = 2; at + 9 < out.size();) {
        // A byte that is not a marker ends the walk and the copy comes back unchanged, as it does
        // when no frame header turns up.
        if (uchar(out.at(at)) != 0xFF)
            break;
        const uchar marker = uchar(out.at(at + 1));
        const int length = (uchar(out.at(at + 2)) << 8) | uchar(out.at(at + 3));
        if (marker >= 0xC0 && marker <= 0xC2) {
            // Height precedes width; only the low 16 bits of each side are kept, so a side above
            // 65535 wraps.
            out[at + 5] = char(size.height() >> 8);
            out[at + 6] = char(size.height() & 0xFF);
            out[at + 7] = char(size.width() >> 8);
            out[at + 8] = char(size.width() & 0xFF);
            return out;
        }
        at += 2 + length;
    }
    return out;
}

QImage JpegFixture::detailed(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Red rises with x, green with y, and blue mixes both by XOR for pixel-level detail; at
        // width 256, x 255 gives red 254.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), ((x * 7) ^ (y * 13)) & 0xFF);
    }
    return image;
}

QByteArray JpegFixture::withScans(const QImage &image, const QVector<Scan> &script)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space and clears scan_info, so the colour space is set
    // before it and the script attached after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    std::vector<jpeg_scan_info> scans(size_t(script.size()));
    for (int i = 0; i < script.size(); ++i) {
        jpeg_scan_info &scan = scans[size_t(i)];
        scan.comps_in_scan = script[i].components.size();
        for (int c = 0; c < script[i].components.size(); ++c)
            scan.component_index[c] = script[i].components[c];
        scan.Ss = script[i].first;
        scan.Se = script[i].last;
        scan.Ah = script[i].high;
        scan.Al = script[i].low;
    }
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto *row = const_cast<JSAMPLE *>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the output with malloc, so it is copied into the array first and
    // then freed.
    const QByteArray bytes(reinterpret_cast<const char *>(out), int(outSize));
    std::free(out);
    return bytes;
}

QVector<JpegFixture::Scan> JpegFixture::progressiveScript(int count)
{
    QVector<Scan> script;
    script.append(Scan { { 0, 1, 2 }, 0, 0, 0, 0 });
    // After the interleaved DC scan come single-component scans of one coefficient each, stopping
    // at count: 4 gives DC plus coefficient 1 of each component, and 1 or less gives only the DC
    // scan.
    for (int coefficient = 1; coefficient <= 63 && script.size() < count; ++coefficient) {
        for (int component = 0; component < 3 && script.size() < count; ++component)
            script.append(Scan { { component }, coefficient, coefficient, 0, 0 });
    }
    return script;
}
