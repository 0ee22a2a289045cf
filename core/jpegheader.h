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
    // What the walk reads of the header: markers, length fields, the frame header, the EXIF block
    // and whatever stray bytes lie between segments. The rest of a segment is passed over by
    // seeking, however large (an editor's history in the XMP runs past 16 MB).
    static constexpr qint64 kMostHeaderBytes = qint64(16) << 20;
    // Of the segments passed over, Qt's reader keeps the comments and the APP1 and APP2 segments
    // whole (EXIF, XMP, a colour profile) and takes tens of milliseconds for each megabyte of
    // them, several times longer for comments, which it turns into text. A retouched photo's
    // XMP of 17 MB is well within these; the most segments of 64 KB are not. Comments keep the
    // allowance the whole header had before: a photo that opened then still opens.
    static constexpr qint64 kMostKeptBytes = qint64(32) << 20;
    static constexpr qint64 kMostCommentBytes = qint64(16) << 20;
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
        // With CountScans, the bytes of those scans, each from its marker to the end of its coded
        // data: what can hold coefficients. The tables and metadata between the scans and
        // whatever follows the last one are not counted.
        qint64 scanBytes = 0;
        // With KeepExif, the first APP1 segment holding an EXIF block, from its "Exif\0\0" on.
        QByteArray exif;
        // Why the file is not to be decoded: its header is too long, or holds more than Qt's reader
        // is let keep. Empty otherwise.
        QString refusal;
    };

    // Reads from the device's current position and puts it back there. `reading` is a
    // combination of Reading flags.
    static Result read(QIODevice *device, int reading = SizeOnly);
    static Result read(const QByteArray &bytes, int reading = SizeOnly);
};
