/*
 * Builds a two-pane test widget, with an ImageEditer canvas and an OpenGlWidget preview each in a
 * resizable, centred scroll area, and shows the library's current photo on the canvas. showCurrent
 * and next may draw a smaller file at once, then hand a larger file to a ThumbnailThread on the
 * global thread pool, and loadFinished takes the picture back. m_loadToken and m_currentName tie a
 * finished load to the photo that is still current.
 */
#include "viewerharness.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "photos/imagedata.h"
#include "photos/imageediter.h"
#include "photos/imageoperation.h"
#include "photos/openglwidget.h"
#include "photos/thumbnailthread.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QThreadPool>

ViewerHarness::ViewerHarness(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvasArea = new QScrollArea(this);
    m_canvasArea->setWidgetResizable(true);
    m_canvasArea->setAlignment(Qt::AlignCenter);
    m_canvas = new ImageEditer(m_canvasArea);
    m_canvasArea->setWidget(m_canvas);
    // Stretch factors 3 and 2 give the canvas three fifths of the width and the preview two
    // fifths.
    layout->addWidget(m_canvasArea, 3);

    m_previewArea = new QScrollArea(this);
    m_previewArea->setWidgetResizable(true);
    m_previewArea->setAlignment(Qt::AlignCenter);
    m_previewArea->setAcceptDrops(true);
    // Created without a parent; QScrollArea::setWidget below takes ownership of it.
    m_preview = new OpenGlWidget();
    m_preview->setAcceptDrops(true);
    m_previewArea->setWidget(m_preview);
    layout->addWidget(m_previewArea, 2);
}

void ViewerHarness::queueLoad(const QString &path, bool isOriginal)
{
    QThreadPool::globalInstance()->start(new ThumbnailThread(this, path, isOriginal, false, m_loadToken));
}

void ViewerHarness::showCurrent()
{
    // Bumped before anything is queued, so a load still running for an earlier photo carries an
    // older token and loadFinished drops it.
    ++m_loadToken;
    const Image photo = ImageData::getInstance()->getCurrentImage();
    m_currentName = photo.GetImageName();
    // Modes 0 and 4 draw the photo file at once at its own size (empty QSize). Mode 0 then queues
    // the big image as original, and mode 4 queues the middle image as not original. Mode 1 queues
    // only the big image, and any other mode shows nothing.
    if (Config::show_mode == 0 || Config::show_mode == 4) {
        m_canvas->showImage(ImageOperation::loadImage(photo.GetImagePath(), QSize()), photo.GetImageName(),
            photo.GetTrimrc(), photo.GetPicType(), photo.isEllipse(), 0);
        queueLoad(Config::show_mode == 0 ? photo.GetBigImagePath() : photo.GetMiddleImagePath(),
            Config::show_mode == 0);
    } else if (Config::show_mode == 1) {
        queueLoad(photo.GetBigImagePath(), true);
    }
}

void ViewerHarness::next()
{
    ImageData::getInstance()->iteratorMoveNext();
    showCurrent();
}

void ViewerHarness::loadFinished(QImage img, QString imgPath, bool, int loadToken)
{
    // Example: after two quick calls to next the token is 2, so a result tagged 1 returns here. So
    // does a null image, or one whose file name is not the current photo's name.
    if (loadToken != m_loadToken || img.isNull() || FileOperation::getFileName(imgPath) != m_currentName)
        return;
    const Image photo = ImageData::getInstance()->getCurrentImage();
    m_canvas->showImage(
        img, photo.GetImageName(), photo.GetTrimrc(), photo.GetPicType(), photo.isEllipse(), 0);
}
