#include "photos/thumbnailthread.h"

#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/logging.h"
#include "core/picturelimit.h"
#include "photos/imagedata.h"
#include "photos/imagefilewriter.h"
#include "photos/imageoperation.h"
#include "photos/picturefit.h"
#include "photos/thumbnailchain.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace
{

const int kListIconSize = 100;
const int kTemplateIconSide = 100;

std::atomic<const std::atomic<bool> *> g_fullScreenFlag { nullptr };

// The file a reply is about, what the job has to say about it and the picture it prepared for
// the asker's canvas, while its slot runs; GUI thread only.
QString g_replyFileName;
QString g_replyNote;
QImage g_replyFitted;

class ReplyNameScope
{
public:
    ReplyNameScope(const QString &name, const QString &note, const QImage &fitted)
        : m_previousName(g_replyFileName)
        , m_previousNote(g_replyNote)
        , m_previousFitted(g_replyFitted)
    {
        g_replyFileName = name;
        g_replyNote = note;
        g_replyFitted = fitted;
    }
    ~ReplyNameScope()
    {
        g_replyFileName = m_previousName;
        g_replyNote = m_previousNote;
        g_replyFitted = m_previousFitted;
    }

private:
    QString m_previousName;
    QString m_previousNote;
    QImage m_previousFitted;
};

// Reading the share's listing for "*.jpg", letter case ignored, files only.
QStringList jpegNames(const QString &folder)
{
    return QDir(FileOperation::existingPath(folder)).entryList({ QStringLiteral("*.jpg") }, QDir::Files);
}

} // namespace

ThumbnailThread::ThumbnailThread()
    : m_orderFolder(DirServer::getOrderPath())
{
    setAutoDelete(true);
}

ThumbnailThread::ThumbnailThread(Image photo, int index, int row, QWidget *widget)
    : ThumbnailThread()
{
    m_image = photo;
    m_index = index;
    m_row = row;
    m_receiver = widget;
    m_mode = 1;
}

ThumbnailThread::ThumbnailThread(QList<Image> photos, QWidget *widget, int size)
    : ThumbnailThread()
{
    m_images = photos;
    m_receiver = widget;
    m_thumbSize = size;
    m_mode = 2;
    // Without a folder set by a production sheet the pictures would land beside the working
    // folder; a fresh folder under the temporary root is set instead, so the sheet finds them.
    if (DirServer::getWebPageThumbPath().isEmpty()) {
        DirServer::setWebPageThumbPath(DirServer::getTempPath()
            + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('/'));
    }
    m_sheetFolder = DirServer::getWebPageThumbPath();
}

ThumbnailThread::ThumbnailThread(QString path, int index, QWidget *widget)
    : ThumbnailThread()
{
    m_filePath = path;
    m_index = index;
    m_receiver = widget;
    m_mode = 3;
}

ThumbnailThread::ThumbnailThread(
    QWidget *widget, QString path, bool isOriginal, bool onlyWhileFullScreen, int loadToken)
    : ThumbnailThread()
{
    m_receiver = widget;
    m_loadPath = path;
    m_isOriginal = isOriginal;
    m_onlyWhileFullScreen = onlyWhileFullScreen;
    m_loadToken = loadToken;
    m_mode = 4;
}

ThumbnailThread::ThumbnailThread(QWidget *widget, Image photo)
    : ThumbnailThread()
{
    m_receiver = widget;
    m_image = photo;
    m_mode = 5;
}

ThumbnailThread::ThumbnailThread(Image photo, int index, QWidget *widget)
    : ThumbnailThread()
{
    m_image = photo;
    m_index = index;
    m_receiver = widget;
    m_mode = 6;
}

ThumbnailThread::ThumbnailThread(int index, QString path, QWidget *widget)
    : ThumbnailThread()
{
    m_cmpIndex = index;
    m_cmpPath = path;
    m_receiver = widget;
    m_mode = 7;
}

ThumbnailThread::ThumbnailThread(Image photo, QWidget *widget, int size)
    : ThumbnailThread()
{
    m_clipImage = photo;
    m_receiver = widget;
    m_thumbSize = size;
    m_mode = 8;
}

ThumbnailThread::ThumbnailThread(Image photo, int index, QString note, QWidget *widget)
    : ThumbnailThread()
{
    Q_UNUSED(note)
    m_image = photo;
    m_index = index;
    m_receiver = widget;
    m_mode = 9;
}

ThumbnailThread::ThumbnailThread(int mode, QWidget *widget)
    : ThumbnailThread()
{
    m_mode = mode;
    m_receiver = widget;
    if (mode == 10)
        m_images = ImageData::getInstance()->getImagelist(SELE_ALL);
}

ThumbnailThread::~ThumbnailThread()
{
    // A picture load dropped from the queue before it ran still answers, without a picture: an
    // asker that counts its loads in flight would otherwise wait for it for ever.
    if (m_mode == 4 && !m_loadAnswered)
        answerLoad(QImage(), QImage());
}

QString ThumbnailThread::replyFileName()
{
    return g_replyFileName;
}

QString ThumbnailThread::replyNote()
{
    return g_replyNote;
}

QImage ThumbnailThread::replyFittedPicture()
{
    return g_replyFitted;
}

void ThumbnailThread::fitInto(const QSize &box)
{
    m_fitBox = box;
}

void ThumbnailThread::setFullScreenFlag(const std::atomic<bool> *flag)
{
    g_fullScreenFlag = flag;
}

bool ThumbnailThread::fullScreenOpen()
{
    const std::atomic<bool> *flag = g_fullScreenFlag;
    return flag && flag->load();
}

void ThumbnailThread::run()
{
    const DirServer::OrderFolderPin pin(m_orderFolder);
    switch (m_mode) {
    case 1:
    case 6:
    case 9:
        listIcon();
        break;
    case 2:
        saveThumbs();
        break;
    case 3:
        getFamilyThumb();
        break;
    case 4:
        loadPicture();
        break;
    case 5:
        reLoadThumbImg();
        break;
    case 7:
        compareLoad();
        break;
    case 8:
        saveClipThumbs();
        break;
    case 10:
        phototoup();
        break;
    default:
        break;
    }
}

void ThumbnailThread::reply(const QString &fileName, const std::function<void(QWidget *)> &call) const
{
    reply(fileName, QString(), call);
}

void ThumbnailThread::reply(
    const QString &fileName, const QString &note, const std::function<void(QWidget *)> &call) const
{
    reply(fileName, note, QImage(), call);
}

void ThumbnailThread::reply(const QString &fileName, const QString &note, const QImage &fitted,
    const std::function<void(QWidget *)> &call) const
{
    QCoreApplication *application = QCoreApplication::instance();
    // Only asked whether it is gone: on this thread the asker may be halfway through its
    // destruction, and taking it as a widget here would read an object that is no longer one.
    if (m_receiver.isNull() || !application)
        return;
    // Posted to the application, which outlives every asker, and the asker looked up again on
    // the GUI thread: a widget deleted meanwhile is never touched.
    const QPointer<QWidget> receiver = m_receiver;
    QMetaObject::invokeMethod(
        application,
        [receiver, fileName, note, fitted, call] {
            if (!receiver)
                return;
            const ReplyNameScope scope(fileName, note, fitted);
            call(receiver.data());
        },
        Qt::QueuedConnection);
}

void ThumbnailThread::listIcon()
{
    QImage icon = m_mode == 9 ? ImageOperation::thumbEnforcePicture(m_image, kListIconSize)
                              : ImageOperation::thumbPicture(m_image, kListIconSize);
    // The icon's canvas is opaque. Handed over as ARGB32, the pixmap made of it on the GUI thread
    // would scan it for alpha and copy it into the opaque format, once per photo listed.
    if (icon.format() == QImage::Format_ARGB32)
        icon = std::move(icon).convertToFormat(QImage::Format_RGB32);
    const int type = m_image.GetPicType();
    const int index = m_index;
    if (m_mode == 1) {
        const int row = m_row;
        reply(m_image.GetImageName(), [row, index, icon, type](QWidget *receiver) {
            QMetaObject::invokeMethod(receiver, "updateThumbIcon", Qt::DirectConnection, Q_ARG(int, row),
                Q_ARG(int, index), Q_ARG(QPixmap, QPixmap::fromImage(icon)), Q_ARG(int, type));
        });
        return;
    }
    // The icon is handed over, not copied: a whole album's listing converts one per photo on the
    // GUI thread, and a copy each (with fresh pages to fill) kept that thread from painting.
    reply(m_image.GetImageName(), [index, icon, type](QWidget *receiver) mutable {
        QMetaObject::invokeMethod(receiver, "updateThumbIcon", Qt::DirectConnection, Q_ARG(int, index),
            Q_ARG(QPixmap, QPixmap::fromImage(std::move(icon))), Q_ARG(int, type));
    });
}

void ThumbnailThread::saveThumbs()
{
    const QString cache = m_sheetFolder;
    qCDebug(lcPhotos) << "本机缓存的缩略图路径是：" << cache;
    if (cache.startsWith(DirServer::getTempPath()))
        FileOperation::makeDir(DirServer::getTempPath());
    FileOperation::makeDir(cache);
    for (const Image &photo : qAsConst(m_images)) {
        ImageFileWriter::write(
            ImageOperation::webViewThumbPicture(photo, m_thumbSize), cache + photo.GetImageName(), 100);
    }

    const QString marks = DirServer::getMarkerPath();
    if (FileOperation::isDirExist(marks)) {
        const QString marksCache = cache + QStringLiteral("marks/");
        FileOperation::makeDir(marksCache);
        const QString folder = FileOperation::existingPath(marks);
        for (const QString &name : jpegNames(marks)) {
            ImageFileWriter::write(
                ImageOperation::loadImage(QDir(folder).filePath(name), QSize()), marksCache + name, 100);
        }
    }

    const QString design = DirServer::getDesignImagePath();
    if (FileOperation::isDirExist(design)) {
        const QString designCache = cache + QStringLiteral("design/");
        if (!FileOperation::isDirExist(designCache))
            FileOperation::makeDir(designCache);
        for (const QString &name : jpegNames(design)) {
            const QString source = DirServer::getDesignImageThumbPath100() + name;
            if (FileOperation::isFileExist(source))
                FileOperation::copyFile(source, designCache + name, true);
        }
    }

    reply(QString(), [](QWidget *receiver) {
        QMetaObject::invokeMethod(receiver, "onFinishSaveThumb", Qt::DirectConnection);
    });
}

void ThumbnailThread::getFamilyThumb()
{
    QByteArray bytes;
    QFile file(m_filePath);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage picture = PictureLimit::read(reader, m_filePath);
    const QImage icon = ImageOperation::getSquareImage(
        ThumbnailChain::fitted(picture, kTemplateIconSide, Qt::SmoothTransformation));
    const int index = m_index;
    reply(QFileInfo(m_filePath).fileName(), [index, icon](QWidget *receiver) {
        QMetaObject::invokeMethod(receiver, "updateThumbIcon", Qt::DirectConnection, Q_ARG(int, index),
            Q_ARG(QPixmap, QPixmap::fromImage(icon)));
    });
}

void ThumbnailThread::loadPicture()
{
    m_loadAnswered = true;
    // A full-screen view that has closed wants nothing more: its jobs still waiting end here
    // without reading, so the view never has to empty a queue that other windows share.
    if (m_onlyWhileFullScreen && !fullScreenOpen())
        return;
    const QImage picture = ImageOperation::loadImage(FileOperation::existingPath(m_loadPath), QSize());
    // Fitting a camera-sized photo to the canvas takes longer than a GUI step may; it is done here.
    const QImage fitted
        = !m_fitBox.isEmpty() && !picture.isNull() ? PictureFit::fitted(picture, m_fitBox) : QImage();
    if (m_onlyWhileFullScreen && !fullScreenOpen())
        return;
    answerLoad(picture, fitted);
}

void ThumbnailThread::answerLoad(const QImage &picture, const QImage &fitted) const
{
    const QString path = m_loadPath;
    const bool isOriginal = m_isOriginal;
    const int loadToken = m_loadToken;
    const bool onlyWhileFullScreen = m_onlyWhileFullScreen;
    reply(QFileInfo(path).fileName(), QString(), fitted,
        [picture, path, isOriginal, loadToken, onlyWhileFullScreen](QWidget *receiver) {
            // The viewer may have closed while the reply waited in the queue.
            if (onlyWhileFullScreen && !fullScreenOpen())
                return;
            QMetaObject::invokeMethod(receiver, "loadFinished", Qt::DirectConnection, Q_ARG(QImage, picture),
                Q_ARG(QString, path), Q_ARG(bool, isOriginal), Q_ARG(int, loadToken));
        });
}

void ThumbnailThread::reLoadThumbImg()
{
    ThumbnailChain::forPhoto(m_image).rebuildMiddleAndSmall();
    reply(m_image.GetImageName(), [](QWidget *receiver) {
        QMetaObject::invokeMethod(receiver, "reLoadThumbFinished", Qt::DirectConnection);
    });
}

void ThumbnailThread::compareLoad()
{
    const QImage picture = ImageOperation::loadImage(FileOperation::existingPath(m_cmpPath), QSize());
    const int index = m_cmpIndex;
    reply(QFileInfo(m_cmpPath).fileName(), [picture, index](QWidget *receiver) {
        QMetaObject::invokeMethod(receiver, "onFinishLoadCmpImage", Qt::DirectConnection,
            Q_ARG(QImage, picture), Q_ARG(int, index));
    });
}

void ThumbnailThread::saveClipThumbs()
{
    QString problem;
    const QString crops
        = DirServer::realFolderInOrder(m_orderFolder, DirServer::getClipThumbPath(), true, &problem);
    if (crops.isEmpty()) {
        qCWarning(lcPhotos).noquote() << "裁剪缩略图未写入:" << m_clipImage.GetImageName() << problem;
        return;
    }
    ImageFileWriter::write(ImageOperation::webViewThumbPicture(m_clipImage, m_thumbSize),
        FileOperation::existingPath(DirServer::getClipThumbPath()) + m_clipImage.GetImageName(), 100);
}

void ThumbnailThread::phototoup()
{
    for (const Image &photo : qAsConst(m_images)) {
        const QString path = FileOperation::existingPath(photo.GetBigImagePath());
        bool changed = false;
        QImage icon;
        QString note;
        // Only a real turn rewrites the customer's file; upright, mirrored or unreadable tags
        // leave it untouched, and so does a photo that does not decode cleanly: its turned copy
        // would carry the damage (grey where data is missing) into the only file there is.
        const int direction = QDir::isAbsolutePath(path) ? ImageOperation::getDirection(path) : 1;
        if (direction == 3 || direction == 6 || direction == 8) {
            QString problem;
            const QImage picture = ImageOperation::loadWhole(path, &problem);
            if (picture.isNull()) {
                note = QStringLiteral("照片未转正：") + problem;
                qCWarning(lcPhotos).noquote() << note << path;
            } else if (ImageFileWriter::write(ImageOperation::rotateImage(picture, direction), path, 100,
                           ImageFileWriter::Check::ReadBack)) {
                changed = true;
                icon = ImageOperation::thumbEnforcePicture(photo, kListIconSize);
            } else {
                note = QStringLiteral("照片未转正：转正后的文件无法写入");
                qCWarning(lcPhotos).noquote() << note << path;
            }
        }
        reply(photo.GetImageName(), note, [changed, icon](QWidget *receiver) {
            QMetaObject::invokeMethod(receiver, "phototoupOneFinishSlot", Qt::DirectConnection,
                Q_ARG(bool, changed), Q_ARG(QPixmap, QPixmap::fromImage(icon)));
        });
    }
}
