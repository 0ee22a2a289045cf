#pragma once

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

    // True when a picture of this declared size may be decoded.
    static bool allows(const QSize &declared);
    // Why a picture of this declared size is not decoded, for the log and the user; empty when it is.
    static QString refusal(const QSize &declared);
    // The size the picture `reader` is about to decode declares, read before anything is decoded;
    // a JPEG's by the project's own walk to its frame header (Qt's reader keeps every segment it
    // passes). Invalid when it cannot be read, and then with `refused` set when the file's header
    // itself is not to be read on.
    static QSize declaredSize(QImageReader &reader, QString *refused = nullptr);
    // Decodes through `reader` only once its declared size is known and allowed; otherwise a
    // null picture, with the reason logged (naming `what`) and given in `problem`.
    static QImage read(QImageReader &reader, const QString &what, QString *problem = nullptr);
};
