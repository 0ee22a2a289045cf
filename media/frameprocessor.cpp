/*
 * Turns a video frame into a brightness histogram with the requested number of bins, normalised so
 * the fullest bin is 1.0, and emits it. YUV420P and NV12 frames are counted straight from their
 * luminance plane. Every other format is wrapped as a QImage, converted to RGB32 and counted by
 * its grey value. An unmappable or malformed frame still emits an all-zero histogram of the
 * requested size.
 */
#include "media/frameprocessor.h"

#include <QImage>

#include <algorithm>

namespace
{
void countLuminancePlane(const QVideoFrame &frame, QVector<qreal> &histogram)
{
    const int levels = histogram.size();
    const int width = frame.width();
    const int height = frame.height();
    const int stride = frame.bytesPerLine();
    // A frame whose declared plane does not fit its buffer is not read at all.
    if (width <= 0 || height <= 0 || stride < width || qint64(stride) * height > frame.mappedBytes())
        return;
    const uchar *line = frame.bits();
    for (int y = 0; y < height; ++y, line += stride) {
        for (int x = 0; x < width; ++x)
            histogram[(line[x] * levels) >> 8] += 1.0;
    }
}

void countImage(const QVideoFrame &frame, QVector<qreal> &histogram)
{
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(frame.pixelFormat());
    if (format == QImage::Format_Invalid)
        return;
    const int stride = frame.bytesPerLine();
    if (frame.width() <= 0 || frame.height() <= 0 || qint64(stride) * frame.height() > frame.mappedBytes())
        return;
    // The frame's own line length, so padded lines are not read as pixels.
    const QImage wrapped(frame.bits(), frame.width(), frame.height(), stride, format);
    const QImage image = wrapped.convertToFormat(QImage::Format_RGB32);
    const int levels = histogram.size();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            histogram[(qGray(line[x]) * levels) >> 8] += 1.0;
    }
}
} // namespace

void FrameProcessor::processFrame(QVideoFrame frame, int levels)
{
    // A negative or zero level count gives an empty histogram, which is emitted without the frame
    // being mapped; this also keeps max_element off an empty range.
    QVector<qreal> histogram(qMax(0, levels));
    if (!histogram.isEmpty() && frame.map(QAbstractVideoBuffer::ReadOnly)) {
        if (frame.pixelFormat() == QVideoFrame::Format_YUV420P
            || frame.pixelFormat() == QVideoFrame::Format_NV12)
            countLuminancePlane(frame, histogram);
        else
            countImage(frame, histogram);
        const qreal fullest = *std::max_element(histogram.constBegin(), histogram.constEnd());
        if (fullest > 0) {
            for (qreal &value : histogram)
                value /= fullest;
        }
        frame.unmap();
    }
    emit histogramReady(histogram);
}
