/*
 * Finds the orientation entry in the TIFF structure of a JPEG's EXIF block. read() takes the block
 * that JpegHeader::read returns and hands it to fromExifBlock, which checks the header, picks the
 * byte order, follows the first directory's offset and scans its entries. Every read stays inside
 * the block: the first eight bytes by the size check, the rest through has().
 */
#include "photos/exiforientation.h"

#include "core/jpegheader.h"

#include <QByteArray>
#include <QIODevice>

namespace
{

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kTypeShort = 3;

class TiffReader
{
public:
    TiffReader(const QByteArray &tiff, bool bigEndian)
        : m_tiff(tiff)
        , m_bigEndian(bigEndian)
    {
    }

    bool has(qint64 offset, qint64 length) const
    {
        // u16 and u32 do not check bounds themselves; callers test has first.
        return offset >= 0 && length >= 0 && offset + length <= m_tiff.size();
    }
    quint16 u16(qint64 offset) const
    {
        const auto a = static_cast<quint8>(m_tiff.at(offset));
        const auto b = static_cast<quint8>(m_tiff.at(offset + 1));
        return m_bigEndian ? quint16(a << 8 | b) : quint16(b << 8 | a);
    }
    quint32 u32(qint64 offset) const
    {
        const quint32 first = u16(offset);
        const quint32 second = u16(offset + 2);
        // A 32-bit value is two 16-bit halves in the block's order: big-endian bytes 00 00 00 08
        // read 8.
        return m_bigEndian ? (first << 16 | second) : (second << 16 | first);
    }

private:
    // A reference: the reader must not outlive the array it was built on, here the local tiff.
    const QByteArray &m_tiff;
    bool m_bigEndian;
};

} // namespace

std::optional<int> ExifOrientation::fromExifBlock(const QByteArray &block)
{
    static const QByteArray header("Exif\0\0", 6);
    if (!block.startsWith(header))
        return std::nullopt;
    const QByteArray tiff = block.mid(header.size());
    if (tiff.size() < 8)
        return std::nullopt;
    bool bigEndian;
    if (tiff.startsWith("II"))
        bigEndian = false;
    else if (tiff.startsWith("MM"))
        bigEndian = true;
    else
        return std::nullopt;
    const TiffReader reader(tiff, bigEndian);
    // 42 is the fixed TIFF marker that follows the byte-order mark.
    if (reader.u16(2) != 42)
        return std::nullopt;

    const qint64 ifd = reader.u32(4);
    if (!reader.has(ifd, 2))
        return std::nullopt;
    const int entries = reader.u16(ifd);
    for (int i = 0; i < entries; ++i) {
        // A two-byte count precedes the entries, each twelve bytes: tag, type, count and a
        // four-byte value field.
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (!reader.has(entry, 12))
            return std::nullopt;
        if (reader.u16(entry) != kOrientationTag)
            continue;
        // Anything but one short is not an orientation any viewer reads.
        if (reader.u16(entry + 2) != kTypeShort || reader.u32(entry + 4) != 1)
            return std::nullopt;
        // A single short sits left-aligned in the value field, in the block's byte order.
        const int value = reader.u16(entry + 8);
        if (value < 1 || value > 8)
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<int> ExifOrientation::read(QIODevice *device)
{
    // The segment is the one the header walk finds, so the decoder and this reader agree on it.
    const JpegHeader::Result header = JpegHeader::read(device, JpegHeader::KeepExif);
    if (header.exif.isEmpty())
        return std::nullopt;
    return fromExifBlock(header.exif);
}
