#include "photos/exiforientation.h"

#include <QByteArray>
#include <QIODevice>

namespace
{

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kTypeShort = 3;
// Markers before the picture data are few; a file with more is not worth walking further.
constexpr int kMaxSegments = 64;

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
        return m_bigEndian ? (first << 16 | second) : (second << 16 | first);
    }

private:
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
    if (reader.u16(2) != 42)
        return std::nullopt;

    const qint64 ifd = reader.u32(4);
    if (!reader.has(ifd, 2))
        return std::nullopt;
    const int entries = reader.u16(ifd);
    for (int i = 0; i < entries; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (!reader.has(entry, 12))
            return std::nullopt;
        if (reader.u16(entry) != kOrientationTag)
            continue;
        if (reader.u16(entry + 2) != kTypeShort || reader.u32(entry + 4) < 1)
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
    const QByteArray soi = device->read(2);
    if (soi != QByteArray("\xFF\xD8", 2))
        return std::nullopt;

    for (int segment = 0; segment < kMaxSegments; ++segment) {
        char byte = 0;
        if (!device->getChar(&byte) || quint8(byte) != 0xFF)
            return std::nullopt;
        // Any number of 0xFF fill bytes may precede a marker.
        do {
            if (!device->getChar(&byte))
                return std::nullopt;
        } while (quint8(byte) == 0xFF);
        const quint8 marker = quint8(byte);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // Start of scan or end of image: the header segments are over.
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;

        const QByteArray lengthBytes = device->read(2);
        if (lengthBytes.size() != 2)
            return std::nullopt;
        const int length = (quint8(lengthBytes.at(0)) << 8 | quint8(lengthBytes.at(1))) - 2;
        if (length < 0)
            return std::nullopt;
        if (marker == 0xE1) {
            const QByteArray block = device->read(length);
            if (block.size() != length)
                return std::nullopt;
            // APP1 also carries XMP; only the EXIF block holds the tag.
            if (block.startsWith(QByteArray("Exif\0\0", 6)))
                return fromExifBlock(block);
            continue;
        }
        if (!device->seek(device->pos() + length))
            return std::nullopt;
    }
    return std::nullopt;
}
