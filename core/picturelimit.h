#pragma once

#include "core/jpegheader.h"

#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

// The largest picture the program decodes. Well above any camera's photos and far below what would
// exhaust the memory: a damaged or hostile file may declare any size, and decoders allocate the
// whole picture before they read a single pixel, so the declared size is read and judged first.
class PictureLimit
{
public:
    static constexpr int kLongestSide = 32768;
    static constexpr qint64 kMostPixels = 300000000;

    // What a picture is decoded for, which bounds the memory its decoder may keep beside the
    // picture it returns (the coefficients of a progressive JPEG).
    enum class Use {
        Icon, // a list icon, read from a list thumbnail of a few hundred pixels
        Picture, // a photo, a preview or any other picture
    };
    static constexpr qint64 kIconDecoderBytes = qint64(16) << 20;
    static constexpr qint64 kPictureDecoderBytes = qint64(32) << 20;
    // A scan codes each block it holds in at least a bit, so its data holds at most 1,024 bytes
    // of coefficients per byte (128 per bit); four times that leaves room for any encoder. More
    // is a small file declaring a picture it does not hold, whose decode would cost all the same.
    // Only the scans count: padding after the end or metadata holds no coefficients.
    static constexpr qint64 kCoefficientBytesPerScanByte = 4096;
    // The decoder's tables and rows beside the coefficients, for a limit set in the decoder itself.
    static constexpr qint64 kDecoderWorkingBytes = qint64(1) << 20;

    // True when a picture of this declared size may be decoded.
    static bool allows(const QSize &declared);
    // Why a picture of this declared size is not decoded, for the log and the user; empty when it is.
    static QString refusal(const QSize &declared);
    // The most a decoder may keep beside the picture for `use`, reading a picture whose scans
    // hold `scanBytes` (JpegHeader::Result::scanBytes).
    static qint64 mostDecoderBytes(Use use, qint64 scanBytes);
    // Why a JPEG with this header (walked with JpegHeader::CountScans) costs its decoder more than
    // `use` allows; empty when it does not.
    static QString costRefusal(const JpegHeader::Result &header, Use use);
    static QString memoryRefusal(qint64 neededBytes, qint64 allowedBytes);
    static QString scansRefusal();
    // The size the picture `reader` is about to decode declares, read before anything is decoded;
    // a JPEG's by the project's own walk of its header (Qt's reader keeps every segment it
    // passes). Invalid when it cannot be read. With `refused` given, also judges what decoding it
    // for `use` would cost, and says there why it is not to be decoded: its header is not to be
    // read on, or its decoder would keep more than `use` allows or go over too many scans. Qt's
    // reader has no bound of its own on either.
    static QSize declaredSize(QImageReader &reader, QString *refused = nullptr, Use use = Use::Picture);
    // Decodes through `reader` only once its declared size is known and allowed and its cost is
    // within `use`; otherwise a null picture, with the reason logged (naming `what`) and given in
    // `problem`.
    static QImage read(
        QImageReader &reader, const QString &what, QString *problem = nullptr, Use use = Use::Picture);
};
