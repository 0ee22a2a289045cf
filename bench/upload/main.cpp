// Upload benchmark: the photo uploader against the stand-in server on loopback.
//   QT_QPA_PLATFORM=offscreen upload-bench [--photos N] [--rows N] [--rounds N] [--corpus FOLDER]
// 1. Time per file of a whole run of the upload list over N 1000-pixel photo files, against curl
//    posting the same files with the same parts in one process (connections kept open, as the
//    client keeps them), once straight over loopback and once through a relay whose segments are
//    those of a 1500-byte MTU link. Goal: the list within 1.2 times curl on both.
// 2. The longest the GUI thread stays away from its event loop while a list of --rows rows is
//    scrolled from top to bottom the way a hand scrolls (wheel steps, pauses), and the memory the
//    list takes per row, before and after the scroll.
// --corpus keeps the generated photos in FOLDER and reuses them on the next run.

#include "core/config.h"
#include "core/dirserver.h"
#include "corpus.h"
#include "delivery/uploadphotolistdialog.h"
#include "delivery/uploadrequest.h"
#include "delivery/uploadtransport.h"
#include "mturelay.h"
#include "photos/thumbnailchain.h"
#include "stallwatch.h"
#include "testutils.h"
#include "uploadorder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <limits>
#include <malloc.h>
#include <unistd.h>

namespace
{
const QSize kThumb(1000, 667);
const double kGoalOverCurl = 1.2;

// Distinct 1000-pixel files, as the finished photos' upload thumbnails are: windows of the
// corpus photos decoded at a quarter, shifted and mirrored per file.
QStringList makeUploadFiles(const QStringList &photos, const QString &folder, int count)
{
    QDir().mkpath(folder);
    QList<QImage> bases;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i + 1, 4, 10, QLatin1Char('0'));
        files << path;
        if (QFileInfo::exists(path))
            continue;
        if (bases.isEmpty()) {
            for (const QString &photo : photos) {
                QImageReader reader(photo);
                reader.setScaledSize(reader.size() / 4);
                bases << reader.read();
            }
        }
        const QImage &base = bases.at(i % bases.size());
        const QPoint offset(
            (i * 37) % (base.width() - kThumb.width()), (i * 53) % (base.height() - kThumb.height()));
        QImage picture = base.copy(QRect(offset, kThumb));
        if ((i / bases.size()) % 2)
            picture = picture.mirrored(true, false);
        picture.save(path + QStringLiteral(".part"), "JPG", 92);
        QFile::rename(path + QStringLiteral(".part"), path);
    }
    return files;
}

// An order whose rows are hard links to the upload files: `finished` photos with their thumbnails,
// then marks and crops sharing the rest.
void makeOrder(const QString &root, const QStringList &files, int rows, int finished)
{
    QDir().mkpath(root);
    const QString small = root + QStringLiteral("/.small");
    QDir().mkpath(small);
    for (const char *folder : { "成品", "成品缩略图", "成品缩略图100", "marks", "crops" })
        QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(folder));
    for (int row = 0; row < rows; ++row) {
        const QString file = files.at(row % files.size());
        const QString name = QStringLiteral("IMG_%1.jpg").arg(row + 1, 5, 10, QLatin1Char('0'));
        if (row < finished) {
            const QString smallFile = small + QLatin1Char('/') + QFileInfo(file).fileName();
            if (!QFileInfo::exists(smallFile)) {
                ThumbnailChain::fitted(QImage(file), 200, Qt::SmoothTransformation)
                    .save(smallFile, "JPG", 92);
            }
            ::link(QFile::encodeName(file), QFile::encodeName(root + QStringLiteral("/成品/") + name));
            ::link(QFile::encodeName(file), QFile::encodeName(root + QStringLiteral("/成品缩略图/") + name));
            ::link(QFile::encodeName(smallFile),
                QFile::encodeName(root + QStringLiteral("/成品缩略图100/") + name));
        } else {
            const bool mark = (row - finished) % 3 != 2;
            ::link(QFile::encodeName(file),
                QFile::encodeName(
                    root + (mark ? QStringLiteral("/marks/") : QStringLiteral("/crops/")) + name));
        }
    }
}

// Heap in use: the list's rows and pictures, whatever the allocator keeps from earlier rounds.
qint64 heapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd) / 1024;
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double clientRun(const QString &root)
{
    DirServer::setOrderPath(root + QLatin1Char('/'));
    UploadPhotoListDialog dialog;
    bool done = false;
    QObject::connect(&dialog, &UploadPhotoListDialog::upLoadSuccess, [&done] { done = true; });
    dialog.show();
    spin(100);
    QElapsedTimer clock;
    clock.start();
    dialog.findChild<QPushButton *>(QStringLiteral("btnStartUpload"))->click();
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return clock.nsecsElapsed() / 1e6;
}

// The same posts one after the other through the upload request alone: what the list adds
// shows against this.
double barePostRun(const QString &root, const QStringList &names)
{
    UploadTransport transport;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < names.size(); ++i) {
        UploadRequest *reply
            = UploadRequest::post(&transport, root + QStringLiteral("/成品缩略图/") + names.at(i), i);
        while (!reply->isFinished())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        const bool sent = UploadRequest::succeeded(reply->error(), reply->httpStatus(), reply->readAll());
        delete reply;
        if (!sent)
            return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

double curlRun(const QString &root, const QStringList &names, const QString &url, const QString &configFile)
{
    QFile config(configFile);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    const auto quoted = [](const QString &text) { return QStringLiteral("\"%1\"").arg(text); };
    for (int i = 0; i < names.size(); ++i) {
        const QString path = root + QStringLiteral("/成品缩略图/") + names.at(i);
        QStringList lines { QStringLiteral("url = ") + quoted(url),
            QStringLiteral("form = ")
                + quoted(names.at(i) + QStringLiteral("=@") + path
                    + QStringLiteral(";type=image/jpg;filename=") + path) };
        const QList<QPair<QString, QString>> fields { { "orderpayforkey", Config::orderpayforkey },
            { "application", "vudiridi" }, { "shopid", Config::shop_id }, { "booktime", Config::book_time },
            { "imageindex", QString::number(i) }, { "servicetimes", Config::orderServNum },
            { "order_photo_id", Config::order_id }, { "order_sample_infoid", Config::order_sample_infoid },
            { "orderid", Config::orderOneId }, { "upload_personid", Config::manager_id } };
        for (const auto &field : fields)
            lines << QStringLiteral("form-string = ") + quoted(field.first + QLatin1Char('=') + field.second);
        lines << QStringLiteral("output = \"/dev/null\"");
        if (i + 1 < names.size())
            lines << QStringLiteral("next");
        config.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    config.close();
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"), { QStringLiteral("-s"), QStringLiteral("-K"), configFile });
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

struct LinkResult {
    double list = std::numeric_limits<double>::max();
    double curl = std::numeric_limits<double>::max();
    double bare = std::numeric_limits<double>::max();
};

// Whole runs over one link; the three take turns and each keeps its best round, as other work
// on the machine only adds time.
bool measureLink(const QString &url, const QString &order, const QStringList &names,
    const QString &curlConfig, int rounds, StandinProcess &server, LinkResult *result)
{
    Config::url_uploadimgurl = url;
    for (int round = 0; round < rounds; ++round) {
        const double curl = curlRun(order, names, url, curlConfig);
        if (curl < 0)
            return false;
        result->curl = std::min(result->curl, curl);
        const double bare = barePostRun(order, names);
        if (bare < 0)
            return false;
        result->bare = std::min(result->bare, bare);
        result->list = std::min(result->list, clientRun(order));
        server.clearRecords();
    }
    return true;
}

void printLink(const char *link, const LinkResult &result, int photos)
{
    const double ratio = result.list / result.curl;
    std::printf("%s: upload list %.2f ms per file; curl %.2f ms; the bare upload request %.2f ms\n", link,
        result.list / photos, result.curl / photos, result.bare / photos);
    std::printf("%s: upload list over curl %.2fx (goal <= %.2fx: %s); over the bare request %.2fx\n", link,
        ratio, kGoalOverCurl, ratio <= kGoalOverCurl ? "met" : "NOT met", result.list / result.bare);
}

struct ScrollResult {
    double buildMs = 0;
    double stallMs = 0;
    double stallCpuMs = 0;
    qint64 builtKb = 0;
    qint64 scrolledKb = 0;
};

ScrollResult scrollRun(const QString &root)
{
    DirServer::setOrderPath(root + QLatin1Char('/'));
    ScrollResult result;
    const qint64 before = heapKb();
    QElapsedTimer clock;
    clock.start();
    auto *dialog = new UploadPhotoListDialog;
    result.buildMs = clock.nsecsElapsed() / 1e6;
    dialog->resize(820, 560);
    dialog->show();
    spin(300);
    result.builtKb = heapKb() - before;

    QTableWidget *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QScrollBar *bar = table->verticalScrollBar();
    StallWatch stalls;
    stalls.start();
    // Wheel steps of three rows every 16 ms for a second, then a look at what is there.
    QTimer wheel;
    int steps = 0;
    QObject::connect(&wheel, &QTimer::timeout, [&] {
        if (++steps % 60 == 0) {
            wheel.stop();
            QTimer::singleShot(250, &wheel, [&wheel] { wheel.start(); });
        }
        bar->setValue(bar->value() + 3 * 56);
    });
    wheel.start(16);
    while (bar->value() < bar->maximum())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    wheel.stop();
    spin(300);
    result.stallMs = stalls.stop();
    result.stallCpuMs = stalls.longestCpuMs();
    result.scrolledKb = heapKb() - before;
    delete dialog;
    return result;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int photos = 500;
    int rows = 1500;
    int rounds = 3;
    QString kept;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--photos"))
            photos = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--corpus"))
            kept = args.at(i + 1);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "curl is not installed (scripts/install-deps)\n");
        return 2;
    }
    QTemporaryDir temporary;
    const QString folder = kept.isEmpty() ? temporary.path() : QDir(kept).absolutePath();
    Corpus corpus(folder, 12);
    if (!corpus.make())
        return 2;
    const QStringList files = makeUploadFiles(corpus.files(), folder + QStringLiteral("/upload"), photos);
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();
    std::printf("%d files of %d x %d, %.0f KB each on average\n", photos, kThumb.width(), kThumb.height(),
        bytes / 1024.0 / photos);

    TestSandbox sandbox;
    StandinProcess server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 2;
    }
    server.useForConfig();
    UploadOrder fields(sandbox.filePath(QStringLiteral("fields")));
    const QString order = sandbox.filePath(QStringLiteral("order"));
    makeOrder(order, files, photos, photos);
    QStringList names;
    for (int i = 0; i < photos; ++i)
        names << QStringLiteral("IMG_%1.jpg").arg(i + 1, 5, 10, QLatin1Char('0'));

    const QString curlConfig = sandbox.filePath(QStringLiteral("curl.cfg"));
    LinkResult loopback;
    if (!measureLink(Config::url_uploadimgurl, order, names, curlConfig, rounds, server, &loopback))
        return 1;
    const MtuRelay relay(server.port());
    if (relay.port() < 0) {
        std::fprintf(stderr, "the 1500-MTU relay did not start\n");
        return 2;
    }
    const QString relayed
        = QStringLiteral("http://127.0.0.1:%1/index.php?g=Publicapi&m=upload&a=plupload").arg(relay.port());
    LinkResult mtu;
    if (!measureLink(relayed, order, names, curlConfig, rounds, server, &mtu))
        return 1;
    printLink("loopback", loopback, photos);
    printLink("1500-MTU link", mtu, photos);

    // Memory per row from two list lengths, so that what does not depend on the rows drops out.
    const QString small = sandbox.filePath(QStringLiteral("small"));
    const QString large = sandbox.filePath(QStringLiteral("large"));
    makeOrder(small, files, rows / 3, rows / 3 * 2 / 3);
    makeOrder(large, files, rows, rows * 2 / 3);
    scrollRun(small); // warms the allocator and the font caches
    const ScrollResult few = scrollRun(small);
    const ScrollResult many = scrollRun(large);
    const int extra = rows - rows / 3;
    for (const auto &list : { qMakePair(rows, many), qMakePair(rows / 3, few) }) {
        std::printf(
            "list of %d rows: built in %.0f ms; longest GUI stall while scrolling %.1f ms by the clock, "
            "%.1f ms by the thread's processor time\n",
            list.first, list.second.buildMs, list.second.stallMs, list.second.stallCpuMs);
    }
    std::printf("memory per row: %.2f KB once built, %.2f KB after scrolling to the end "
                "(%lld KB for %d rows, %lld KB for %d)\n",
        double(many.builtKb - few.builtKb) / extra, double(many.scrolledKb - few.scrolledKb) / extra,
        many.scrolledKb, rows, few.scrolledKb, rows / 3);
    return 0;
}
