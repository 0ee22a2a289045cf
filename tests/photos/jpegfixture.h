#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Photo files made at run time for the imaging tests and the thumbnail benchmark.
class JpegFixture
{
public:
    enum class ByteOrder { Intel, Motorola };

    // Four quadrants in distinct colours (red, green / blue, yellow), so that turns can be told apart.
    static QImage quadrants(const QSize &size);
    static QByteArray encode(const QImage &image, const char *format = "JPG", int quality = 90);
    // `jpeg` with an EXIF block holding the orientation entry inserted after the start marker.
    static QByteArray withOrientation(const QByteArray &jpeg, int orientation, ByteOrder order);
    // `jpeg` with a comment segment inserted after the start marker.
    static QByteArray withComment(const QByteArray &jpeg, const QByteArray &comment);
    // `jpeg` with `count` empty comment segments after the start marker: a small file whose header
    // holds more segments than any camera writes.
    static QByteArray withEmptyComments(const QByteArray &jpeg, int count);
    // `jpeg` with the picture size in its frame header replaced: a small file that declares any size.
    static QByteArray withDeclaredSize(const QByteArray &jpeg, const QSize &size);
    // A photo-like picture (a gradient with fine detail) whose compressed data is large enough to
    // cut in half and still hold a header and some rows.
    static QImage detailed(const QSize &size);
    static bool write(const QString &path, const QByteArray &bytes);
};
