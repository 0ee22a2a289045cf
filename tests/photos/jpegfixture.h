#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

// Photo files made at run time for the imaging tests and the thumbnail benchmark.
class JpegFixture
{
public:
    enum class ByteOrder { Intel, Motorola };

    // Four quadrants in distinct colours (red, green / blue, yellow), so that turns can be told apart.
    static QImage quadrants(const QSize &size);
    static QByteArray encode(const QImage &image, const char *format = "JPG", int quality = 90);
    // `jpeg` with an EXIF block holding the orientation entry inserted after the start marker; a
    // camera writes it as one short (type 3, count 1).
    static QByteArray withOrientation(
        const QByteArray &jpeg, int orientation, ByteOrder order, quint16 type = 3, quint32 count = 1);
    // `jpeg` with a comment segment inserted after the start marker.
    static QByteArray withComment(const QByteArray &jpeg, const QByteArray &comment);
    // `jpeg` with `count` empty comment segments after the start marker: a small file whose header
    // holds more segments than any camera writes.
    static QByteArray withEmptyComments(const QByteArray &jpeg, int count);
    // `jpeg` with `bytes` of metadata after the start marker, in APP1 segments of at most 64 KB
    // (an XMP packet and its extension, as image editors write a long document history), or in
    // segments of `marker`.
    static QByteArray withMetadata(const QByteArray &jpeg, qint64 bytes, quint8 marker = 0xE1);
    // `jpeg` with the picture size in its frame header replaced: a small file that declares any size.
    static QByteArray withDeclaredSize(const QByteArray &jpeg, const QSize &size);
    // A photo-like picture (a gradient with fine detail) whose compressed data is large enough to
    // cut in half and still hold a header and some rows.
    static QImage detailed(const QSize &size);
    static bool write(const QString &path, const QByteArray &bytes);

    // One scan of a scan script: the components it holds, its first and last coefficient, and
    // the high and low bit of its successive approximation.
    struct Scan {
        QVector<int> components;
        int first = 0;
        int last = 63;
        int high = 0;
        int low = 0;
    };
    // `image` written by libjpeg itself (colour, luma sampled 2 x 2) in the scans of `script`:
    // progressive unless every scan holds all 64 coefficients.
    static QByteArray withScans(const QImage &image, const QVector<Scan> &script);
    // A valid progressive script of `count` scans (2 to 190): the DC of all three components,
    // then one coefficient of one component per scan.
    static QVector<Scan> progressiveScript(int count);
};
