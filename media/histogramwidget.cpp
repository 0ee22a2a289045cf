/*
 * Shows a brightness histogram of the latest video frame. processFrame hands the frame to a
 * FrameProcessor on a low-priority worker thread, and its histogramReady result comes back to
 * setHistogram, which stores it and repaints. A busy flag allows one counting job at a time.
 */
#include "media/histogramwidget.h"

#include <QPainter>

HistogramWidget::HistogramWidget(QWidget *parent)
    : QWidget(parent)
{
    m_processor.moveToThread(&m_processorThread);
    // The result crosses threads through a queued signal, so its argument type has to be known to
    // the meta-type system.
    qRegisterMetaType<QVector<qreal>>("QVector<qreal>");
    connect(&m_processor, &FrameProcessor::histogramReady, this, &HistogramWidget::setHistogram);
    // Counting must never take time from playback or the user interface.
    m_processorThread.start(QThread::LowestPriority);
}

HistogramWidget::~HistogramWidget()
{
    m_processorThread.quit();
    m_processorThread.wait(10000);
}

void HistogramWidget::processFrame(QVideoFrame frame)
{
    // While a frame is being counted, new frames are dropped. setHistogram clears the flag when
    // the result arrives.
    if (m_isBusy)
        return;
    m_isBusy = true;
    const int levels = m_levels;
    FrameProcessor *processor = &m_processor;
    QMetaObject::invokeMethod(
        processor, [processor, frame, levels] { processor->processFrame(frame, levels); },
        Qt::QueuedConnection);
}

void HistogramWidget::setHistogram(QVector<qreal> histogram)
{
    m_isBusy = false;
    m_histogram = histogram;
    update();
}

void HistogramWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_histogram.isEmpty()) {
        painter.fillRect(rect(), QColor::fromRgb(0, 0, 0, 255));
        return;
    }
    // Each bar fills from its left edge to the right edge, and the next bar paints over the rest.
    // For example, 128 levels on a 256-pixel-wide widget give 2-pixel bars, and a value of 0.5 at
    // 100 pixels high gives 50 red pixels at the bottom.
    const qreal barWidth = width() / qreal(m_histogram.size());
    for (int i = 0; i < m_histogram.size(); ++i) {
        const int left = int(barWidth * i);
        const int barHeight = int(m_histogram.at(i) * height());
        painter.fillRect(left, 0, width() - left, height() - barHeight, Qt::black);
        painter.fillRect(left, height() - barHeight, width() - left, barHeight, Qt::red);
    }
}
