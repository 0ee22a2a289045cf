// Album panel benchmark: an order of camera-sized photos (1,500 by default) whose three thumbnail
// sizes already exist, opened in the album panel's thumbnail view. Measures, in the same run, the
// time from opening to the first screenful of thumbnails painted, the time to the whole list
// filled, the longest the GUI thread went without its event loop and the memory the panel took;
// the floor is decoding the same list thumbnails on all cores with QImageReader. It counts the
// photo files the listing opens: with every thumbnail in place that must be none, and the run
// fails otherwise.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" album-bench [--photos N] [--corpus FOLDER]
//
// The order lies as on a studio's share: real album and thumbnail folders, the photos hard links
// (or copies) of a few distinct camera-sized files of the thumbnail benchmark's corpus, each
// photo with thumbnail files of its own made by the program's thumbnail pass. A second order of
// half the photos, laid out of the same files, tells whether the memory per photo stays flat.
// --corpus keeps everything for the next run.

#include "../corpus.h"
#include "../memoryuse.h"
#include "../stallwatch.h"
#include "../thumbnailpass.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "originalreads.h"
#include "photos/productdata.h"
#include "selection/photooperation.h"
#include "testutils.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cstdio>
#include <unistd.h>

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
    int photosOpened = 0;
};

const QStringList kAlbumFolders = { "照片", "成品", "汰片", "设计", "设计汰片" };
// Each raw thumbnail folder beside the finished album's own.
const QList<QPair<QString, QString>> kThumbnailFolders = { { "thumbnail", "成品缩略图" },
    { "thumbnail100", "成品缩略图100" }, { "thumbnail2250", "成品缩略图2250" } };
const QStringList kDesignThumbnailFolders = { "设计缩略图", "设计缩略图100", "设计缩略图2250" };

QString photoName(int index)
{
    return QStringLiteral("IMG_%1.jpg").arg(index + 1, 4, 10, QLatin1Char('0'));
}

QStringList listThumbnails(const QString &order, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << order + QStringLiteral("/thumbnail100/") + photoName(i);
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

// A folder as a share holds it: a real folder. An earlier layout of this benchmark linked them.
void realFolder(const QString &path)
{
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QDir().mkpath(path);
}

// The same file under a second name: a hard link, or a copy where the file system has none.
bool sameFile(const QString &source, const QString &target)
{
    const QFileInfo info(target);
    if (info.isSymLink())
        QFile::remove(target);
    else if (info.exists())
        return true;
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return QFile::copy(source, target);
}

// The folders whose files are per photo: the two listed albums and their thumbnails.
QStringList photoFolders()
{
    QStringList folders { QStringLiteral("照片"), QStringLiteral("成品") };
    for (const auto &pair : kThumbnailFolders)
        folders << pair.first << pair.second;
    return folders;
}

// Every folder of an order, real and present; no photo numbered above `count`.
void layFolders(const QString &order, int count)
{
    for (const QString &name : kAlbumFolders + photoFolders() + kDesignThumbnailFolders)
        realFolder(order + QLatin1Char('/') + name);
    for (const QString &name : photoFolders()) {
        QDir folder(order + QLatin1Char('/') + name);
        for (const QString &file :
            folder.entryList({ QStringLiteral("*.jpg") }, QDir::Files | QDir::System)) {
            if (file.mid(4, 4).toInt() > count)
                folder.remove(file);
        }
    }
}

// Lays out the order: the photos in 照片 and 成品, their thumbnails made by the thumbnail pass
// where missing and given to the finished album's thumbnail folders too.
bool prepareOrder(const QString &folder, int count)
{
    Corpus camera(folder + QStringLiteral("/camera"), kDistinctPhotos);
    std::printf("camera-sized photos in %s/camera...\n", qPrintable(folder));
    if (!camera.make())
        return false;
    const QStringList sources = camera.files();
    const QString order = folder + QStringLiteral("/order");
    layFolders(order, count);
    for (int i = 0; i < count; ++i) {
        const QString source = sources.at(i % sources.size());
        if (!sameFile(source, order + QStringLiteral("/照片/") + photoName(i))
            || !sameFile(source, order + QStringLiteral("/成品/") + photoName(i)))
            return false;
    }
    int made = 0;
    for (const QString &file : listThumbnails(order, count))
        made += QFileInfo::exists(file) ? 1 : 0;
    if (made < count) {
        std::printf("thumbnails of %d photos by the program's own pass...\n", count);
        ThumbnailPass::run(order);
    }
    for (const auto &pair : kThumbnailFolders) {
        for (int i = 0; i < count; ++i) {
            const QString thumbnail = QStringLiteral("%1/%2/%3").arg(order, pair.first, photoName(i));
            if (!QFileInfo::exists(thumbnail)) {
                std::fprintf(stderr, "the thumbnail pass did not make %s\n", qPrintable(thumbnail));
                return false;
            }
            if (!sameFile(thumbnail, QStringLiteral("%1/%2/%3").arg(order, pair.second, photoName(i))))
                return false;
        }
    }
    return true;
}

// An order of the first `count` photos of `order`, made of the same files.
bool prepareSmallerOrder(const QString &order, const QString &smaller, int count)
{
    layFolders(smaller, count);
    for (const QString &name : photoFolders()) {
        for (int i = 0; i < count; ++i) {
            const QString relative = QLatin1Char('/') + name + QLatin1Char('/') + photoName(i);
            if (!sameFile(order + relative, smaller + relative))
                return false;
        }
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
    // The loop the GUI thread waits in, as the program's own does: it sleeps until there is work.
    static QEventLoop *listing = nullptr;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nxuanpian.selection.debug=true"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (listedAt < 0 && message.startsWith(QStringLiteral("thumbnails listed"))) {
            listedAt = clock.nsecsElapsed() / 1e6;
            if (listing)
                listing->quit();
        }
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
    // Nor is it the first window to show Chinese text in a table, a list and buttons: the sign-in
    // and the order desk have loaded the fonts and styles.
    {
        auto *desk = new QWidget(&window);
        auto *deskLayout = new QVBoxLayout(desk);
        auto *table = new QTableView(desk);
        auto *model = new QStandardItemModel(desk);
        model->setHorizontalHeaderLabels({ QStringLiteral("订单号"), QStringLiteral("客人姓名") });
        model->appendRow(
            { new QStandardItem(QStringLiteral("照片")), new QStandardItem(QStringLiteral("成品")) });
        table->setModel(model);
        auto *thumbnails = new QListWidget(desk);
        thumbnails->setViewMode(QListView::IconMode);
        thumbnails->addItem(QStringLiteral("当前相册"));
        deskLayout->addWidget(table);
        deskLayout->addWidget(thumbnails);
        deskLayout->addWidget(new QPushButton(QStringLiteral("查询订单"), desk));
        deskLayout->addWidget(new QLabel(QStringLiteral("汰片设计"), desk));
        layout->addWidget(desk);
        QApplication::processEvents();
        delete desk;
    }
    // And its picture readers are loaded, as they are for the floor.
    QImageReader(listThumbnails(order, 1).first()).read();
    QApplication::processEvents();
    result.baseline = residentMegabytes();

    QStringList albums;
    for (const QString &album : kAlbumFolders)
        albums << order + QLatin1Char('/') + album;
    OriginalReads photoReads(albums);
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

    if (listedAt < 0) {
        QEventLoop loop;
        listing = &loop;
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        listing = nullptr;
    }
    // The last pictures still have to be painted.
    {
        QEventLoop settle;
        QTimer::singleShot(50, &settle, &QEventLoop::quit);
        settle.exec();
    }
    result.stall = stalls.stop();
    result.stallCpu = stalls.longestCpuMs();
    result.listingStall = listingStalls.stop();
    result.listingStallCpu = listingStalls.longestCpuMs();
    result.wholeList = listedAt;
    result.peak = peakMegabytes();
    result.photosOpened = photoReads.opened();
    if (list->count() != count)
        std::fprintf(stderr, "listed %d photos of %d\n", list->count(), count);
    result.screenfulDecode = decodeOnAllCores(listThumbnails(order, result.visible));
    delete panel;
    return result;
}

// The fields a measuring child prints, in this order.
QString resultLine(const OpenResult &r)
{
    return QString::asprintf("%.1f %d %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %d", r.firstScreenful,
        r.visible, r.wholeList, r.stall, r.baseline, r.peak, r.screenfulDecode, r.stallCpu, r.listingStall,
        r.listingStallCpu, r.photosOpened);
}

bool runChild(const QString &program, const QString &order, int count, OpenResult *result)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        program, { QStringLiteral("--open"), order, QStringLiteral("--photos"), QString::number(count) });
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QStringList fields
        = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (fields.size() != 11)
        return false;
    result->firstScreenful = fields.at(0).toDouble();
    result->visible = fields.at(1).toInt();
    result->wholeList = fields.at(2).toDouble();
    result->stall = fields.at(3).toDouble();
    result->baseline = fields.at(4).toDouble();
    result->peak = fields.at(5).toDouble();
    result->screenfulDecode = fields.at(6).toDouble();
    result->stallCpu = fields.at(7).toDouble();
    result->listingStall = fields.at(8).toDouble();
    result->listingStallCpu = fields.at(9).toDouble();
    result->photosOpened = fields.at(10).toInt();
    return true;
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

int runBenchmark(const QString &program, const QString &folder, int count)
{
    if (!prepareOrder(folder, count))
        return 1;
    const QString order = folder + QStringLiteral("/order");
    const int half = qMax(1, count / 2);
    const QString halfOrder = folder + QStringLiteral("/order-half");
    if (!prepareSmallerOrder(order, halfOrder, half))
        return 1;
    const QStringList thumbnails = listThumbnails(order, count);
    // Every reader finds the files in the page cache.
    decodeOnAllCores(thumbnails);
    const double floor = decodeOnAllCores(thumbnails);

    OpenResult r;
    OpenResult halfResult;
    if (!runChild(program, order, count, &r) || !runChild(program, halfOrder, half, &halfResult))
        return 1;

    const double perPhoto = (r.peak - r.baseline) * 1024 / count;
    const double perPhotoHalf = (halfResult.peak - halfResult.baseline) * 1024 / half;
    // What each photo of the second half added: no more than the average of the first half when
    // the listing holds nothing per photo beyond its own item and icon.
    const double marginal = count > half ? (r.peak - halfResult.peak) * 1024 / (count - half) : perPhoto;

    std::printf(
        "\n%d photos, %d on the first screen, %d cores\n", count, r.visible, QThread::idealThreadCount());
    std::printf("floor: decoding the %d list thumbnails on all cores   %8.1f ms\n", count, floor);
    std::printf(
        "one screenful's decode (%d thumbnails, all cores)     %8.1f ms\n", r.visible, r.screenfulDecode);
    std::printf("photo files opened while listing                     %8d     (goal: 0) %s\n", r.photosOpened,
        verdict(r.photosOpened == 0));
    std::printf("first screenful painted                              %8.1f ms  (goal: at most 100 + its "
                "decode = %.1f) %s\n",
        r.firstScreenful, 100 + r.screenfulDecode, verdict(r.firstScreenful <= 100 + r.screenfulDecode));
    std::printf("whole list filled                                    %8.1f ms  = %.2fx the floor (goal: at "
                "most 2) %s\n",
        r.wholeList, r.wholeList / floor, verdict(r.wholeList <= 2 * floor));
    std::printf("longest GUI stall from opening                       %8.1f ms  (goal: at most 50) %s; the "
                "GUI thread's own processor time in it %.1f ms\n",
        r.stall, verdict(r.stall <= 50), r.stallCpu);
    std::printf(
        "  of which while listing                             %8.1f ms  (the thread's own time %.1f ms)\n",
        r.listingStall, r.listingStallCpu);
    std::printf("memory: %.1f MB before opening, peak %.1f MB: %.1f KB per photo listed\n", r.baseline,
        r.peak, perPhoto);
    std::printf("  %d photos: %.1f KB per photo; each photo beyond them %8.1f KB  (goal: flat, at most "
                "%.1f) %s\n",
        half, perPhotoHalf, marginal, perPhotoHalf, verdict(marginal <= perPhotoHalf));
    if (r.photosOpened != 0 || halfResult.photosOpened != 0) {
        std::fprintf(stderr, "the listing opened photo files although every thumbnail exists\n");
        return 2;
    }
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
        std::printf("%s\n", qPrintable(resultLine(openAlbum(parser.value("open"), count))));
        return 0;
    }
    QTemporaryDir work;
    const QString folder = parser.isSet("corpus") ? QDir(parser.value("corpus")).absolutePath()
                                                  : work.filePath(QStringLiteral("album"));
    return runBenchmark(QCoreApplication::applicationFilePath(), folder, count);
}
