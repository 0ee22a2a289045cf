#include "delivery/uploadthumbnails.h"

#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "delivery/deliverylogging.h"
#include "photos/imagefilewriter.h"
#include "photos/imageoperation.h"
#include "photos/thumbnailchain.h"

namespace
{
const int kThumbSide = 1000;
const int kListThumbSide = 200;
} // namespace

QString UploadThumbnails::findOriginal(const QString &fileName)
{
    for (const QString &folder : { DirServer::getFineImagePath(), DirServer::getDeletedImagePath() }) {
        if (FileOperation::isFileExist(folder + fileName))
            return folder + fileName;
    }
    return QString();
}

bool UploadThumbnails::rebuild(const QString &thumbPath, const QString &fileName)
{
    const QString source = findOriginal(fileName);
    if (source.isEmpty())
        return false;
    // Decoded straight at the reduced scale: the photo is only read, and never held at full size.
    const QImage thumb = ThumbnailChain::decodeFitted(FileOperation::existingPath(source), kThumbSide);
    if (thumb.isNull())
        return false;
    const int slash = thumbPath.lastIndexOf(QLatin1Char('/'));
    const QString folder
        = thumbPath.left((slash >= 0 ? slash : thumbPath.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (!folder.isEmpty() && !FileOperation::isDirExist(folder))
        FileOperation::makeDir(folder);
    if (!ImageFileWriter::write(thumb, FileOperation::existingPath(thumbPath), 100)) {
        qCWarning(lcDelivery).noquote() << "缩略图保存失败:" << thumbPath;
        return false;
    }
    const QString listFolder = DirServer::getFineImageThumbPath100();
    if (FileOperation::makeDir(listFolder)) {
        ImageFileWriter::write(ThumbnailChain::fitted(thumb, kListThumbSide, Qt::SmoothTransformation),
            FileOperation::existingPath(listFolder + fileName), 100);
    }
    return true;
}

QImage UploadThumbnails::preview(const QString &path, const QString &fileName, bool finishedPhoto, int side)
{
    QString source = path;
    if (finishedPhoto) {
        // The 200-pixel list thumbnail is a fifth of the sent file's side: far less to decode.
        const QString small = DirServer::getFineImageThumbPath100() + fileName;
        if (FileOperation::isFileExist(small))
            source = small;
    }
    return ImageOperation::readTolerant(FileOperation::existingPath(source), [side](const QSize &stored) {
        if (stored.isValid() && (stored.width() > side || stored.height() > side))
            return stored.scaled(side, side, Qt::KeepAspectRatio);
        return QSize();
    });
}
