// Header benchmark: what a photo's header costs before its picture, for a camera-like JPEG and for
// the same JPEG behind 100,000 empty comment segments (400 KB). Qt's own size read and the
// program's load are timed on both; the ratio of the padded file to the plain one is what counts.
//
//   header-bench [--rounds N]

#include "core/picturelimit.h"
#include "jpegfixture.h"
#include "photos/imageoperation.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <functional>

#include <cstdio>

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
    return 0;
}
