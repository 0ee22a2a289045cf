#include "core/jpegheader.h"

#include <QBuffer>
#include <QIODevice>

#include <cstring>
#include <limits>

namespace
{

constexpr uchar kStartOfImage = 0xD8;
constexpr uchar kEndOfImage = 0xD9;
constexpr uchar kStartOfScan = 0xDA;
constexpr uchar kApp1 = 0xE1;
constexpr uchar kApp2 = 0xE2;
constexpr uchar kComment = 0xFE;
constexpr qint64 kChunkBytes = 64 * 1024;
// After a segment passed over by seeking comes the next marker, mostly within a few bytes.
constexpr qint64 kChunkAfterSeekBytes = 1024;
// 64 coefficients of 16 bits.
constexpr qint64 kBlockBytes = 128;

bool isFrameHeader(uchar marker)
{
    // SOF0 to SOF15, without DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(uchar marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// Markers that stand alone, without a length.
bool standsAlone(uchar marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The decoder passes over these when their length field says less than the field itself, and
// reads on right after it; any other segment that short makes it give up.
bool readAsEmptyWhenShort(uchar marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
}

// Qt's reader keeps these whole in memory: comments, EXIF and XMP in APP1, a colour profile in APP2.
bool keptByQtsReader(uchar marker)
{
    return marker == kComment || marker == kApp1 || marker == kApp2;
}

quint16 bigEndian(const QByteArray &bytes, int at)
{
    return quint16((uchar(bytes.at(at)) << 8) | uchar(bytes.at(at + 1)));
}

// The device read in chunks: counting scans passes over whole stretches of picture data.
class Bytes
{
public:
    explicit Bytes(QIODevice *device)
        : m_device(device)
        , m_start(device->pos())
    {
    }

    qint64 pos() const { return m_start + m_at; }

    bool next(uchar *byte)
    {
        if (m_at == m_chunk.size() && !fill())
            return false;
        *byte = uchar(m_chunk.at(int(m_at++)));
        return true;
    }

    // Only right after next().
    void putBack() { --m_at; }

    QByteArray take(int count)
    {
        QByteArray out;
        while (out.size() < count && (m_at < m_chunk.size() || fill())) {
            const int part = int(qMin<qint64>(count - out.size(), m_chunk.size() - m_at));
            out.append(m_chunk.constData() + m_at, part);
            m_at += part;
        }
        return out;
    }

    bool skip(qint64 count)
    {
        if (count <= m_chunk.size() - m_at) {
            m_at += count;
            return true;
        }
        const qint64 to = pos() + count;
        if (!m_device->seek(to))
            return false;
        m_start = to;
        m_chunk.clear();
        m_at = 0;
        m_nextChunkBytes = kChunkAfterSeekBytes;
        return true;
    }

    // The next marker as the decoder finds it: whatever lies before a 0xFF is passed over, fill
    // bytes 0xFF are swallowed, and a stuffed zero (0xFF 0x00) is passed over too; inside a scan's
    // data so are the restart markers. -1 at the end of the data or once more than `most` bytes
    // were passed.
    int nextMarker(bool inScan, qint64 most)
    {
        const qint64 from = pos();
        for (;;) {
            if (!toNextFill(from + most))
                return -1;
            uchar byte = 0xFF;
            while (byte == 0xFF) {
                if (pos() - from > most || !next(&byte))
                    return -1;
            }
            if (byte == 0x00 || (inScan && byte >= 0xD0 && byte <= 0xD7))
                continue;
            return byte;
        }
    }

private:
    // Passes the next 0xFF, searching no further than `end`.
    bool toNextFill(qint64 end)
    {
        for (;;) {
            if (m_at == m_chunk.size() && !fill())
                return false;
            const char *at = m_chunk.constData() + m_at;
            const void *found = std::memchr(at, 0xFF, size_t(m_chunk.size() - m_at));
            if (found) {
                m_at += static_cast<const char *>(found) - at + 1;
                return pos() <= end;
            }
            m_at = m_chunk.size();
            if (pos() > end)
                return false;
        }
    }

    bool fill()
    {
        m_start += m_chunk.size();
        m_chunk = m_device->read(m_nextChunkBytes);
        m_nextChunkBytes = kChunkBytes;
        m_at = 0;
        return !m_chunk.isEmpty();
    }

    QIODevice *m_device;
    QByteArray m_chunk;
    qint64 m_start;
    qint64 m_at = 0;
    qint64 m_nextChunkBytes = kChunkBytes;
};

JpegHeader::Result refused(JpegHeader::Result result)
{
    result.refusal = QStringLiteral("图片头部数据段过多，超过允许的 %1 段或 %2 MB")
                         .arg(JpegHeader::kMostSegments)
                         .arg(JpegHeader::kMostHeaderBytes >> 20);
    return result;
}

JpegHeader::Result refusedMetadata(JpegHeader::Result result)
{
    result.refusal = QStringLiteral("图片元数据过多，超过允许的 %1 MB，或注释超过 %2 MB")
                         .arg(JpegHeader::kMostKeptBytes >> 20)
                         .arg(JpegHeader::kMostCommentBytes >> 20);
    return result;
}

// What the decoder keeps of a picture it reads in several scans, by the frame's sampling factors
// (one byte per component, horizontal factor high). Each component's blocks are rounded up to
// whole groups of its factors, as the decoder lays them out. 0 for factors the decoder refuses.
qint64 coefficientBytes(const QSize &size, const QByteArray &sampling)
{
    int mostHorizontal = 1;
    int mostVertical = 1;
    for (const char factors : sampling) {
        const int horizontal = uchar(factors) >> 4;
        const int vertical = uchar(factors) & 0x0F;
        if (horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4)
            return 0;
        mostHorizontal = qMax(mostHorizontal, horizontal);
        mostVertical = qMax(mostVertical, vertical);
    }
    const auto roundedUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
    qint64 blocks = 0;
    for (const char factors : sampling) {
        const int horizontal = uchar(factors) >> 4;
        const int vertical = uchar(factors) & 0x0F;
        const qint64 across
            = roundedUp(qint64(size.width()) * horizontal, 8 * mostHorizontal) / (8 * mostHorizontal);
        const qint64 down
            = roundedUp(qint64(size.height()) * vertical, 8 * mostVertical) / (8 * mostVertical);
        blocks += roundedUp(across, horizontal) * roundedUp(down, vertical);
    }
    return blocks * kBlockBytes;
}

JpegHeader::Result walk(QIODevice *device, int reading)
{
    JpegHeader::Result result;
    Bytes bytes(device);
    uchar first = 0;
    uchar second = 0;
    uchar third = 0;
    result.jpeg = bytes.next(&first) && bytes.next(&second) && bytes.next(&third) && first == 0xFF
        && second == kStartOfImage && third == 0xFF;
    if (!result.jpeg)
        return result;
    bytes.putBack();

    static const QByteArray exifHeader("Exif\0\0", 6);
    int segments = 0;
    // What the walk has read of the header; segments passed over by seeking are not read.
    qint64 headerBytes = 0;
    qint64 keptBytes = 0;
    qint64 commentBytes = 0;
    uchar frame = 0;
    QByteArray sampling;
    bool inScans = false;
    // Where the scan being passed began; -1 between scans.
    qint64 scanStart = -1;
    for (;;) {
        const qint64 before = bytes.pos();
        const int found = bytes.nextMarker(inScans,
            inScans ? std::numeric_limits<qint64>::max() / 2 : JpegHeader::kMostHeaderBytes - headerBytes);
        if (!inScans)
            headerBytes += bytes.pos() - before;
        if (headerBytes > JpegHeader::kMostHeaderBytes)
            return refused(result);
        // A scan's coded data runs up to the next marker, or to the end of the data.
        if (scanStart >= 0) {
            result.scanBytes += bytes.pos() - (found < 0 ? 0 : 2) - scanStart;
            scanStart = -1;
        }
        if (found < 0)
            return result;
        const uchar marker = uchar(found);
        const qint64 markerStart = bytes.pos() - 2;
        // A second start, or the end: the decoder gives up or is done.
        if (marker == kStartOfImage || marker == kEndOfImage)
            return result;
        if (isFrameHeader(marker) && frame != 0) {
            // The decoder refuses a second frame header: before the picture data at once, after
            // it once it has decoded the scans before it.
            if (!inScans) {
                result.declared = QSize();
                result.coefficientBytes = 0;
            }
            return result;
        }
        if (marker != kStartOfScan && !isFrameHeader(marker) && ++segments > JpegHeader::kMostSegments)
            return refused(result);
        if (standsAlone(marker))
            continue;
        const QByteArray lengthBytes = bytes.take(2);
        if (lengthBytes.size() != 2)
            return result;
        if (!inScans)
            headerBytes += 2;
        const int length = bigEndian(lengthBytes, 0);
        if (length < 2) {
            if (!readAsEmptyWhenShort(marker))
                return result;
            continue;
        }
        if (marker == kStartOfScan) {
            // A scan before any frame header: the decoder gives up too.
            if (frame == 0)
                return result;
            if (inScans) {
                if (++result.scans > JpegHeader::kMostScans || !bytes.skip(length - 2))
                    return result;
                scanStart = markerStart;
                continue;
            }
            const QByteArray scan = length > 2 ? bytes.take(1) : QByteArray();
            if (scan.isEmpty())
                return result;
            result.scans = 1;
            const bool severalScans = isProgressive(frame) || uchar(scan.at(0)) < sampling.size();
            if (!severalScans)
                return result;
            result.coefficientBytes = coefficientBytes(result.declared, sampling);
            if (!(reading & JpegHeader::CountScans) || !bytes.skip(length - 3))
                return result;
            inScans = true;
            scanStart = markerStart;
            continue;
        }
        if (isFrameHeader(marker)) {
            // Precision, height, width, the number of components, then three bytes for each.
            const QByteArray header = bytes.take(length - 2);
            headerBytes += header.size();
            if (header.size() < 5)
                return result;
            const QSize declared(bigEndian(header, 3), bigEndian(header, 1));
            // A height of 0 is left to a later marker the decoder does not read.
            if (declared.isEmpty())
                return result;
            result.declared = declared;
            frame = marker;
            const int components = header.size() > 5 ? uchar(header.at(5)) : 0;
            if (header.size() == 6 + 3 * components) {
                for (int i = 0; i < components; ++i)
                    sampling.append(header.at(7 + 3 * i));
            }
            segments = 0;
            continue;
        }
        if (keptByQtsReader(marker)) {
            keptBytes += length - 2;
            if (marker == kComment)
                commentBytes += length - 2;
            if (keptBytes > JpegHeader::kMostKeptBytes || commentBytes > JpegHeader::kMostCommentBytes)
                return refusedMetadata(result);
        }
        int passed = 2;
        // Only the first few bytes of an APP1 segment tell an EXIF block from an XMP packet, and
        // only an EXIF block is kept: at most a segment's 64 KB.
        if (marker == kApp1 && (reading & JpegHeader::KeepExif) && result.exif.isEmpty()) {
            const QByteArray start = bytes.take(qMin(length - 2, int(exifHeader.size())));
            passed += start.size();
            headerBytes += start.size();
            if (start == exifHeader) {
                const QByteArray rest = bytes.take(length - passed);
                headerBytes += rest.size();
                if (start.size() + rest.size() != length - 2)
                    return result;
                result.exif = start + rest;
                continue;
            }
        }
        if (!bytes.skip(length - passed))
            return result;
    }
}

} // namespace

JpegHeader::Result JpegHeader::read(QIODevice *device, int reading)
{
    if (!device || !device->isReadable())
        return Result();
    const qint64 start = device->pos();
    const Result result = walk(device, reading);
    device->seek(start);
    return result;
}

JpegHeader::Result JpegHeader::read(const QByteArray &bytes, int reading)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer, reading);
}
