/*
 * Sets up the video surface on a black background and maps keys and double clicks to full screen
 * and to a play-or-pause signal; keys it does not use go on to QVideoWidget.
 */
#include "media/videowidget.h"

#include <QKeyEvent>
#include <QMouseEvent>

VideoWidget::VideoWidget(QWidget *parent)
    : QVideoWidget(parent)
{
    // The Ignored size policy lets the layout size the picture instead of the video's own size
    // hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoWidget::mousePressEvent(QMouseEvent *event)
{
    QVideoWidget::mousePressEvent(event);
}

void VideoWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    setFullScreen(!isFullScreen());
    event->accept();
}

void VideoWidget::keyPressEvent(QKeyEvent *event)
{
    // Esc outside full screen is not handled here and falls through to the base class.
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        setFullScreen(false);
        event->accept();
        return;
    }
    // The keypad's Enter only; Return is left to the base class.
    if (event->key() == Qt::Key_Enter && (event->modifiers() & Qt::AltModifier)) {
        setFullScreen(!isFullScreen());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        emit setStartOrPaus();
        event->accept();
        return;
    }
    QVideoWidget::keyPressEvent(event);
}
