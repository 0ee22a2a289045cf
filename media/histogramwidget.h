#pragma once

#include "media/frameprocessor.h"

#include <QThread>
#include <QVector>
#include <QWidget>

// Red bars of the brightness levels of the last video frame it was given, on black. One frame
// at a time is counted on a worker thread; frames that come meanwhile are dropped.
class HistogramWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HistogramWidget(QWidget *parent = nullptr);
    ~HistogramWidget() override;

    QVector<qreal> histogram() const { return m_histogram; }

public slots:
    void processFrame(QVideoFrame frame);
    void setHistogram(QVector<qreal> histogram);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<qreal> m_histogram;
    int m_levels = 128;
    FrameProcessor m_processor;
    QThread m_processorThread;
    bool m_isBusy = false;
};
