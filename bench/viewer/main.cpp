// Time from a "next" step to the new picture on screen, in the full-screen viewer and on the
// photo canvas, for each loading mode, against the bare decode of the same files.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" viewer-bench [corpus folder] [steps]
//
// The corpus is the thumbnail benchmark's: camera-sized JPEGs made from the wallpapers.

#include "../corpus.h"
#include "../stallwatch.h"
#include "core/config.h"
#include "core/dirserver.h"
#include "photos/animimageview.h"
#include "photos/fullscreenview.h"
#include "photos/imagedata.h"
#include "photos/imageediter.h"
#include "photos/imageoperation.h"
#include "viewerharness.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

double bareDecode(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    QImageReader reader(path);
    const QImage image = reader.read();
    return image.isNull() ? -1 : clock.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Notes each paint of a canvas after it has painted, with what it showed.
class PaintWatch : public QObject
{
public:
    std::function<void(const QString &, const QSize &)> painted;
    std::function<QString()> name;
    std::function<QSize()> source;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        static_cast<QObject *>(watched)->event(event);
        if (painted)
            painted(name(), source());
        return true;
    }
};

struct StepTimes {
    QList<double> first;
    QList<double> final;
    double stall = 0;
};

// Steps `steps` times; for each, the time until a picture of the new photo is painted and
// until one of `finalSize(name)` is painted.
StepTimes measure(QWidget *canvas, PaintWatch &watch, const std::function<void()> &step,
    const std::function<QSize(const QString &)> &finalSize, int steps)
{
    StepTimes times;
    StallWatch stalls;
    for (int i = 0; i < steps; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        QString expected;
        double first = -1;
        double final = -1;
        QElapsedTimer clock;
        watch.painted = [&](const QString &name, const QSize &source) {
            if (name != expected)
                return;
            const double now = clock.nsecsElapsed() / 1e6;
            if (first < 0)
                first = now;
            if (final < 0 && source == finalSize(name))
                final = now;
        };
        stalls.start();
        clock.start();
        step();
        expected = ImageData::getInstance()->getCurrentImage().GetImageName();
        canvas->update();
        while (final < 0 && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        times.stall = std::max(times.stall, stalls.stop());
        times.first.append(first);
        times.final.append(final);
    }
    watch.painted = nullptr;
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    const QString order = work.filePath(QStringLiteral("order/"));
    const int steps = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 6;

    // A kept folder is reused: only missing photos are made (the thumbnail benchmark's
    // --corpus folder serves as well).
    const QString folder
        = argc > 1 ? QString::fromLocal8Bit(argv[1]) : work.filePath(QStringLiteral("corpus"));
    Corpus made(folder, steps + 1);
    std::printf("corpus of camera-sized JPEGs in %s...\n", qPrintable(folder));
    if (!made.make())
        return 1;
    QStringList corpus = made.files();
    corpus = corpus.mid(0, std::max(steps + 1, 2));

    DirServer::setOrderPath(order);
    // The thumbnail writers expect the folders of an order to be there.
    for (const QString &album : { DirServer::getFineImagePath(), DirServer::getFineImageSmallThumbPath(),
             DirServer::getFineImageMidThumbPath(), DirServer::getFineImageThumbPath100() })
        QDir().mkpath(album);
    for (const QString &file : qAsConst(corpus))
        QFile::link(file, DirServer::getFineImagePath() + QFileInfo(file).fileName().toLower());
    ImageData *library = ImageData::getInstance();
    library->importImage(PHOTO_FINE);
    QList<Image> photos = library->getImagelist(SELE_ALL);
    QtConcurrent::blockingMap(photos, [](const Image &photo) { ImageOperation::thumbPicture(photo, 100); });

    // Bare decodes, one thread, of exactly the files the viewers show.
    QList<double> bareSmall, bareMiddle, bareOriginal;
    QHash<QString, QSize> originalSize, middleSize, smallSize;
    for (const Image &photo : qAsConst(photos)) {
        bareSmall.append(bareDecode(photo.GetImagePath()));
        bareMiddle.append(bareDecode(photo.GetMiddleImagePath()));
        bareOriginal.append(bareDecode(photo.GetBigImagePath()));
        originalSize[photo.GetImageName()] = QImageReader(photo.GetBigImagePath()).size();
        middleSize[photo.GetImageName()] = QImageReader(photo.GetMiddleImagePath()).size();
        smallSize[photo.GetImageName()] = QImageReader(photo.GetImagePath()).size();
    }
    const double small = median(bareSmall), middle = median(bareMiddle), original = median(bareOriginal);
    std::printf("%d photos, %s, %d pool threads\n", int(photos.size()),
        qPrintable(QStringLiteral("%1x%2")
                       .arg(originalSize.begin().value().width())
                       .arg(originalSize.begin().value().height())),
        QThreadPool::globalInstance()->maxThreadCount());
    std::printf("bare decode (QImageReader, one thread): small %.1f ms, middle %.1f ms, original %.1f ms\n\n",
        small, middle, original);

    struct Mode {
        int value;
        const char *label;
    };
    const Mode modes[] = { { 0, "缩略图+原图 (0)" }, { 4, "缩略图+中图 (4)" }, { 1, "只原图 (1)" } };
    auto report = [&](const char *viewer, const Mode &mode, const StepTimes &t) {
        const double first = median(t.first);
        const double final = median(t.final);
        const bool mid = mode.value == 4;
        const double firstBare = mode.value == 1 ? original : small;
        const double finalBare = mid ? middle : original;
        std::printf(
            "%-10s %-20s first picture %7.1f ms (%.2fx bare %s)  %s %7.1f ms (%.2fx bare)  longest GUI stall "
            "%.1f ms\n",
            viewer, mode.label, first, first / firstBare, mode.value == 1 ? "original" : "small",
            mid ? "middle  " : "original", final, final / finalBare, t.stall);
    };

    for (const Mode &mode : modes) {
        Config::show_mode = mode.value;
        library->setIterator(0, SELE_ALL);
        auto *viewer = new FullScreenView();
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->showFullScreen();
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        PaintWatch watch;
        watch.name = [viewer]() { return viewer->canvas()->imageName(); };
        watch.source = [viewer]() { return viewer->canvas()->sourceImage().size(); };
        viewer->canvas()->installEventFilter(&watch);
        const StepTimes t = measure(
            viewer->canvas(), watch,
            [viewer]() {
                QKeyEvent right(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
                QApplication::sendEvent(viewer, &right);
            },
            [&](const QString &name) {
                return mode.value == 4 ? middleSize.value(name) : originalSize.value(name);
            },
            steps);
        report("fullscreen", mode, t);
        viewer->canvas()->removeEventFilter(&watch);
        viewer->close();
        QApplication::processEvents();
    }

    ViewerHarness harness;
    harness.resize(1600, 900);
    harness.show();
    for (const Mode &mode : modes) {
        Config::show_mode = mode.value;
        library->setIterator(0, SELE_ALL);
        harness.showCurrent();
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        PaintWatch watch;
        watch.name = [&harness]() { return harness.canvas()->shownPath(); };
        watch.source = [&harness]() { return harness.canvas()->originalSize(); };
        harness.canvas()->installEventFilter(&watch);
        const StepTimes t = measure(
            harness.canvas(), watch, [&harness]() { harness.next(); },
            [&](const QString &name) {
                return mode.value == 4 ? middleSize.value(name) : originalSize.value(name);
            },
            steps);
        report("canvas", mode, t);
        harness.canvas()->removeEventFilter(&watch);
    }
    return 0;
}
