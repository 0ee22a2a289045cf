#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// A JPEG decoded by libjpeg itself at the smallest of its scales that still covers a given size:
// most of the work of a small picture is then never done, and the pixels come out in the format
// they are drawn in. Qt's reader decodes the whole picture and shrinks it afterwards.
// Only the plain case is taken: anything libjpeg refuses or an empty least size gives a null
// picture, and the caller reads the file its usual way. A picture that is not to be decoded at
// all (a header too long to walk, a size above the program's limit, more memory than a list icon
// may take or too many scans) gives a null picture and the reason.
class ScaledJpeg
{
public:
    // The picture at `path`, in Format_RGB32, at least as large in both sides as `leastSize`
    // answers for the size the file declares (or whole where it is smaller). `refused` says why
    // the picture is not to be decoded by any reader; empty when null means only "not here".
    static QImage read(const QString &path, const std::function<QSize(const QSize &)> &leastSize,
        QString *refused = nullptr);
};
