// Time from a "next" step to the new picture on screen, in the full-screen viewer, on the photo
// canvas and in the selection window's viewer pane (on an order of 1,500 photos, also stepped ten
// times a second), for each loading mode, against the bare decode of the same files; then the
// time from a click on a row or a thumbnail of the selection window's album panel to the clicked
// photo's picture, beside the pane's ">>", with the number of decodes of the picture per click.
// Exits non-zero when a click decodes its picture other than once.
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
#include "photos/productdata.h"
#include "photos/thumbnailchain.h"
#include "selection/photooperation.h"
#include "selection/photoview.h"
#include "selection/selectphotoview.h"
#include "testutils.h"
#include "viewerharness.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>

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
    // The most processor time the GUI thread spent in one of its stalls: on a busy machine a
    // stall can be mostly waiting for a core.
    double stallCpu = 0;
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
        times.stallCpu = std::max(times.stallCpu, stalls.longestCpuMs());
        times.first.append(first);
        times.final.append(final);
    }
    watch.painted = nullptr;
    return times;
}

// The sizes of the pictures a viewer ends on, by photo: the original, or the middle preview in
// loading mode 4.
struct FinalSizes {
    QHash<QString, QSize> original;
    QHash<QString, QSize> middle;

    QSize of(int mode, const QString &name) const
    {
        return mode == 4 ? middle.value(name) : original.value(name);
    }
    // Makes the photos' thumbnails where missing and reads the sizes.
    static FinalSizes withThumbnails(const QList<Image> &photos)
    {
        QtConcurrent::blockingMap(
            photos, [](const Image &photo) { ThumbnailChain::forPhoto(photo).makeMissing(); });
        FinalSizes sizes;
        for (const Image &photo : photos) {
            sizes.original[photo.GetImageName()] = QImageReader(photo.GetBigImagePath()).size();
            sizes.middle[photo.GetImageName()] = QImageReader(photo.GetMiddleImagePath()).size();
        }
        return sizes;
    }
};

// As many photos as the album benchmark's order; the pane is stepped through its first ones.
const int kOrderPhotos = 1500;
// No step of the viewer pane may hold the GUI thread longer, in any loading mode.
const double kStallGoal = 50;
// A click costs what a step costs: its final picture within this factor of the ">>" step's.
const double kClickGoal = 1.2;
// Steps at ten a second, as a user holding the next key.
const int kQuickSteps = 30;
const int kQuickInterval = 100;

struct Mode {
    int value;
    const char *label;
};

// The selection window's viewer pane on an order of kOrderPhotos links to the corpus files.
template <typename Report>
int measurePane(const QStringList &corpus, int steps, const Mode (&modes)[3], const Report &report)
{
    // The crop chooser asks a server for its sizes; there is none here, and its box must not wait.
    ScriptedMessageBoxes boxes;
    QTemporaryDir work;
    DirServer::setOrderPath(work.filePath(QStringLiteral("order/")));
    for (const QString &album : { DirServer::getFineImagePath(), DirServer::getFineImageSmallThumbPath(),
             DirServer::getFineImageMidThumbPath(), DirServer::getFineImageThumbPath100() })
        QDir().mkpath(album);
    for (int i = 0; i < kOrderPhotos; ++i)
        QFile::link(corpus.at(i % corpus.size()),
            DirServer::getFineImagePath() + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
    ImageData *library = ImageData::getInstance();
    library->importImage(PHOTO_FINE);
    library->setType(PHOTO_FINE, SELE_ALL);
    const FinalSizes sizes = FinalSizes::withThumbnails(
        library->getImagelist(SELE_ALL).mid(0, std::max(steps, kQuickSteps) + 1));
    std::printf("viewer pane: %d photos in the order, %d steps each, then %d steps %d ms apart\n",
        int(library->getImagelist(SELE_ALL).size()), steps, kQuickSteps, kQuickInterval);

    // The left column of the selection window on a 1920 x 1080 screen.
    QWidget window;
    auto *pane = new PhotoView(&window);
    window.resize(1480, 1040);
    pane->resize(window.size());
    window.show();
    for (const Mode &mode : modes) {
        Config::show_mode = mode.value;
        const auto finalSize = [&](const QString &name) { return sizes.of(mode.value, name); };
        library->setIterator(0, SELE_ALL);
        pane->showImage();
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        PaintWatch watch;
        watch.name = [pane]() { return pane->canvas()->shownPath(); };
        watch.source = [pane]() { return pane->canvas()->originalSize(); };
        pane->canvas()->installEventFilter(&watch);
        const StepTimes t = measure(
            pane->canvas(), watch, [pane]() { pane->on_BottomButton_Next_clicked(); }, finalSize, steps);
        report("pane", mode, t);
        pane->canvas()->removeEventFilter(&watch);

        // Quick stepping: every step shows its thumbnail at once; only the last photo's final
        // picture has to arrive, and the GUI thread must keep up meanwhile.
        library->setIterator(0, SELE_ALL);
        pane->showImage();
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        StallWatch stalls;
        QTimer tick;
        int done = 0;
        QObject::connect(&tick, &QTimer::timeout, [&]() {
            pane->on_BottomButton_Next_clicked();
            if (++done == kQuickSteps)
                tick.stop();
        });
        QElapsedTimer clock;
        stalls.start();
        clock.start();
        tick.start(kQuickInterval);
        while (tick.isActive())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double stepping = stalls.stop();
        const double cpu = stalls.longestCpuMs();
        const double lastStep = clock.nsecsElapsed() / 1e6;
        const QString last = library->getCurrentImage().GetImageName();
        while ((pane->canvas()->shownPath() != last || pane->canvas()->originalSize() != finalSize(last))
            && clock.elapsed() < lastStep + 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf(
            "pane       %-20s %d quick steps: longest GUI stall %.1f ms (goal <= %.0f; %.1f ms of it on the "
            "processor), last photo's final picture %.1f ms after the last step\n",
            mode.label, kQuickSteps, stepping, kStallGoal, cpu, clock.nsecsElapsed() / 1e6 - lastStep);
    }
    return 0;
}

// A press and a release on a view's viewport, as a mouse click delivers them.
void click(QWidget *viewport, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// The photo's own file in the order folder (a hard link where the file system allows), so that
// its opening is seen in the album folder.
bool placePhoto(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
        || QFile::copy(from, to);
}

bool albumListed(SelectPhotoView &window, int count)
{
    auto *list = window.albumPanel()->findChild<QListWidget *>(QStringLiteral("listWidget"));
    if (list->count() != count || list->selectionMode() != QAbstractItemView::ExtendedSelection)
        return false;
    for (int row = 0; row < count; ++row) {
        if (list->item(row)->icon().isNull())
            return false;
    }
    return true;
}

// The selection window on an order of the corpus photos, against a server that accepts every
// request; its album panel's rows and thumbnails clicked one after the other in each mode.
int measureClicks(
    const QStringList &corpus, int clicks, const Mode (&modes)[3], const QHash<int, double> &paneStep)
{
    ScriptedMessageBoxes boxes;
    CannedHttpServer server(200, QByteArrayLiteral(R"({"code":"1"})"));
    const QString canned = server.url();
    Config::url_host = canned.left(canned.indexOf(QStringLiteral("/index.php")));
    Config::buildEndpoints();
    QTemporaryDir work;
    const QString order = work.filePath(QStringLiteral("order/"));
    DirServer::setOrderPath(order);
    QDir().mkpath(DirServer::getFineImagePath());
    const int photos = std::min<int>(corpus.size(), clicks + 1);
    for (int i = 0; i < photos; ++i) {
        if (!placePhoto(corpus.at(i),
                DirServer::getFineImagePath()
                    + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')))) {
            std::fprintf(stderr, "cannot place the order's photos\n");
            return 1;
        }
    }
    for (const QString &album : { DirServer::getFineImageSmallThumbPath(),
             DirServer::getFineImageMidThumbPath(), DirServer::getFineImageThumbPath100() })
        QDir().mkpath(album);
    ImageData *library = ImageData::getInstance();
    library->importImage(PHOTO_FINE);
    const QList<Image> listed = library->getImagelist(SELE_ALL);
    // Read now: a size read while clicking would open the files whose openings are counted.
    const FinalSizes sizes = FinalSizes::withThumbnails(listed);
    ProductData::localOrderPath = order;

    SelectPhotoView window(nullptr);
    // The whole screen, as maximised under a window manager.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    QElapsedTimer opening;
    opening.start();
    while (!albumListed(window, photos) && opening.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    PhotoOperation *album = window.albumPanel();
    PhotoView *pane = window.viewer();
    auto *table = album->findChild<QTableView *>(QStringLiteral("tableView"));
    auto *list = album->findChild<QListWidget *>(QStringLiteral("listWidget"));
    std::printf("clicks in the selection window: %d photos, %d clicks per view and mode, viewer pane %dx%d\n",
        photos, photos - 1, pane->canvas()->width(), pane->canvas()->height());

    int worst = 1;
    int fewest = 1;
    for (const bool thumbnails : { false, true }) {
        if (thumbnails != !list->isHidden())
            album->clickSwitchView();
        for (const Mode &mode : modes) {
            Config::show_mode = mode.value;
            const QString folder
                = mode.value == 4 ? DirServer::getFineImageMidThumbPath() : DirServer::getFineImagePath();
            click(thumbnails ? list->viewport() : table->viewport(),
                thumbnails ? list->visualItemRect(list->item(0)).center()
                           : table->visualRect(table->model()->index(0, 0)).center());
            QThreadPool::globalInstance()->waitForDone();
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents(QEventLoop::AllEvents, 10);

            FolderListingCounter opens;
            opens.watch(folder);
            PaintWatch watch;
            watch.name = [pane]() { return pane->canvas()->shownPath(); };
            watch.source = [pane]() { return pane->canvas()->originalSize(); };
            pane->canvas()->installEventFilter(&watch);
            int row = 0;
            const StepTimes t = measure(
                pane->canvas(), watch,
                [&]() {
                    ++row;
                    if (thumbnails)
                        click(list->viewport(), list->visualItemRect(list->item(row)).center());
                    else
                        click(table->viewport(), table->visualRect(table->model()->index(row, 0)).center());
                },
                [&](const QString &name) { return sizes.of(mode.value, name); }, photos - 1);
            pane->canvas()->removeEventFilter(&watch);
            int most = 0;
            int least = 1 << 30;
            for (int clicked = 1; clicked < photos; ++clicked) {
                const int decodes = opens.fileOpens(folder, listed.at(clicked).GetImageName());
                most = std::max(most, decodes);
                least = std::min(least, decodes);
            }
            worst = std::max(worst, most);
            fewest = std::min(fewest, least);
            const double final = median(t.final);
            const double step = paneStep.value(mode.value);
            std::printf(
                "%-10s %-20s first picture %7.1f ms  %s %7.1f ms = %.2fx \">>\" (goal <= %.1fx)  decodes per "
                "click %d..%d (goal 1)  longest GUI stall %.1f ms (goal <= %.0f; %.1f ms on the processor)\n",
                thumbnails ? "thumbnail" : "row", mode.label, median(t.first),
                mode.value == 4 ? "middle  " : "original", final, step > 0 ? final / step : 0.0, kClickGoal,
                least, most, t.stall, kStallGoal, t.stallCpu);
        }
    }
    return worst == 1 && fewest == 1 ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The request log of the windows would bury the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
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

    const Mode modes[] = { { 0, "缩略图+原图 (0)" }, { 4, "缩略图+中图 (4)" }, { 1, "只原图 (1)" } };
    // The pane's ">>" step per mode, which a click is held against.
    QHash<int, double> paneStep;
    auto report = [&](const char *viewer, const Mode &mode, const StepTimes &t) {
        const double first = median(t.first);
        const double final = median(t.final);
        const bool mid = mode.value == 4;
        const double firstBare = mode.value == 1 ? original : small;
        const double finalBare = mid ? middle : original;
        const bool pane = qstrcmp(viewer, "pane") == 0;
        if (pane)
            paneStep[mode.value] = final;
        std::printf(
            "%-10s %-20s first picture %7.1f ms (%.2fx bare %s)  %s %7.1f ms (%.2fx bare)  longest GUI stall "
            "%.1f ms (%s%.1f ms on the processor)\n",
            viewer, mode.label, first, first / firstBare, mode.value == 1 ? "original" : "small",
            mid ? "middle  " : "original", final, final / finalBare, t.stall,
            pane ? qPrintable(QStringLiteral("goal <= %1; ").arg(kStallGoal)) : "", t.stallCpu);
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
    harness.hide();
    std::printf("\n");
    measurePane(corpus, steps, modes, report);
    std::printf("\n");
    return measureClicks(corpus, steps, modes, paneStep);
}
