#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// A JPEG decoded by libjpeg itself at the smallest of its scales that still covers a given size:
// most of the work of a small picture is then never done, and the pixels come out in the format
// they are drawn in. Qt's reader decodes the whole picture and shrinks it afterwards.
// Only the plain case is taken: anything libjpeg refuses, a header too long to walk, a picture
// above the program's limit or an empty least size gives a null picture, and the caller reads the
// file its usual way.
class ScaledJpeg
{
public:
    // The picture at `path`, in Format_RGB32, at least as large in both sides as `leastSize`
    // answers for the size the file declares (or whole where it is smaller).
    static QImage read(const QString &path, const std::function<QSize(const QSize &)> &leastSize);
};
