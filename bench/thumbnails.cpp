// Thumbnail benchmark: the program's own thumbnail pass over a corpus of camera-sized JPEGs,
// against djpeg decoding every file at half scale and vipsthumbnail making the same three sizes,
// all in the same run and on all cores. Prints the times, the pass's peak memory and the ratios.
//
//   thumbnails [--photos N] [--rounds N] [--corpus FOLDER]
//
// --corpus keeps the generated photos in FOLDER and reuses them on the next run.

#include "corpus.h"
#include "memoryuse.h"
#include "parallelrunner.h"
#include "thumbnailpass.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace
{

const QStringList kThumbnailFolders = { "thumbnail2250", "thumbnail", "thumbnail100" };

struct PassResult {
    double seconds = 0;
    double peakMegabytes = 0;
    int photos = 0;
};

void emptyFolders(const QString &root, const QStringList &names)
{
    for (const QString &name : names) {
        QDir(root + QLatin1Char('/') + name).removeRecursively();
        QDir().mkpath(root + QLatin1Char('/') + name);
    }
}

// Reads every file once so that all three contenders find them in the page cache.
void warmCache(const QStringList &files)
{
    for (const QString &file : files) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            while (!f.read(1 << 20).isEmpty()) { }
        }
    }
}

// The pass runs in a process of its own so that its peak memory is its alone.
bool runOwnPass(const QString &program, const QString &corpus, PassResult *result)
{
    emptyFolders(corpus, kThumbnailFolders);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, { QStringLiteral("--pass"), corpus });
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
    if (fields.size() != 3)
        return false;
    result->seconds = fields.at(0).toDouble();
    result->peakMegabytes = fields.at(1).toDouble();
    result->photos = fields.at(2).toInt();
    return true;
}

double timed(const std::function<bool()> &work)
{
    QElapsedTimer timer;
    timer.start();
    if (!work())
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

int runBenchmark(const QString &program, int count, int rounds, const QString &keptCorpus)
{
    QTemporaryDir temporary;
    const QString folder = keptCorpus.isEmpty() ? temporary.path() : QDir(keptCorpus).absolutePath();
    const int jobs = QThread::idealThreadCount();
    for (const char *tool : { "cjpeg", "djpeg", "vipsthumbnail" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed (scripts/install-deps)\n", tool);
            return 2;
        }
    }

    std::printf("corpus: %d photos of 6000 x 4000 in %s\n", count, qPrintable(folder));
    std::fflush(stdout);
    Corpus corpus(folder, count);
    const double making = timed([&] { return corpus.make(); });
    if (making < 0)
        return 2;
    const QStringList files = corpus.files();
    qint64 smallest = std::numeric_limits<qint64>::max(), largest = 0, total = 0;
    for (const QString &file : files) {
        const qint64 size = QFileInfo(file).size();
        smallest = qMin(smallest, size);
        largest = qMax(largest, size);
        total += size;
    }
    std::printf("corpus ready in %.1f s: %.1f to %.1f MB per file, %.0f MB in all\n", making, smallest / 1e6,
        largest / 1e6, total / 1e6);
    warmCache(files);

    QList<QStringList> decodes;
    for (const QString &file : files)
        decodes << QStringList { "djpeg", "-scale", "1/2", "-outfile", "/dev/null", file };

    // vipsthumbnail takes many inputs per call; one call per core and size keeps start-up costs out.
    const QString vipsOut = folder + QStringLiteral("/vips");
    QList<QStringList> thumbnails;
    for (const int side : { 2250, 1000, 200 }) {
        const QString out = QStringLiteral("%1/%2").arg(vipsOut).arg(side);
        for (int part = 0; part < jobs; ++part) {
            QStringList command { "vipsthumbnail", "--no-rotate", "--size", QString::number(side), "-o",
                out + QStringLiteral("/%s.jpg[Q=100]") };
            for (int i = part; i < files.size(); i += jobs)
                command << files.at(i);
            if (command.size() > 6)
                thumbnails << command;
        }
    }
    QProcessEnvironment oneThreadEach = QProcessEnvironment::systemEnvironment();
    oneThreadEach.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));

    // The three take turns, round after round, and each keeps its best time: other work on the
    // machine only ever adds time.
    PassResult own;
    own.seconds = std::numeric_limits<double>::max();
    double djpeg = std::numeric_limits<double>::max();
    double vips = std::numeric_limits<double>::max();
    for (int round = 1; round <= rounds; ++round) {
        PassResult pass;
        if (!runOwnPass(program, folder, &pass) || pass.photos != files.size()) {
            std::fprintf(stderr, "the thumbnail pass failed\n");
            return 1;
        }
        const double decoding = timed([&] { return ParallelRunner::run(decodes, jobs); });
        emptyFolders(vipsOut, { "2250", "1000", "200" });
        const double thumbnailing
            = timed([&] { return ParallelRunner::run(thumbnails, jobs, oneThreadEach); });
        if (decoding < 0 || thumbnailing < 0)
            return 1;
        std::printf(
            "round %d: (a) %.2f s, (b) %.2f s, (c) %.2f s\n", round, pass.seconds, decoding, thumbnailing);
        std::fflush(stdout);
        own.seconds = qMin(own.seconds, pass.seconds);
        own.peakMegabytes = qMax(own.peakMegabytes, pass.peakMegabytes);
        own.photos = pass.photos;
        djpeg = qMin(djpeg, decoding);
        vips = qMin(vips, thumbnailing);
    }

    std::printf("\n%d photos, %d parallel jobs, best of %d rounds\n", int(files.size()), jobs, rounds);
    std::printf("(a) own thumbnail pass, three sizes  %7.2f s   peak memory %.0f MB\n", own.seconds,
        own.peakMegabytes);
    std::printf("(b) djpeg -scale 1/2, every file     %7.2f s\n", djpeg);
    std::printf("(c) vipsthumbnail, three sizes       %7.2f s\n", vips);
    std::printf("a/b = %.2f   (goal: at most 1.5)\n", own.seconds / djpeg);
    std::printf("a/c = %.2f\n", own.seconds / vips);
    std::printf("peak memory of (a) %s 400 MB\n", own.peakMegabytes < 400 ? "under" : "NOT under");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The pass needs widgets to reply to, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ "photos", "Number of photos in the corpus (at least 100).", "N", "120" });
    parser.addOption({ "rounds", "Rounds of the three runs; each keeps its best time.", "N", "3" });
    parser.addOption({ "corpus", "Keep the corpus in FOLDER and reuse it.", "FOLDER" });
    parser.addOption(
        { "pass", "Run only the program's own pass over FOLDER (used by the benchmark).", "FOLDER" });
    parser.process(app);

    if (parser.isSet("pass")) {
        const ThumbnailPass::Result result = ThumbnailPass::run(parser.value("pass"));
        std::printf("%.3f %.1f %d", result.seconds, peakMegabytes(), result.photos);
        return 0;
    }
    const int count = qMax(100, parser.value("photos").toInt());
    const int rounds = qMax(1, parser.value("rounds").toInt());
    return runBenchmark(QCoreApplication::applicationFilePath(), count, rounds, parser.value("corpus"));
}
