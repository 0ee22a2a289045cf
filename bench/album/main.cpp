// Album panel benchmark: an order of camera-sized photos (1,500 by default) whose three thumbnail
// sizes already exist, opened in the album panel's thumbnail view. Measures, in the same run, the
// time from opening to the first screenful of thumbnails painted, the time to the whole list
// filled, the longest the GUI thread went without its event loop and the memory the panel took;
// the floor is decoding the same list thumbnails on all cores with QImageReader.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" album-bench [--photos N] [--corpus FOLDER]
//
// The photos are links to a few distinct camera-sized files of the thumbnail benchmark's corpus:
// once the thumbnails exist the listing never reads a photo, and each photo gets thumbnail files
// of its own from the program's thumbnail pass. --corpus keeps everything for the next run.

#include "../corpus.h"
#include "../memoryuse.h"
#include "../stallwatch.h"
#include "../thumbnailpass.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "photos/productdata.h"
#include "selection/photooperation.h"
#include "testutils.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cstdio>

namespace
{

const int kDistinctPhotos = 24;
// The album column of the selection window on a 1920 x 1080 screen.
const QSize kPanelSize(440, 1040);

struct OpenResult {
    double firstScreenful = -1;
    int visible = 0;
    double wholeList = -1;
    double stall = 0;
    double stallCpu = 0;
    double listingStall = 0;
    double listingStallCpu = 0;
    double baseline = 0;
    double peak = 0;
    double screenfulDecode = 0;
};

QStringList listThumbnails(const QString &order, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("%1/thumbnail100/IMG_%2.jpg").arg(order).arg(i + 1, 4, 10, QLatin1Char('0'));
    return files;
}

double decodeOnAllCores(const QStringList &files)
{
    QElapsedTimer clock;
    clock.start();
    QtConcurrent::blockingMap(files, [](const QString &file) {
        QImageReader reader(file);
        reader.read();
    });
    return clock.nsecsElapsed() / 1e6;
}

// Lays out the order: the photos as links in 照片, their thumbnails made by the thumbnail pass
// where missing, and the finished album with its thumbnail folders pointing at those.
bool prepareOrder(const QString &folder, int count)
{
    Corpus camera(folder + QStringLiteral("/camera"), kDistinctPhotos);
    std::printf("camera-sized photos in %s/camera...\n", qPrintable(folder));
    if (!camera.make())
        return false;
    const QStringList sources = camera.files();
    const QString order = folder + QStringLiteral("/order");
    QDir().mkpath(order + QStringLiteral("/照片"));
    const QStringList kept
        = QDir(order + QStringLiteral("/照片")).entryList({ QStringLiteral("*.jpg") }, QDir::Files);
    for (const QString &name : kept) {
        if (name.mid(4, 4).toInt() > count)
            QFile::remove(order + QStringLiteral("/照片/") + name);
    }
    for (int i = 0; i < count; ++i) {
        const QString link
            = QStringLiteral("%1/照片/IMG_%2.jpg").arg(order).arg(i + 1, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(link) && !QFile::link(sources.at(i % sources.size()), link))
            return false;
    }
    int made = 0;
    for (const QString &file : listThumbnails(order, count))
        made += QFileInfo::exists(file) ? 1 : 0;
    if (made < count) {
        std::printf("thumbnails of %d photos by the program's own pass...\n", count);
        ThumbnailPass::run(order);
    }
    const QList<QPair<QString, QString>> finished { { "成品", "照片" }, { "成品缩略图", "thumbnail" },
        { "成品缩略图100", "thumbnail100" }, { "成品缩略图2250", "thumbnail2250" } };
    for (const auto &folderLink : finished) {
        const QString link = order + QLatin1Char('/') + folderLink.first;
        if (!QFileInfo::exists(link))
            QFile::link(order + QLatin1Char('/') + folderLink.second, link);
    }
    return true;
}

// The measured part, in a process of its own so that its memory is its alone.
OpenResult openAlbum(const QString &order, int count)
{
    OpenResult result;
    CannedHttpServer server(200, R"({"code": "1", "orderpicdescr": []})");
    Config::url_query_picinfo = server.url();
    ProductData::localOrderPath = order + QLatin1Char('/');
    MessageBox::setScript([](const MessageBox::Request &request) { return request.defaultButton; });

    static QElapsedTimer clock;
    static double listedAt = -1;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nxuanpian.selection.debug=true"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (listedAt < 0 && message.startsWith(QStringLiteral("thumbnails listed")))
            listedAt = clock.nsecsElapsed() / 1e6;
    });

    // By the time an order is opened the program has signed in and searched: its network and TLS
    // set-up are done.
    {
        QNetworkAccessManager manager;
        QEventLoop wait;
        QNetworkReply *reply
            = FormPost::send(&manager, server.url(), FormBody::withToken(), QStringLiteral("warm"));
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec();
        reply->deleteLater();
    }

    QWidget window;
    window.resize(kPanelSize);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    QApplication::processEvents();
    result.baseline = residentMegabytes();

    StallWatch stalls;
    stalls.start();
    clock.start();
    auto *panel = new PhotoOperation(&window);
    layout->addWidget(panel);
    panel->clickSwitchView();
    auto *list = panel->findChild<QListWidget *>(QStringLiteral("listWidget"));
    // The panel's construction and first paint are one step of opening the window; what follows is
    // the listing the user may already scroll and click in.
    QApplication::processEvents();
    StallWatch listingStalls;
    listingStalls.start();

    // After each paint of the thumbnails: is every item on screen drawn with its picture?
    struct ScreenfulWatch : QObject {
        QListWidget *list = nullptr;
        OpenResult *result = nullptr;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::Paint || result->firstScreenful >= 0)
                return false;
            watched->event(event);
            const QRect screen = list->viewport()->rect();
            int visible = 0;
            for (int row = 0; row < list->count(); ++row) {
                if (!list->visualItemRect(list->item(row)).intersects(screen))
                    continue;
                if (list->item(row)->icon().isNull())
                    return true;
                ++visible;
            }
            if (visible > 0) {
                result->firstScreenful = clock.nsecsElapsed() / 1e6;
                result->visible = visible;
            }
            return true;
        }
    } watch;
    watch.list = list;
    watch.result = &result;
    list->viewport()->installEventFilter(&watch);

    while (listedAt < 0 && clock.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The last pictures still have to be painted.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    result.stall = stalls.stop();
    result.stallCpu = stalls.longestCpuMs();
    result.listingStall = listingStalls.stop();
    result.listingStallCpu = listingStalls.longestCpuMs();
    result.wholeList = listedAt;
    result.peak = peakMegabytes();
    if (list->count() != count)
        std::fprintf(stderr, "listed %d photos of %d\n", list->count(), count);
    result.screenfulDecode = decodeOnAllCores(listThumbnails(order, result.visible));
    delete panel;
    return result;
}

int runBenchmark(const QString &program, const QString &folder, int count)
{
    if (!prepareOrder(folder, count))
        return 1;
    const QString order = folder + QStringLiteral("/order");
    const QStringList thumbnails = listThumbnails(order, count);
    // Every reader finds the files in the page cache.
    decodeOnAllCores(thumbnails);
    const double floor = decodeOnAllCores(thumbnails);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        program, { QStringLiteral("--open"), order, QStringLiteral("--photos"), QString::number(count) });
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return 1;
    const QStringList fields
        = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (fields.size() != 10)
        return 1;
    const double first = fields.at(0).toDouble();
    const int visible = fields.at(1).toInt();
    const double whole = fields.at(2).toDouble();
    const double stall = fields.at(3).toDouble();
    const double baseline = fields.at(4).toDouble();
    const double peak = fields.at(5).toDouble();
    const double screenful = fields.at(6).toDouble();
    const double stallCpu = fields.at(7).toDouble();
    const double listingStall = fields.at(8).toDouble();
    const double listingStallCpu = fields.at(9).toDouble();

    std::printf(
        "\n%d photos, %d on the first screen, %d cores\n", count, visible, QThread::idealThreadCount());
    std::printf("floor: decoding the %d list thumbnails on all cores   %8.1f ms\n", count, floor);
    std::printf("one screenful's decode (%d thumbnails, all cores)     %8.1f ms\n", visible, screenful);
    std::printf("first screenful painted                              %8.1f ms  (goal: at most %.1f)\n",
        first, 100 + screenful);
    std::printf("whole list filled                                    %8.1f ms  = %.2fx the floor (goal: at "
                "most 1.5)\n",
        whole, whole / floor);
    std::printf("longest GUI stall from opening                       %8.1f ms  (goal: at most 50); the GUI "
                "thread's own processor time in it %.1f ms\n",
        stall, stallCpu);
    std::printf(
        "  of which while listing                             %8.1f ms  (the thread's own time %.1f ms)\n",
        listingStall, listingStallCpu);
    std::printf("memory: %.1f MB before opening, peak %.1f MB: %.1f KB per photo listed\n", baseline, peak,
        (peak - baseline) * 1024 / count);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ "photos", "Number of photos in the order.", "N", "1500" });
    parser.addOption({ "corpus", "Keep the photos and thumbnails in FOLDER and reuse them.", "FOLDER" });
    parser.addOption({ "open", "Only open the order FOLDER and measure (used by the benchmark).", "FOLDER" });
    parser.process(app);
    const int count = qMax(1, parser.value("photos").toInt());

    if (parser.isSet("open")) {
        const OpenResult r = openAlbum(parser.value("open"), count);
        std::printf("%.1f %d %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", r.firstScreenful, r.visible,
            r.wholeList, r.stall, r.baseline, r.peak, r.screenfulDecode, r.stallCpu, r.listingStall,
            r.listingStallCpu);
        return 0;
    }
    QTemporaryDir work;
    const QString folder = parser.isSet("corpus") ? QDir(parser.value("corpus")).absolutePath()
                                                  : work.filePath(QStringLiteral("album"));
    return runBenchmark(QCoreApplication::applicationFilePath(), folder, count);
}
