#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QIODevice;

// The size a JPEG file declares, read by walking its segments up to its first scan, before
// anything is decoded. Qt's reader walks the same segments but keeps every comment and metadata
// segment it passes, so a small file made of nothing else costs it seconds on every read: such a
// file is refused here instead. The walk reads the markers as the decoder does, so every reader
// of the program that needs a segment of the header takes it from here.
class JpegHeader
{
public:
    // Cameras write a dozen segments before the frame header; a profile or metadata split into
    // parts adds a few hundred at most. The frame header itself is not counted, and the segments
    // after it (tables, and those between the scans of a progressive picture) get as many again.
    static constexpr int kMostSegments = 1000;
    static constexpr qint64 kMostHeaderBytes = qint64(16) << 20;
    // Encoders write about ten scans; the decoder goes over the whole picture for every one.
    static constexpr int kMostScans = 100;

    // What the walk reads beside the declared size.
    enum Reading {
        SizeOnly = 0,
        KeepExif = 1, // the EXIF block
        CountScans = 2, // the scans of a picture decoded in more than one (walks the whole file)
    };

    struct Result {
        bool jpeg = false; // the data starts as a JPEG file does
        QSize declared; // the frame's size; invalid when no usable frame header was found
        // A picture decoded in more than one scan (progressive, or its components in scans of
        // their own) has all its coefficients kept until the last scan: this many bytes. 0 when
        // the decoder turns each stretch of data into pixels as it reads it.
        qint64 coefficientBytes = 0;
        // With CountScans, the scans of such a picture, counted up to one past kMostScans.
        int scans = 0;
        // With KeepExif, the first APP1 segment holding an EXIF block, from its "Exif\0\0" on.
        QByteArray exif;
        QString refusal; // why the file is not to be decoded; empty unless its header is too long
    };

    // Reads from the device's current position and puts it back there. `reading` is a
    // combination of Reading flags.
    static Result read(QIODevice *device, int reading = SizeOnly);
    static Result read(const QByteArray &bytes, int reading = SizeOnly);
};
