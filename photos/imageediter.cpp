/*
 * A QLabel canvas that shows one photo in one of several modes held in m_mode: 0 browsing with
 * zoom, pan and quarter turns, 1 and 4 the rectangular and round crop frames, 2 comparison, 3
 * home, and 5 the transition between photos. showImage either shows a photo at once or starts a
 * QTimeLine transition whose last frame calls the four-argument showImage, which resets zoom, pan
 * and turn. The fit of the photo to the canvas is cached by canvas size and image cache key. A
 * turn is written to the photo's files on the thread pool, or on the caller's thread, under one
 * static mutex that the destructor also takes. Comparison pictures load on loader threads, and
 * results from an earlier request are dropped.
 */
#include "photos/imageediter.h"

#include "core/dirserver.h"
#include "core/logging.h"
#include "core/messagebox.h"
#include "photos/basethumbnailthread.h"
#include "photos/comparelayout.h"
#include "photos/cropgeometry.h"
#include "photos/imagedata.h"
#include "photos/imagefilewriter.h"
#include "photos/imageoperation.h"
#include "photos/picturefit.h"
#include "photos/thumbnailthread.h"
#include "photos/transitionmask.h"
#include "photos/viewersteps.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThreadPool>
#include <QTimeLine>
#include <QTransform>
#include <QtConcurrent>

ImageEditer::ImageEditer(QWidget *parent)
    : QLabel(parent)
{
    // Move events arrive without a pressed button as well, so the cursor can follow the crop
    // frame's zones.
    setMouseTracking(true);
    setAcceptDrops(true);
    // An idle loader exists from the start, so retireLoader and the destructor always have one to
    // disconnect.
    m_loadThread = new BaseThumbnailThread();
    // moveClipRect emits this signal, so the crop mask is rebuilt on every drag step.
    connect(this, &ImageEditer::updateGreyImage, this, &ImageEditer::onUpdateGreyImage);
    clearPoints();
    iniTimer();
}

ImageEditer::~ImageEditer()
{
    // A save the viewer started on the pool must not write on for a canvas that is gone.
    const QMutexLocker saving(&rotationSaves());
    // A loader still reading must finish before its thread object goes; its result is no
    // longer wanted, so it is cut off first.
    m_retiredLoaders.append(m_loadThread);
    // disconnect(this) also drops the finished handler that retireLoader connected with this
    // canvas as context, so a loader deleted here is not deleteLater'd a second time.
    for (BaseThumbnailThread *loader : qAsConst(m_retiredLoaders)) {
        loader->disconnect(this);
        loader->wait();
        delete loader;
    }
}

// ---- showing --------------------------------------------------------------------------

void ImageEditer::showImage(QImage image, QString path, QRect crop, PHOTOTYPE type, bool ellipse, int effect)
{
    // Compare pictures still on their way belong to the photo shown before.
    m_singleComparePending = false;
    // Cells still loading for an earlier grid are no longer matched by onFinishLoadCmpImage.
    m_comparePaths.clear();
    PictureFit::release(m_image);
    m_image = image;
    // Re-showing the same path skips the transition. During a running transition, the same path
    // only swaps the frame being revealed, and a new path restarts the transition.
    if (!m_isAnimating) {
        if (effect == 0 || path == m_imagePath)
            showImage(image, crop, type, ellipse);
        else
            startDraw(image, crop, type, ellipse, effect);
    } else if (effect == 0) {
        showImage(image, crop, type, ellipse);
    } else if (path == m_imagePath) {
        m_animImage = screenFitted(image);
    } else {
        startDraw(image, crop, type, ellipse, effect);
    }
    // This is set only after the branches above, because they compare against the path shown
    // before.
    m_imagePath = path;
    Image shown;
    shown.SetPhotoType(type);
    shown.Setpath(path);
    // The paths are shared with roll_angle and updateImageLib, which read them under m_pinLock.
    const QStringList paths = rotationPaths(shown);
    const QMutexLocker lock(&m_pinLock);
    m_shownPaths = paths;
}

void ImageEditer::showImage(QImage image, QRect crop, PHOTOTYPE type, bool ellipse)
{
    // Only the fitted size matters for the crop's frame, so the photo itself is not scaled.
    m_trimRect = CropGeometry::fromThousand(image.size(), crop);
    // A new photo starts in browse mode, unzoomed, unpanned and unturned.
    m_image = image;
    m_picType = type;
    m_isEllipse = ellipse;
    m_offsetX = m_offsetY = 0;
    m_scaleLevel = 0;
    m_rollAngle = 0;
    m_mode = 0;
    // This is cleared while the picture is rebuilt and set to the canvas size afterwards, so
    // drawBrosweModePixmap does not refit a picture that already fits.
    m_browseFittedFor = QSize();
    const QImage fitted = fittedPicture();
    // The crop, kept in the photo's own pixels, is mapped onto the fitted size before the album's
    // grey mask is applied.
    m_showImage = ImageOperation::getGrayImage(
        type, fitted, CropGeometry::mapRect(m_image.size(), m_trimRect, fitted.size()), ellipse);
    m_browseFittedFor = size();
    update();
}

void ImageEditer::useFitted(const QImage &image, const QImage &fitted)
{
    // A fit made elsewhere is taken only when its size is exactly the fit for this canvas;
    // otherwise fittedPicture makes its own.
    if (image.isNull() || fitted.isNull() || fitted.size() != CropGeometry::fitted(image.size(), size()))
        return;
    m_fitted = fitted;
    m_fittedFor = size();
    m_fittedKey = image.cacheKey();
}

QImage ImageEditer::fittedPicture()
{
    if (m_image.isNull())
        return QImage();
    // The cache key changes whenever the image's data does, so a new photo or a resized canvas
    // (800×600 to 1024×768, say) refits, while repaints reuse the cache.
    if (m_fittedFor != size() || m_fittedKey != m_image.cacheKey()) {
        m_fitted = PictureFit::fitted(m_image, size());
        m_fittedFor = size();
        m_fittedKey = m_image.cacheKey();
    }
    return m_fitted;
}

QImage ImageEditer::screenFitted(const QImage &image) const
{
    // Transitions are fitted to the primary screen less two pixels each way, not to the canvas.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return PictureFit::fitted(image, screen.size() - QSize(2, 2));
}

// ---- zoom and turn --------------------------------------------------------------------

void ImageEditer::scaleLarge()
{
    zoom(1);
}

void ImageEditer::scaleSmall()
{
    zoom(-1);
}

void ImageEditer::zoom(int step)
{
    // Zoom works only while browsing; crop, compare and transition modes ignore it.
    if (m_mode != 0)
        return;
    m_scaleLevel = ViewerSteps::zoomed(m_scaleLevel, step);
    scaleImage(m_scaleLevel);
    update();
}

void ImageEditer::setScaleLevel(int level)
{
    m_scaleLevel = level;
    scaleImage(level);
    update();
}

// The picture is rebuilt from the original at each level, so the mask and the accumulated turn are
// applied again here.
QImage ImageEditer::scaleImage(int level)
{
    if (m_image.isNull())
        return QImage();
    QImage picture;
    // Level 0 is the canvas fit from the cache; other levels are fitted into ViewerSteps::zoomBox.
    if (level == 0) {
        picture = fittedPicture();
    } else {
        picture = PictureFit::fitted(m_image, ViewerSteps::zoomBox(size(), level));
    }
    picture = ImageOperation::getGrayImage(
        m_picType, picture, CropGeometry::mapRect(m_image.size(), m_trimRect, picture.size()), m_isEllipse);
    if (m_rollAngle % 360 != 0)
        picture = picture.transformed(QTransform().rotate(m_rollAngle), Qt::FastTransformation);
    m_showImage = picture;
    // Only level 0 records the canvas size, so a resize refits the picture in paint only when it
    // is unzoomed.
    m_browseFittedFor = level == 0 ? size() : QSize();
    return m_showImage;
}

// Only the shown picture turns. m_rollAngle accumulates without wrapping: four clockwise turns
// give 360, which saveRotation treats as no turn, while one anticlockwise turn gives -90, and -90
// % 360 is -90, not 0.
void ImageEditer::rotateClockWise()
{
    m_rollAngle += 90;
    m_showImage = m_showImage.transformed(QTransform().rotate(90), Qt::FastTransformation);
    update();
}

void ImageEditer::rotateAntiClockWise()
{
    m_rollAngle -= 90;
    qCDebug(lcPhotos) << "rotate angle" << m_rollAngle;
    m_showImage = m_showImage.transformed(QTransform().rotate(-90), Qt::FastTransformation);
    update();
}

int ImageEditer::roll_angle() const
{
    const QMutexLocker lock(&m_pinLock);
    // Reading the angle pins the paths shown now, so a later updateImageLib(direction, angle)
    // turns the photo whose angle was read, even if another photo has been shown since.
    m_pinnedPaths = m_shownPaths;
    return m_rollAngle;
}

// ---- saving a turn --------------------------------------------------------------------

QMutex &ImageEditer::rotationSaves()
{
    // This function-local static is shared by every canvas and every pool job, so only one turn is
    // written at a time.
    static QMutex saves;
    return saves;
}

// updateImageLib treats the first path as the photo itself and the others as its thumbnails, so
// this order matters.
QStringList ImageEditer::rotationPaths(const Image &photo)
{
    return { photo.GetBigImagePath(), photo.GetImagePath(), photo.GetMiddleImagePath() };
}

void ImageEditer::saveRotation(int direction)
{
    // The angle is copied before the job starts, so further turns on the canvas do not change what
    // is saved.
    const int angle = m_rollAngle;
    if (m_rotationWatcher && m_rotationWatcher->isRunning()) {
        // Queued behind the running save it would turn the files again by the whole angle; the
        // running save ends with its own rotateFinished().
        MessageBox::information(
            this, QStringLiteral("提示"), QStringLiteral("上一次旋转正在保存，请稍候再保存"));
        return;
    }
    // A whole turn changes nothing; re-encoding the files would only cost quality.
    if (angle % 360 == 0 || m_imagePath.isEmpty()) {
        // The signal is queued, so the no-work case also reaches callers after saveRotation
        // returns, as the pool case does.
        QMetaObject::invokeMethod(this, &ImageEditer::rotateFinished, Qt::QueuedConnection);
        return;
    }
    Image photo;
    photo.SetPhotoType(m_picType);
    QString name = m_imagePath;
    photo.Setpath(name);
    const QStringList paths = rotationPaths(photo);

    // One watcher is made on first use and reused; its finished signal brings the job's failed
    // paths to onRotationSaved.
    if (!m_rotationWatcher) {
        m_rotationWatcher = new QFutureWatcher<QStringList>(this);
        connect(
            m_rotationWatcher, &QFutureWatcher<QStringList>::finished, this, &ImageEditer::onRotationSaved);
    }
    // The job holds no pointer to the canvas, which may be closed before the pool gets to it.
    m_rotationWatcher->setFuture(QtConcurrent::run([paths, direction, angle] {
        // The job waits here for any other save, or for a canvas being destroyed, before it
        // touches the files.
        const QMutexLocker saving(&rotationSaves());
        return updateImageLib(paths, direction, angle);
    }));
}

// The result is the list of paths that were not turned; an empty list means everything was
// written.
void ImageEditer::onRotationSaved()
{
    reportUnturned(m_rotationWatcher->result());
    emit rotateFinished();
}

// Only file names are shown, one per line.
void ImageEditer::reportUnturned(const QStringList &failed)
{
    if (failed.isEmpty())
        return;
    QStringList names;
    for (const QString &path : failed)
        names.append(QFileInfo(path).fileName());
    MessageBox::warning(
        this, QStringLiteral("警告"), QStringLiteral("照片旋转保存失败：\n") + names.join(QLatin1Char('\n')));
}

void ImageEditer::updateImageLib(int direction, int angle)
{
    QStringList paths;
    {
        const QMutexLocker lock(&m_pinLock);
        // The pin is cleared after use, so a later call without roll_angle falls back to the photo
        // shown then.
        paths = m_pinnedPaths.isEmpty() ? m_shownPaths : m_pinnedPaths;
        m_pinnedPaths.clear();
    }
    QStringList failed;
    // This runs on the caller's thread and blocks until any pool save holding the mutex is done.
    if (angle % 360 != 0 && !paths.isEmpty()) {
        const QMutexLocker saving(&rotationSaves());
        failed = updateImageLib(paths, direction, angle);
    }
    // Queued before the signal, so the user reads what failed before the viewer reloads the photo.
    if (!failed.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, failed] { reportUnturned(failed); }, Qt::QueuedConnection);
    emit rotateFinished();
}

QStringList ImageEditer::updateImageLib(const QStringList &paths, int direction, int angle)
{
    qCDebug(lcPhotos) << "图片旋转的角度：" << angle;
    QStringList failed;
    // Any other direction turns nothing and returns an empty list, which callers report as
    // success; the turn itself uses only the angle.
    if (direction != 0 && direction != 1)
        return failed;
    // For a photo at /order/raw/a.jpg, the folder the thumbnails are checked against is /order.
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        // Thumbnails not made yet are made later from the turned photo.
        if (i > 0 && !QFileInfo(path).isFile())
            continue;
        // A thumbnail folder linked onto the photos would have the photo turned twice, one linked
        // out of the order a file there turned; thumbnails lie in the folder holding the album.
        if (i > 0 && !DirServer::isCopyInOrder(QFileInfo(QFileInfo(paths.first()).path()).path(), path)) {
            qCWarning(lcPhotos) << "not turned, its folder is no real folder of the order:" << path;
            continue;
        }
        // The photo itself is written back only when it decoded cleanly: a damaged file would be
        // replaced by its turned copy with grey where the data is missing.
        QString problem;
        // The photo is decoded in full with its problem reported; thumbnails use loadImage with an
        // empty size.
        const QImage image = i == 0 ? ImageOperation::loadWhole(path, &problem)
                                    : ImageOperation::loadImage(path, QSize(), &problem);
        if (image.isNull()) {
            qCWarning(lcPhotos).noquote() << "not turned:" << path << problem;
            failed.append(path);
            // Thumbnails turned over an unturned photo would disagree with it.
            if (i == 0)
                return failed;
            continue;
        }
        // The turn buttons only ever produce multiples of 90 degrees, so the fast transform loses
        // nothing here.
        const QImage turned = image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
        // The customer's file is replaced only by a complete new one, checked before the rename.
        const auto check = i == 0 ? ImageFileWriter::Check::ReadBack : ImageFileWriter::Check::Written;
        // The photo is read back after writing, while thumbnails are only checked as written. A
        // thumbnail that fails is listed and the remaining thumbnails are still tried.
        if (!ImageFileWriter::write(turned, path, 100, check)) {
            qCWarning(lcPhotos) << "could not write turned picture" << path;
            failed.append(path);
            if (i == 0)
                return failed;
        }
    }
    return failed;
}

// ---- cropping -------------------------------------------------------------------------

void ImageEditer::startClip(int width, int height)
{
    startCrop(width, height, 1);
}

void ImageEditer::startCircleClip(int width, int height)
{
    startCrop(width, height, 4);
}

void ImageEditer::startCrop(int width, int height, int mode)
{
    // The trim dialog's cancel sends a size of 0; there is no frame of that shape.
    if (width <= 0 || height <= 0)
        return;
    m_showImage = fittedPicture();
    // The ratio is height over width: a 6×4 request gives about 0.667, which CropGeometry keeps
    // while the frame is dragged.
    m_clipRatio = double(height) / width;
    // The frame is laid over the unzoomed canvas fit, whatever browse zoom was in use.
    m_clipRect = CropGeometry::initialFrame(size(), m_showImage.size(), m_clipRatio);
    m_mode = mode;
    onUpdateGreyImage();
    // The frame must appear at once, not with whatever repaints the canvas next.
    update();
}

bool ImageEditer::isEllipse()
{
    return m_mode == 4;
}

// This converts the frame from canvas pixels to thousandths of the original photo, the form
// showImage takes its crop in.
QRect ImageEditer::getClipRectToThousand()
{
    return CropGeometry::frameToThousand(m_clipRect, size(), m_showImage.size(), m_image.size());
}

// The frame goes first into the shown picture's pixels, then is scaled to the original's size.
QRect ImageEditer::getClipRectToOriginalImage()
{
    return CropGeometry::mapRect(m_showImage.size(), getClipRectToScaledImage(), m_image.size());
}

// The shown picture is centred on the canvas, so subtracting its origin gives picture coordinates;
// getClipRectToLabel adds it back.
QRect ImageEditer::getClipRectToScaledImage()
{
    return m_clipRect.translated(-CropGeometry::pictureOrigin(size(), m_showImage.size()));
}

QRect ImageEditer::getClipRectToLabel(QRect rect)
{
    return rect.translated(CropGeometry::pictureOrigin(size(), m_showImage.size()));
}

QRect ImageEditer::getImageRect()
{
    return QRect(CropGeometry::pictureOrigin(size(), m_showImage.size()), m_showImage.size());
}

// The zone returned is stored in m_mousePos by the mouse handlers and decides how moveClipRect
// drags the frame.
int ImageEditer::getMousePositionInClipRect(int x, int y)
{
    if (!inCropMode()) {
        setCursor(Qt::ArrowCursor);
        return 0;
    }
    // Corners get diagonal resize cursors, the inside a move cursor, and anything outside the
    // plain arrow.
    const CropGeometry::Zone zone = CropGeometry::hitZone(m_clipRect, x, y);
    switch (zone) {
    case CropGeometry::TopLeft:
    case CropGeometry::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case CropGeometry::TopRight:
    case CropGeometry::BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case CropGeometry::Inside:
        setCursor(Qt::SizeAllCursor);
        break;
    case CropGeometry::Outside:
        setCursor(Qt::ArrowCursor);
        break;
    }
    return zone;
}

void ImageEditer::moveClipRect()
{
    if (!inCropMode() || m_mousePos == CropGeometry::Outside)
        return;
    // The frame is kept inside the picture's rectangle and at the crop ratio.
    m_clipRect = CropGeometry::dragged(
        m_clipRect, m_mousePos, m_pressPoint, m_movePoint, getImageRect(), m_clipRatio);
    // An inside drag moves by each step's delta, so the press point follows the mouse; a corner
    // drag stays measured from the original press.
    if (m_mousePos == CropGeometry::Inside)
        m_pressPoint = m_movePoint;
    emit updateGreyImage();
}

QImage ImageEditer::darkened(const QImage &picture, const QRect &rect) const
{
    // The crop frames darken every album alike, so the finished-photo mask is asked for.
    return ImageOperation::getGrayImage(PHOTO_FINE, picture, rect, m_mode == 4);
}

// The mask is always rebuilt from the clean fit, so darkening never piles up across drags.
void ImageEditer::onUpdateGreyImage()
{
    const QImage fitted = fittedPicture();
    if (!inCropMode()) {
        m_showImage = fitted;
        return;
    }
    m_showImage = fitted;
    m_showImage = darkened(fitted, getClipRectToScaledImage());
}

// ---- other members --------------------------------------------------------------------

void ImageEditer::clearPoints()
{
    m_pressPoint = QPoint(0, 0);
    m_movePoint = QPoint(0, 0);
}

// This maps a rectangle between the pixel spaces of two images by their sizes only.
QRect ImageEditer::scaleRect(QImage from, QRect rect, QImage to)
{
    return CropGeometry::mapRect(from.size(), rect, to.size());
}

// Home mode only changes the mode: paint draws just the black background, and presses are ignored.
void ImageEditer::showHomeImage(const HomeImage &)
{
    m_mode = 3;
}

// This replaces only the transition's frame, which drawAnimPixmap reveals.
void ImageEditer::setImage(const QImage &image)
{
    m_animImage = image;
}

// The effect selects the TransitionMask pattern used while the transition runs.
void ImageEditer::setEffect(int effect)
{
    m_effect = effect;
}

// ---- comparison -----------------------------------------------------------------------

void ImageEditer::retireLoader()
{
    // The earlier loader may still be reading; its late picture must not replace the new
    // comparison, and its thread object must outlive its run.
    m_loadThread->disconnect(this);
    // A running loader stays listed until its thread finishes, then deletes itself and leaves the
    // list, so the destructor never deletes it twice.
    if (m_loadThread->isRunning()) {
        m_retiredLoaders.append(m_loadThread);
        BaseThumbnailThread *loader = m_loadThread;
        connect(loader, &QThread::finished, this, [this, loader]() {
            m_retiredLoaders.removeOne(loader);
            loader->deleteLater();
        });
    } else {
        delete m_loadThread;
    }
    m_loadThread = nullptr;
}

void ImageEditer::showCompare(QString path)
{
    retireLoader();
    // showImage clears this flag, so a picture arriving after the photo changed is dropped.
    m_singleComparePending = true;
    m_loadThread = new BaseThumbnailThread(path, 0, 0);
    connect(m_loadThread, &BaseThumbnailThread::finishScale, this, &ImageEditer::onFinishLoad);
    m_loadThread->start(QThread::InheritPriority);
}

void ImageEditer::onFinishLoad(QImage image)
{
    if (!m_singleComparePending)
        return;
    m_singleComparePending = false;
    m_mode = 2;
    m_cmpImages.clear();
    const PHOTOTYPE album = ImageData::getInstance()->getType();
    // The shown photo goes left in the raw album and right in the finished album. In any other
    // album nothing is added, and mode 2 then paints only black.
    if (album == PHOTO_RAW)
        m_cmpImages << m_image << image;
    else if (album == PHOTO_FINE)
        m_cmpImages << image << m_image;
    update();
}

void ImageEditer::showCompare(QList<QString> paths)
{
    m_cmpImages.clear();
    m_comparePaths = paths;
    for (int i = 0; i < paths.size(); ++i) {
        // Each cell gets a null placeholder first, so the grid paints a loading text until its
        // picture arrives; the mode becomes 2 only with the first picture.
        QThreadPool::globalInstance()->start(new ThumbnailThread(i, paths.at(i), this));
        m_cmpImages.append(QImage());
    }
}

void ImageEditer::onFinishLoadCmpImage(QImage image, int index)
{
    if (index < 0 || index >= m_comparePaths.size() || index >= m_cmpImages.size())
        return;
    // A picture of an earlier grid may arrive for a cell the present grid also has.
    const QString madeOf = ThumbnailThread::replyFileName();
    // When the reply names a file other than this cell's path, the picture belongs to an earlier
    // grid. An empty reply name skips this check.
    if (!madeOf.isEmpty() && madeOf != QFileInfo(m_comparePaths.at(index)).fileName())
        return;
    m_mode = 2;
    m_cmpImages[index] = image;
    update();
}

// ---- transitions ----------------------------------------------------------------------

void ImageEditer::iniTimer()
{
    // Each frame of the time line calls slot_timeOut.
    m_timeLine = ViewerSteps::transitionTimeLine(this);
    connect(m_timeLine, &QTimeLine::frameChanged, this, &ImageEditer::slot_timeOut);
}

void ImageEditer::startDraw(const QImage &image, QRect crop, PHOTOTYPE type, bool ellipse, int effect)
{
    m_mode = 5;
    m_image = image;
    m_picType = type;
    m_effect = effect;
    m_animEllipse = ellipse;
    m_animTrimRect = crop;
    m_isAnimating = true;
    m_animImage = screenFitted(image);
    // One frame covers eight rows: a picture 1078 pixels high gives frames 0 to 134.
    m_timeLine->setFrameRange(0, m_animImage.height() / 8);
    // Stopping first restarts from frame 0 when a transition is already running.
    m_timeLine->stop();
    m_timeLine->start();
}

void ImageEditer::slot_timeOut(int frame)
{
    const int h = m_animImage.height();
    // Adding the remainder makes the last frame reach the full height: 8×134+6 = 1078.
    m_animValue = 8 * frame + h % 8;
    if (frame == h / 8) {
        m_isAnimating = false;
        // The browse view then holds the screen-fitted copy, not the full original image passed
        // in.
        showImage(m_animImage.copy(), m_animTrimRect, m_picType, m_animEllipse);
        return;
    }
    update();
}

// ---- painting -------------------------------------------------------------------------

void ImageEditer::paintEvent(QPaintEvent *)
{
    // The black background is painted first, and it is all that is painted when there is no photo.
    QPainter painter(this);
    drawBlackBackgroud(painter);
    if (m_image.isNull())
        return;
    switch (m_mode) {
    case 1:
        drawClipModePixmap(painter);
        break;
    case 2:
        // Any two-picture comparison, a two-path grid included, is drawn as halves with the raw
        // and finished labels.
        if (m_cmpImages.size() == 2)
            drawCompareModePixmap(painter);
        else
            drawMultiCompareModePixmap(painter);
        break;
    case 3:
        break;
    case 4:
        drawCircleClipModePixmap(painter);
        break;
    case 5:
        drawAnimPixmap(painter);
        break;
    default:
        drawBrosweModePixmap(painter);
        break;
    }
}

void ImageEditer::drawBlackBackgroud(QPainter &painter)
{
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.drawRect(rect());
    painter.setBrush(Qt::NoBrush);
}

void ImageEditer::drawBrosweModePixmap(QPainter &painter)
{
    // A resized canvas refits the picture; an unchanged one reuses the last fit.
    if (m_scaleLevel == 0 && m_browseFittedFor != size())
        scaleImage(0);
    // Pan is the drag since the last paint plus the stored offset, clamped so the picture cannot
    // leave the canvas.
    const int W = width();
    const int H = height();
    const int w = m_showImage.width();
    const int h = m_showImage.height();
    const QPoint pan = CropGeometry::clampedPan(
        size(), m_showImage.size(), m_movePoint - m_pressPoint + QPoint(m_offsetX, m_offsetY));
    m_offsetX = pan.x();
    m_offsetY = pan.y();
    // The drag is used up here, so the next paint adds only new mouse movement.
    m_pressPoint = m_movePoint;
    painter.drawImage(QPoint((W - w) / 2 + pan.x(), (H - h) / 2 + pan.y()), m_showImage);
}

void ImageEditer::drawClipModePixmap(QPainter &painter)
{
    painter.drawImage(CropGeometry::pictureOrigin(size(), m_showImage.size()), m_showImage);
    drawClipFrame(painter, false);
}

void ImageEditer::drawCircleClipModePixmap(QPainter &painter)
{
    painter.drawImage(CropGeometry::pictureOrigin(size(), m_showImage.size()), m_showImage);
    drawClipFrame(painter, true);
}

void ImageEditer::drawClipFrame(QPainter &painter, bool ellipse)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::red, 2));
    // The ellipse sits inside the frame's rectangle, and the rectangle is drawn in both shapes.
    if (ellipse)
        painter.drawEllipse(m_clipRect);
    painter.drawRect(m_clipRect);

    const QPoint tl = m_clipRect.topLeft();
    const QPoint tr = m_clipRect.topRight();
    const QPoint bl = m_clipRect.bottomLeft();
    const QPoint br = m_clipRect.bottomRight();
    const QPoint c((tl.x() + tr.x()) / 2, (tl.y() + bl.y()) / 2);
    painter.setPen(QPen(Qt::red, 1));
    // A 20-pixel square and a 40-pixel cross mark the frame's centre.
    painter.drawRect(QRect(c - QPoint(10, 10), QSize(20, 20)));
    painter.drawLine(c.x() - 20, c.y(), c.x() + 20, c.y());
    painter.drawLine(c.x(), c.y() - 20, c.x(), c.y() + 20);

    // The corner handles are 6-pixel points set 3 pixels inside each corner.
    painter.setPen(QPen(Qt::red, 6));
    painter.drawPoint(tl + QPoint(3, 3));
    painter.drawPoint(tr + QPoint(-3, 3));
    painter.drawPoint(bl + QPoint(3, -3));
    painter.drawPoint(br + QPoint(-3, -3));
}

void ImageEditer::drawCompareModePixmap(QPainter &painter)
{
    const int W = width();
    const int H = height();
    painter.setPen(QPen(Qt::red, 2));
    const QImage &left = m_cmpImages.at(0);
    if (!left.isNull()) {
        // CompareLayout places each picture within its half; a missing picture gets a text in that
        // half instead.
        const QRect place = CompareLayout::leftHalf(size(), left.size());
        painter.drawImage(
            place.topLeft(), left.scaled(place.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        painter.drawText(QRect(0, 0, W / 2, H), Qt::AlignCenter, QStringLiteral("毛底照片不存在"));
    }
    const QImage &right = m_cmpImages.at(1);
    if (!right.isNull()) {
        const QRect place = CompareLayout::rightHalf(size(), right.size());
        painter.drawImage(
            place.topLeft(), right.scaled(place.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        painter.drawText(QRect(W / 2, 0, W / 2, H), Qt::AlignCenter, QStringLiteral("成品照片不存在"));
    }
}

void ImageEditer::drawMultiCompareModePixmap(QPainter &painter)
{
    const int n = m_cmpImages.size();
    if (n == 0)
        return;
    // Cells are laid out in a k-by-k grid, with row-major cell indexes.
    const int k = CompareLayout::gridSide(n);
    painter.setPen(QPen(Qt::red, 1));
    for (int i = 0; i < n; ++i) {
        const QRect cell = CompareLayout::cell(size(), k, i);
        const QImage &image = m_cmpImages.at(i);
        if (image.isNull()) {
            painter.drawText(cell, Qt::AlignCenter, QStringLiteral("正在加载..."));
            continue;
        }
        const QRect place = CompareLayout::placeInCell(cell, image.size());
        painter.drawImage(
            place.topLeft(), image.scaled(place.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The separating lines use integer cell sizes, so they can stray a pixel from the cells
    // CompareLayout returns.
    const int cw = width() / k;
    const int ch = height() / k;
    painter.setPen(QPen(Qt::darkGray, 1));
    for (int i = 1; i < k; ++i) {
        painter.drawLine(0, i * ch, width(), i * ch);
        painter.drawLine(i * cw, 0, i * cw, height());
    }
}

void ImageEditer::drawAnimPixmap(QPainter &painter)
{
    if (m_animImage.isNull())
        return;
    // m_animValue tells the mask how far the new picture has been revealed.
    TransitionMask::paint(painter, TransitionMask::canvasPattern(m_effect), size(), m_animImage, m_animValue);
}

// ---- mouse ----------------------------------------------------------------------------

void ImageEditer::mousePressEvent(QMouseEvent *event)
{
    // Comparison and home views take no presses.
    if (m_mode == 2 || m_mode == 3)
        return;
    m_isPressed = true;
    // In crop mode, the zone under the press decides what the drag does; otherwise the press
    // starts a pan.
    if (inCropMode())
        m_mousePos = getMousePositionInClipRect(event->x(), event->y());
    else
        setCursor(Qt::ClosedHandCursor);
    m_pressPoint = event->pos();
    m_movePoint = event->pos();
}

void ImageEditer::mouseMoveEvent(QMouseEvent *event)
{
    // The position is emitted in every mode, before compare and home views return.
    emit sendMouseMove(event->x(), event->y());
    if (m_mode == 2 || m_mode == 3)
        return;
    // Without a pressed button, only the cursor shape is updated.
    if (!m_isPressed) {
        if (inCropMode())
            m_mousePos = getMousePositionInClipRect(event->x(), event->y());
        else
            setCursor(Qt::OpenHandCursor);
        return;
    }
    m_movePoint = event->pos();
    if (inCropMode())
        moveClipRect();
    update();
}

void ImageEditer::mouseReleaseEvent(QMouseEvent *event)
{
    if (inCropMode()) {
        m_mousePos = getMousePositionInClipRect(event->x(), event->y());
        update();
    } else if (m_mode != 2 && m_mode != 3) {
        setCursor(Qt::OpenHandCursor);
    }
    m_isPressed = false;
    // The points are reset so the next paint adds no leftover pan.
    clearPoints();
}
