/*
 * Draws one picture on black in one of two modes. In browse mode (m_mode 0) the picture is fitted
 * to the canvas, zoomed by level and dragged with the mouse. In transition mode (m_mode 5) a
 * screen-fitted copy is revealed through a mask as the timeline advances. startAnim starts the
 * timeline, and its last frame returns to browsing with pan and zoom reset. Painting reads the
 * drag positions the mouse handlers store and turns them into the kept pan.
 */
#include "photos/animimageview.h"

#include "photos/cropgeometry.h"
#include "photos/picturefit.h"
#include "photos/transitionmask.h"
#include "photos/viewersteps.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimeLine>

AnimImageView::AnimImageView(QWidget *parent)
    : QLabel(parent)
{
    setMouseTracking(true);
    iniTimer();
}

void AnimImageView::iniTimer()
{
    m_timeLine = ViewerSteps::transitionTimeLine(this);
    connect(m_timeLine, &QTimeLine::frameChanged, this, &AnimImageView::slot_timeOut);
}

QImage AnimImageView::screenFitted() const
{
    const QSize screen = QApplication::primaryScreen()->geometry().size() - QSize(2, 2);
    return PictureFit::fitted(m_sourceImage, screen);
}

void AnimImageView::showImage(QImage image, QString name, int transition)
{
    PictureFit::release(m_sourceImage);
    m_sourceImage = image;
    // A picture arriving mid-transition under the same name only replaces the animated copy; any
    // other arrival resets to browsing at level 0.
    if (m_isAnimating && transition != 0 && name == m_imageName)
        m_shownImage = screenFitted();
    else
        startBrowser();
    m_imageName = name;
}

void AnimImageView::startBrowser()
{
    m_mode = 0;
    m_offsetX = m_offsetY = 0;
    m_scaleLevel = 0;
    m_fittedFor = QSize();
    scaleImage(0);
    update();
}

void AnimImageView::startAnim(int type)
{
    m_mode = 5;
    m_animType = type;
    m_isAnimating = true;
    m_shownImage = screenFitted();
    // One frame per 8 rows of the fitted picture; stopping before starting restarts a transition
    // that is already running.
    m_timeLine->setFrameRange(0, m_shownImage.height() / 8);
    m_timeLine->stop();
    m_timeLine->start();
}

void AnimImageView::slot_timeOut(int frame)
{
    const int h = m_shownImage.height();
    // The remainder makes the last frame reach exactly the full height: for h = 1085, frames run
    // from 0 to 135, and frame 135 gives 1080 + 5 = 1085.
    m_animProgress = frame * 8 + h % 8;
    if (frame == h / 8) {
        startBrowser();
        m_isAnimating = false;
        return;
    }
    update();
}

void AnimImageView::scaleLarge()
{
    zoom(1);
}

void AnimImageView::scaleSmall()
{
    zoom(-1);
}

void AnimImageView::zoom(int step)
{
    if (m_mode != 0)
        return;
    m_scaleLevel = ViewerSteps::zoomed(m_scaleLevel, step);
    scaleImage(m_scaleLevel);
    update();
}

QImage AnimImageView::scaleImage(int level)
{
    if (m_sourceImage.isNull()) {
        m_shownImage = QImage();
        return m_shownImage;
    }
    m_shownImage = PictureFit::fitted(m_sourceImage, ViewerSteps::zoomBox(size(), level));
    // Only a level-0 fit records the canvas size it was made for, so zoomed fits are not redone
    // when the canvas is resized.
    m_fittedFor = level == 0 ? size() : QSize();
    return m_shownImage;
}

void AnimImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBlackBackgroud(painter);
    if (m_sourceImage.isNull())
        return;
    if (m_mode == 5)
        drawAnimPixmap(painter);
    else
        drawBrosweModePixmap(painter);
}

void AnimImageView::drawBlackBackgroud(QPainter &painter)
{
    painter.fillRect(rect(), Qt::black);
}

void AnimImageView::drawBrosweModePixmap(QPainter &painter)
{
    if (m_scaleLevel == 0 && m_fittedFor != size())
        scaleImage(0);
    // The drag since the last paint is added to the kept offset and then clamped. For example, an
    // offset of (10,0) with the mouse moved from (100,100) to (130,100) asks for (40,0).
    const QPoint pan = CropGeometry::clampedPan(
        size(), m_shownImage.size(), m_currentPos - m_pressPos + QPoint(m_offsetX, m_offsetY));
    painter.translate(pan);
    m_offsetX = pan.x();
    m_offsetY = pan.y();
    // Marks the drag as used up, so the next paint adds only the movement that came after it.
    m_pressPos = m_currentPos;
    painter.drawImage(CropGeometry::pictureOrigin(size(), m_shownImage.size()), m_shownImage);
}

void AnimImageView::drawAnimPixmap(QPainter &painter)
{
    TransitionMask::paint(
        painter, TransitionMask::fullScreenPattern(m_animType), size(), m_shownImage, m_animProgress);
}

void AnimImageView::mousePressEvent(QMouseEvent *event)
{
    m_isPressed = true;
    setCursor(Qt::ClosedHandCursor);
    m_pressPos = event->pos();
    m_currentPos = event->pos();
}

void AnimImageView::mouseMoveEvent(QMouseEvent *event)
{
    emit sendMouseMove(event->x(), event->y());
    if (m_isPressed) {
        m_currentPos = event->pos();
        update();
    } else {
        setCursor(Qt::OpenHandCursor);
    }
}

void AnimImageView::mouseReleaseEvent(QMouseEvent *)
{
    setCursor(Qt::OpenHandCursor);
    m_isPressed = false;
}
