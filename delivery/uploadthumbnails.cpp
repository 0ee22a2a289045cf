/*
 * Finds a finished photo's full-size original, rebuilds the 1000-pixel upload thumbnail and the
 * smaller list thumbnail from it, and decodes row previews at a reduced size. rebuild takes its
 * folders from a Folders value that ofOpenOrder fills. It looks the photo up through findOriginal,
 * and only after that resolves real target folders, decodes and writes. Each refusal is logged and
 * returned with its reason. preview prefers the list thumbnail for a finished photo and asks the
 * reader to decode at a size fitted to the requested side.
 */
#include "delivery/uploadthumbnails.h"

#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "delivery/deliverylogging.h"
#include "photos/imagefilewriter.h"
#include "photos/imageoperation.h"
#include "photos/thumbnailchain.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// Longest side in pixels of the rebuilt upload thumbnail; the list thumbnail is then fitted from
// this image, not from the photo.
const int kThumbSide = 1000;
} // namespace

UploadThumbnails::Folders UploadThumbnails::Folders::ofOpenOrder()
{
    return { DirServer::getOrderPath(), DirServer::getFineImagePath(), DirServer::getDeletedImagePath(),
        DirServer::getFineImageThumbPath100() };
}

QString UploadThumbnails::findOriginal(const Folders &folders, const QString &fileName)
{
    // The finished folder is searched first, so a name present in both folders resolves to the
    // finished photo.
    for (const QString &folder : { folders.finished, folders.rejected }) {
        if (FileOperation::isFileExist(folder + fileName))
            return folder + fileName;
    }
    return QString();
}

UploadThumbnails::Rebuilt UploadThumbnails::rebuild(
    const Folders &folders, const QString &thumbPath, const QString &fileName)
{
    Rebuilt result;
    const QString source = findOriginal(folders, fileName);
    if (source.isEmpty())
        return result;
    // From here on every early return carries Refused; only the end of the function marks Made.
    result.outcome = Outcome::Refused;
    const auto refuse = [&result, &thumbPath](const QString &problem) {
        result.problem = problem;
        qCWarning(lcDelivery).noquote() << "缩略图未生成:" << thumbPath << problem;
        return result;
    };
    // The folder is cut at the last slash, or at the last backslash when there is no slash. With
    // neither, lastIndexOf gives -1 and the +1 leaves an empty folder. For example, "a/b/x.jpg"
    // gives "a/b/".
    const int slash = thumbPath.lastIndexOf(QLatin1Char('/'));
    const QString thumbFolder
        = thumbPath.left((slash >= 0 ? slash : thumbPath.lastIndexOf(QLatin1Char('\\'))) + 1);
    QString problem;
    const QString target = DirServer::realFolderInOrder(folders.order, thumbFolder, true, &problem);
    if (target.isEmpty())
        return refuse(problem);
    // A damaged photo decodes with grey where its data is missing: such a copy would be sent as
    // the finished photo.
    const QImage photo = ImageOperation::loadWhole(FileOperation::existingPath(source), &problem);
    if (photo.isNull())
        return refuse(QStringLiteral("原图无法使用：%1").arg(problem));
    const QImage thumb = ThumbnailChain::fitted(photo, kThumbSide, Qt::SmoothTransformation);
    if (!ImageFileWriter::write(thumb, target + QFileInfo(thumbPath).fileName(), 100))
        return refuse(QStringLiteral("缩略图无法写入"));

    // The list thumbnail is secondary: a folder that cannot be resolved is logged, and neither
    // that nor its write changes the Made outcome.
    const QString listFolder
        = DirServer::realFolderInOrder(folders.order, folders.listThumbs, true, &problem);
    if (listFolder.isEmpty()) {
        qCWarning(lcDelivery).noquote() << "列表缩略图未生成:" << fileName << problem;
    } else {
        ImageFileWriter::write(
            ThumbnailChain::fitted(thumb, ThumbnailChain::kListSide, Qt::SmoothTransformation),
            listFolder + fileName, 100);
    }
    result.outcome = Outcome::Made;
    return result;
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
    // The callback maps the stored size to a decode size. A picture larger than side in either
    // dimension is fitted with its aspect kept, so 4000x3000 with side 200 gives 200x150. An
    // invalid or already small size gives an invalid QSize.
    return ImageOperation::readTolerant(FileOperation::existingPath(source), [side](const QSize &stored) {
        if (stored.isValid() && (stored.width() > side || stored.height() > side))
            return stored.scaled(side, side, Qt::KeepAspectRatio);
        return QSize();
    });
}
