/*
 * Encodes a picture into memory, and for the checked form proves that it decodes back to the same
 * size. It then writes the bytes to a temporary file beside the target and renames that file over
 * the target, so a reader finds either the old file or the whole new one. The two helpers in the
 * unnamed namespace do the encoding and the read-back decode, and write calls them in that order.
 * The path is noted with FileOperation only once the rename has succeeded.
 */
#include "photos/imagefilewriter.h"

#include "core/fileoperation.h"
#include "core/logging.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace
{

// Returns an empty array when the writer fails; write takes an empty result, for whatever reason,
// as a failed encode and writes nothing.
QByteArray encode(const QImage &image, const QByteArray &format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

bool decodesTo(const QByteArray &bytes, const QByteArray &format, const QSize &size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Auto-transform is off so an EXIF orientation cannot swap width and height and fail the
    // comparison with the unturned source's size.
    reader.setAutoTransform(false);
    const QImage decoded = reader.read();
    return !decoded.isNull() && decoded.size() == size;
}

} // namespace

bool ImageFileWriter::write(const QImage &image, const QString &path, int quality, Check check)
{
    if (image.isNull())
        return false;
    const QFileInfo target(path);
    // The suffix names the encoder: "photo.JPG" gives "jpg". A path with no suffix is refused
    // before anything is created.
    const QByteArray format = target.suffix().toLower().toLatin1();
    if (format.isEmpty())
        return false;

    const QByteArray bytes = encode(image, format, quality);
    if (bytes.isEmpty())
        return false;
    if (check == Check::ReadBack && !decodesTo(bytes, format, image.size())) {
        qCWarning(lcPhotos) << "编码结果无法读回，未写入" << path;
        return false;
    }

    // The suffix after the random part keeps the album listings ("*.jpg") from seeing the file.
    QTemporaryFile temporary(
        target.absolutePath() + QLatin1Char('/') + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!temporary.open())
        return false;
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return false;
    if (check == Check::ReadBack) {
        // fsync makes the bytes durable before the rename; the read-back then compares the file's
        // contents with the encoded buffer byte for byte.
        if (::fsync(temporary.handle()) != 0)
            return false;
        if (!temporary.seek(0) || temporary.readAll() != bytes)
            return false;
    }
    // An existing target keeps its own permissions. A new file gets owner read/write and read for
    // group and others, where QTemporaryFile would otherwise leave it owner-only.
    const QFile::Permissions permissions = target.exists() ? QFile(path).permissions()
                                                           : QFile::ReadOwner | QFile::WriteOwner
            | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    temporary.setPermissions(permissions);
    temporary.close();

    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData())
        != 0) {
        qCWarning(lcPhotos) << "替换文件失败" << path;
        return false;
    }
    // The temporary name no longer exists after the rename, so auto-remove is turned off. On every
    // earlier return, auto-remove deletes the partial file and the target is untouched.
    temporary.setAutoRemove(false);
    FileOperation::noteWritten(path);
    return true;
}
