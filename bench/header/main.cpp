// Header benchmark: what a photo's header costs before its picture.
//  - a camera-like JPEG and the same JPEG behind 100,000 empty comment segments (400 KB): Qt's own
//    size read and the program's load on both; the ratio of the padded file to the plain one counts;
//  - a 6000 x 4000 photo with 17 MB of XMP (a retouched photo's editing history): the program's load
//    against Qt's own read of the same file, and the walk of its header alone;
//  - the most a header may hold: a small picture behind as many 64 KB segments as the walk allows
//    before and after its frame header (124 MB), of comments, of APP1 and of APP13, and behind as
//    much as Qt's reader is let keep with the rest passed over: the walk, Qt's read and the
//    program's load;
//  - a 1.7 KB progressive file declaring 17320 x 17320 followed by 300 KB of zeros: refused before
//    its decoder takes any memory.
// Peak memory is the growth of the process's peak resident size over each load.
//
//   header-bench [--rounds N]

#include "../memoryuse.h"
#include "core/jpegheader.h"
#include "core/picturelimit.h"
#include "jpegfixture.h"
#include "photos/imageoperation.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <functional>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{

double millisecondsPer(int rounds, const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        work();
    return double(clock.nsecsElapsed()) / 1e6 / rounds;
}

// The peak resident size starts again from the current one (Linux 4.0 and later), with what the
// allocator kept of earlier loads handed back first.
void resetPeak()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Load {
    double milliseconds = 0;
    double peakGrowth = 0;
    QString problem;
};

Load programLoad(const QString &file, int rounds)
{
    Load load;
    resetPeak();
    const double before = residentMegabytes();
    load.milliseconds = millisecondsPer(rounds, [&] {
        load.problem.clear();
        ImageOperation::loadImage(file, QSize(), &load.problem);
    });
    load.peakGrowth = peakMegabytes() - before;
    return load;
}

Load qtLoad(const QString &file, int rounds)
{
    Load load;
    resetPeak();
    const double before = residentMegabytes();
    load.milliseconds = millisecondsPer(rounds, [&] { QImageReader(file).read(); });
    load.peakGrowth = peakMegabytes() - before;
    return load;
}

double walk(const QString &path, int rounds)
{
    return millisecondsPer(rounds, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        JpegHeader::read(&file, JpegHeader::CountScans | JpegHeader::KeepExif);
    });
}

// `count` segments of `marker` of 64 KB each, without the start marker.
QByteArray largeSegments(int count, quint8 marker)
{
    return JpegFixture::withMetadata(QByteArray("\xFF\xD8", 2), qint64(count) * 65533, marker).mid(2);
}

void row(const char *what, const Load &load)
{
    std::printf("  %-34s %10.2f ms %8.0f MB  %s\n", what, load.milliseconds, load.peakGrowth,
        load.problem.isEmpty() ? "read" : qPrintable(load.problem));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The refusal is logged on every load; the table says it once.
    QLoggingCategory::setFilterRules(QStringLiteral("xuanpian.*.warning=false"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Loads per file."),
        QStringLiteral("N"), QStringLiteral("5"));
    parser.addOption(roundsOption);
    parser.process(app);
    const int rounds = qMax(1, parser.value(roundsOption).toInt());

    QTemporaryDir folder;
    const QByteArray photo = JpegFixture::encode(JpegFixture::detailed(QSize(1600, 1200)));
    const QString plain = folder.filePath(QStringLiteral("plain.jpg"));
    const QString padded = folder.filePath(QStringLiteral("padded.jpg"));
    JpegFixture::write(plain, photo);
    JpegFixture::write(padded, JpegFixture::withEmptyComments(photo, 100000));

    std::printf("%-10s %14s %16s %14s\n", "file", "Qt size (ms)", "program (ms)", "refused");
    double plainLoad = 0;
    for (const QString &file : { plain, padded }) {
        // Qt's own walk is timed once on the padded file: it takes seconds.
        const double qtSize
            = millisecondsPer(file == padded ? 1 : rounds, [&] { QImageReader(file).size(); });
        QString problem;
        const double load
            = millisecondsPer(rounds, [&] { ImageOperation::loadImage(file, QSize(), &problem); });
        if (file == plain)
            plainLoad = load;
        std::printf("%-10s %14.1f %16.2f %14s\n", file == plain ? "plain" : "padded", qtSize, load,
            problem.isEmpty() ? "no" : "yes");
    }
    const double paddedLoad = millisecondsPer(rounds, [&] { ImageOperation::loadImage(padded, QSize()); });
    std::printf("padded / plain load: %.3f\n", paddedLoad / plainLoad);

    const QString retouched = folder.filePath(QStringLiteral("retouched.jpg"));
    JpegFixture::write(retouched,
        JpegFixture::withMetadata(
            JpegFixture::encode(JpegFixture::detailed(QSize(6000, 4000))), qint64(17) << 20));
    std::printf("\n6000 x 4000 with 17 MB of XMP (%.1f MB):\n", QFile(retouched).size() / 1048576.0);
    const Load qtRetouched = qtLoad(retouched, rounds);
    const Load programRetouched = programLoad(retouched, rounds);
    row("Qt's read", qtRetouched);
    row("program's load", programRetouched);
    std::printf("  %-34s %10.3f ms\n", "walk of the header", walk(retouched, rounds));
    std::printf("  program / Qt: %.3f\n", programRetouched.milliseconds / qtRetouched.milliseconds);

    const QByteArray small = JpegFixture::encode(JpegFixture::detailed(QSize(64, 48)));
    const int scan = small.indexOf(QByteArray("\xFF\xDA", 2));
    const QString most = folder.filePath(QStringLiteral("most.jpg"));
    // Comments Qt's reader turns into text, metadata it keeps (APP1, as XMP), and metadata its
    // decoder passes over (APP13, as Photoshop's resources).
    for (const quint8 marker : { quint8(0xFE), quint8(0xE1), quint8(0xED) }) {
        const QByteArray mostBytes = small.left(2) + largeSegments(JpegHeader::kMostSegments - 8, marker)
            + small.mid(2, scan - 2) + largeSegments(JpegHeader::kMostSegments - 8, marker) + small.mid(scan);
        JpegFixture::write(most, mostBytes);
        std::printf("\n64 x 48 behind 2 x %d segments %02X of 64 KB (%.1f MB):\n",
            JpegHeader::kMostSegments - 8, marker, mostBytes.size() / 1048576.0);
        std::printf("  %-34s %10.3f ms\n", "walk of the header", walk(most, rounds));
        row("Qt's read", qtLoad(most, 1));
        row("program's load", programLoad(most, 1));
    }

    // The most a header is let hold: as much as Qt's reader is let keep, the rest passed over.
    const int kept = int(JpegHeader::kMostKeptBytes / 65533) - int(JpegHeader::kMostCommentBytes / 65533);
    const int comments = int(JpegHeader::kMostCommentBytes / 65533);
    const QByteArray mostAllowed = small.left(2) + largeSegments(kept, 0xE1) + largeSegments(comments, 0xFE)
        + largeSegments(JpegHeader::kMostSegments - 8 - kept - comments, 0xED) + small.mid(2, scan - 2)
        + largeSegments(JpegHeader::kMostSegments - 8, 0xED) + small.mid(scan);
    JpegFixture::write(most, mostAllowed);
    std::printf("\n64 x 48 behind %d MB kept by Qt's reader (%d MB of comments) and %.1f MB more:\n",
        int(JpegHeader::kMostKeptBytes >> 20), int(JpegHeader::kMostCommentBytes >> 20),
        (mostAllowed.size() - (JpegHeader::kMostKeptBytes)) / 1048576.0);
    std::printf("  %-34s %10.3f ms\n", "walk of the header", walk(most, rounds));
    row("Qt's read", qtLoad(most, rounds));
    row("program's load", programLoad(most, rounds));

    const QByteArray progressive = JpegFixture::withDeclaredSize(
        JpegFixture::withScans(JpegFixture::detailed(QSize(64, 48)), JpegFixture::progressiveScript(10)),
        QSize(17320, 17320));
    const QString hostile = folder.filePath(QStringLiteral("hostile.jpg"));
    JpegFixture::write(hostile, progressive + QByteArray(300 * 1024, '\0'));
    std::printf("\n%.1f KB progressive declaring 17320 x 17320, 300 KB of zeros after its end:\n",
        progressive.size() / 1024.0);
    row("program's load", programLoad(hostile, rounds));
    return 0;
}
