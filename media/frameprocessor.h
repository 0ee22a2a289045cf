#pragma once

#include <QObject>
#include <QVector>
#include <QVideoFrame>

// Counts the brightness levels of one video frame; lives on the histogram's worker thread.
class FrameProcessor : public QObject
{
    Q_OBJECT
public slots:
    void processFrame(QVideoFrame frame, int levels);

signals:
    // One value per level, the fullest level 1; all zeros when the frame could not be read.
    void histogramReady(QVector<qreal> histogram);
};
