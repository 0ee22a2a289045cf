/*
 * Tests FrameProcessor's luminance histogram and HistogramWidget's drawing. Each helper frame goes
 * through histogramOf, which makes one processFrame call and takes the single histogramReady
 * emission. Results are scaled so that the fullest of the `levels` bins reads 1.0. The widget
 * tests grab the widget into an image and count pure red pixels, relying on a black background and
 * red bars. framesWhileBusyAreDropped instead drives the widget's own processFrame and waits for
 * its asynchronous result.
 */
#include "media/frameprocessor.h"
#include "media/histogramwidget.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{
// A uniform RGB32 frame. With 128 levels the rows expect grey divided by two: 128 lands in bin 64
// and 255 in bin 127.
QVideoFrame greyFrame(int grey, const QSize &size = QSize(64, 48))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(grey, grey, grey));
    return QVideoFrame(picture);
}

// A planar frame whose luminance plane holds the given bytes, line after line, with padding.
QVideoFrame lumaFrame(const QByteArray &luma, int width, QVideoFrame::PixelFormat format)
{
    // The height follows from the byte count, and each line gets 16 bytes of padding. Twice the
    // luma plane's size leaves room for the chroma of both YUV420P and NV12. Filling with 200
    // means any read of padding or chroma would show up in bin 100.
    const int height = luma.size() / width;
    const int stride = width + 16;
    const int bytes = stride * height * 2;
    QVideoFrame frame(bytes, QSize(width, height), stride, format);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    memset(frame.bits(), 200, size_t(frame.mappedBytes())); // padding and chroma must not count
    for (int y = 0; y < height; ++y)
        memcpy(frame.bits() + y * stride, luma.constData() + y * width, size_t(width));
    frame.unmap();
    return frame;
}

QVector<qreal> histogramOf(const QVideoFrame &frame, int levels = 128)
{
    FrameProcessor processor;
    QSignalSpy ready(&processor, &FrameProcessor::histogramReady);
    processor.processFrame(frame, levels);
    // Gives an empty vector unless the signal fired exactly once, so a missing or repeated
    // emission fails every comparison.
    return ready.count() == 1 ? ready.first().first().value<QVector<qreal>>() : QVector<qreal>();
}

// Counts only exact pure red, so anti-aliased or tinted pixels are not counted.
int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(255, 0, 0);
    }
    return count;
}
} // namespace

class TestHistogramWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void uniformFrameFillsOneLevel_data();
    void uniformFrameFillsOneLevel();
    void luminanceExtremes_data();
    void luminanceExtremes();
    void unreadableFramesGiveZeros();
    void plainBlackBeforeAResult();
    void framesWhileBusyAreDropped();
    void resultPaintsRedBars();
};

void TestHistogramWidget::initTestCase()
{
    // Lets QSignalSpy store the QVector<qreal> argument and lets value<> recover it.
    qRegisterMetaType<QVector<qreal>>("QVector<qreal>");
}

void TestHistogramWidget::uniformFrameFillsOneLevel_data()
{
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("level");
    QTest::newRow("black") << 0 << 0;
    QTest::newRow("mid grey") << 128 << 64;
    QTest::newRow("white") << 255 << 127;
}

void TestHistogramWidget::uniformFrameFillsOneLevel()
{
    QFETCH(int, grey);
    QFETCH(int, level);
    const QVector<qreal> histogram = histogramOf(greyFrame(grey));
    QCOMPARE(histogram.size(), 128);
    for (int i = 0; i < histogram.size(); ++i)
        QCOMPARE(histogram.at(i), i == level ? 1.0 : 0.0);
}

void TestHistogramWidget::luminanceExtremes_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("YUV420P") << int(QVideoFrame::Format_YUV420P);
    QTest::newRow("NV12") << int(QVideoFrame::Format_NV12);
}

void TestHistogramWidget::luminanceExtremes()
{
    QFETCH(int, format);
    // Three pixels of 255 and one of 1 in a 2 x 2 picture.
    const QByteArray luma("\xff\x01\xff\xff", 4);
    const QVector<qreal> histogram = histogramOf(lumaFrame(luma, 2, QVideoFrame::PixelFormat(format)));
    QCOMPARE(histogram.size(), 128);
    QCOMPARE(histogram.at(127), 1.0);
    // Luminance 1 falls into bin 0. Bins are scaled by the largest count, so three pixels give bin
    // 127 the value 1.0 and the one pixel gives bin 0 a third.
    QCOMPARE(histogram.at(0), 1.0 / 3.0);
    qreal others = 0;
    for (int i = 1; i < 127; ++i)
        others += histogram.at(i);
    QCOMPARE(others, 0.0);
}

void TestHistogramWidget::unreadableFramesGiveZeros()
{
    // No image format matches this one.
    QVideoFrame uyvy(64 * 48 * 2, QSize(64, 48), 64 * 2, QVideoFrame::Format_UYVY);
    // Frames that cannot be read still give 128 zeros rather than an empty vector; only a level
    // count of 0 gives an empty result.
    QCOMPARE(histogramOf(uyvy), QVector<qreal>(128, 0.0));
    QCOMPARE(histogramOf(QVideoFrame()), QVector<qreal>(128, 0.0));
    QVERIFY(histogramOf(greyFrame(100), 0).isEmpty());
    // A frame whose lines claim more than its buffer holds is not read.
    QVideoFrame lying(16, QSize(64, 48), 64, QVideoFrame::Format_YUV420P);
    QCOMPARE(histogramOf(lying), QVector<qreal>(128, 0.0));

    HistogramWidget widget;
    widget.resize(128, 40);
    // An all-zero histogram draws no bar at all.
    widget.setHistogram(QVector<qreal>(128, 0.0));
    QCOMPARE(redPixels(widget.grab().toImage()), 0);
}

void TestHistogramWidget::plainBlackBeforeAResult()
{
    HistogramWidget widget;
    widget.resize(100, 50);
    // Before any setHistogram call, the widget paints nothing but black.
    const QImage shot = widget.grab().toImage();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            QCOMPARE(shot.pixel(x, y), qRgb(0, 0, 0));
    }
}

void TestHistogramWidget::framesWhileBusyAreDropped()
{
    HistogramWidget widget;
    // Both arrive before the first result can: the second is not kept for later.
    widget.processFrame(greyFrame(0));
    widget.processFrame(greyFrame(255));
    // QTRY waits for the asynchronous result. The 300 ms wait then shows that the white frame is
    // never processed afterwards.
    QTRY_VERIFY(!widget.histogram().isEmpty());
    QCOMPARE(widget.histogram().at(0), 1.0);
    QTest::qWait(300);
    QCOMPARE(widget.histogram().at(0), 1.0);
    QCOMPARE(widget.histogram().at(127), 0.0);

    // Once the result is in, the next frame is taken.
    widget.processFrame(greyFrame(255));
    QTRY_COMPARE(widget.histogram().at(127), 1.0);
}

void TestHistogramWidget::resultPaintsRedBars()
{
    HistogramWidget widget;
    widget.resize(128, 40);
    QVector<qreal> histogram(128, 0.0);
    histogram[10] = 1.0; // full height
    histogram[100] = 0.5; // half height
    widget.setHistogram(histogram);
    const QImage shot = widget.grab().toImage();
    QCOMPARE(shot.pixel(10, 0), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(10, 39), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(100, 39), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(100, 5), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(50, 39), qRgb(0, 0, 0));
    // The width of 128 matches the level count, so each bin is one pixel wide. That gives 40 rows
    // for bin 10 plus 20 rows, from row 20 down, for bin 100, which is why (100, 5) stays black.
    QCOMPARE(redPixels(shot), 40 + 20);
}

QTEST_MAIN(TestHistogramWidget)
#include "tst_histogramwidget.moc"
