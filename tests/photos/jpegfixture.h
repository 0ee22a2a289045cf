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
    static bool write(const QString &path, const QByteArray &bytes);
};
