#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Reads a JPEG's whole compressed data the way the decoder does and tells whether it is sound:
// no decoder error, no warning (a corrupt segment, data that ends before the end marker). Qt's
// reader fills what it cannot decode with grey and still answers with a picture, so a photo is
// checked here before it is ever written back.
class JpegCheck
{
public:
    struct Result {
        bool whole = false;
        QSize declared;
        // The decoder's own words for the first thing that was wrong; empty when whole.
        QString problem;
    };

    static bool isJpeg(const QByteArray &bytes);
    // Pictures above the program's size limit are not read, only reported; nor is more decoded
    // than a photo's decoder may keep in memory, or more scans than the program goes over.
    static Result check(const QByteArray &bytes);
};
