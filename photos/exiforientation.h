#pragma once

#include <optional>

class QByteArray;
class QIODevice;

// Reads the orientation entry of a JPEG's EXIF block by walking the file's structure, so that
// bytes of unrelated segments or of the picture data are never taken for the tag.
class ExifOrientation
{
public:
    // The orientation value (1 to 8) of the first EXIF block of the JPEG in `device`, read from
    // its current position, its segments found by the header walk; nothing when the device holds
    // no JPEG, no EXIF block, no orientation entry, an entry that is not a single short or a value
    // outside 1 to 8.
    static std::optional<int> read(QIODevice *device);

    // The same for an EXIF block already in memory, starting at its "Exif\0\0" header.
    static std::optional<int> fromExifBlock(const QByteArray &block);
};
