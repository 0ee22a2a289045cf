#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

// The size a JPEG file declares, read by walking its segments up to the frame header, before
// anything is decoded. Qt's reader walks the same segments but keeps every comment and metadata
// segment it passes, so a small file made of nothing else costs it seconds on every read: such a
// file is refused here instead.
class JpegHeader
{
public:
    // Cameras write a dozen segments before the picture; a profile or metadata split into parts
    // adds a few hundred at most.
    static constexpr int kMostSegments = 1000;
    static constexpr qint64 kMostHeaderBytes = qint64(16) << 20;

    struct Result {
        bool jpeg = false; // the data starts as a JPEG file does
        QSize declared; // the frame's size; invalid when no usable frame header was found
        QString refusal; // why the file is not to be decoded; empty unless its header is too long
    };

    // Reads from the device's current position and puts it back there.
    static Result read(QIODevice *device);
    static Result read(const QByteArray &bytes);
};
