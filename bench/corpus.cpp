/*
 * Builds a folder of camera-sized JPEGs. The largest landscape file of each listed wallpaper is
 * scaled and cropped once by ImageMagick's convert into a 6000 x 4000 PPM base under .bases, and
 * the missing photos are then encoded in parallel from those bases. Photo i uses base i modulo the
 * number of sources, mirrored on every other pass through them, with grain seeded by i, so
 * repeated bases still give distinct files. make() also deletes numbered photos beyond count, and
 * files() lists only those that exist.
 */
#include "corpus.h"

#include "jpegfixture.h"
#include "parallelrunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent>

#include <cstdio>

namespace
{

const QSize kCameraSize(6000, 4000);

// Film-like grain: the same offset on all three channels, roughly normal, a few levels wide.
void addGrain(QImage &image, quint32 seed)
{
    // The state comes from the seed, and the +1 gives index 0 a nonzero start (1).
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        // The caller converts to Format_RGB888, three bytes per pixel, so x steps pixel by pixel
        // and all three channels get the same offset.
        for (int x = 0; x < image.width() * 3; x += 3) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int sum
                = int(state & 0xFF) + int((state >> 8) & 0xFF) + int((state >> 16) & 0xFF) + int(state >> 24);
            // The four state bytes sum to 0..1020; a quarter of that, less 128, spans -128..127,
            // and a quarter again gives -32..31, clustered near 0 as a sum of four uniform values
            // is.
            const int offset = (sum / 4 - 128) / 4;
            for (int channel = 0; channel < 3; ++channel)
                line[x + channel] = uchar(qBound(0, line[x + channel] + offset, 255));
        }
    }
}

// Cameras write 4:2:2 chroma, which Qt's encoder cannot; cjpeg can.
QByteArray encodeLikeCamera(const QImage &image)
{
    // cjpeg reads a binary PPM on standard input. Only width * 3 bytes of each line are copied,
    // leaving out any padding a scan line may carry.
    QByteArray ppm = QStringLiteral("P6\n%1 %2\n255\n").arg(image.width()).arg(image.height()).toLatin1();
    for (int y = 0; y < image.height(); ++y)
        ppm.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 3);
    QProcess cjpeg;
    cjpeg.start(QStringLiteral("cjpeg"), { "-sample", "2x1", "-quality", "92" });
    if (!cjpeg.waitForStarted())
        return QByteArray();
    cjpeg.write(ppm);
    cjpeg.closeWriteChannel();
    QByteArray jpeg;
    // Output is read as it arrives until the process ends, and the read after waitForFinished
    // takes any bytes left. A failed start or a nonzero exit gives an empty array.
    while (cjpeg.waitForReadyRead(-1))
        jpeg += cjpeg.readAllStandardOutput();
    cjpeg.waitForFinished(-1);
    jpeg += cjpeg.readAllStandardOutput();
    return cjpeg.exitCode() == 0 ? jpeg : QByteArray();
}

} // namespace

Corpus::Corpus(const QString &folder, int count)
    : m_folder(folder)
    , m_count(count)
{
}

QStringList Corpus::sourcePhotographs() const
{
    // Only the photographs: the drawn wallpapers would compress far better than a camera's files.
    static const QStringList kPhotographs = { "BytheWater", "ColdRipple", "ColorfulCups", "DarkestHour",
        "EveningGlow", "FallenLeaf", "Grey", "Kite", "OneStandsOut", "Path", "summer_1am" };
    QStringList sources;
    for (const QString &name : kPhotographs) {
        // Size is read from the header alone, and the largest landscape image wins by pixel count.
        // Symbolic links are passed over, and a name with no qualifying file adds no source.
        QString best;
        qint64 bestArea = 0;
        QDirIterator it(QStringLiteral("/usr/share/wallpapers/%1/contents/images").arg(name),
            { "*.jpg", "*.png" }, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).isSymLink())
                continue;
            const QSize size = QImageReader(file).size();
            if (size.width() >= size.height() && qint64(size.width()) * size.height() > bestArea) {
                bestArea = qint64(size.width()) * size.height();
                best = file;
            }
        }
        if (!best.isEmpty())
            sources << best;
    }
    return sources;
}

QString Corpus::basePath(int source) const
{
    return QStringLiteral("%1/.bases/%2.ppm").arg(m_folder).arg(source);
}

QString Corpus::photoPath(int index) const
{
    // Numbers are one-based and padded to four digits: index 0 is IMG_0001.jpg.
    return QStringLiteral("%1/照片/IMG_%2.jpg").arg(m_folder).arg(index + 1, 4, 10, QLatin1Char('0'));
}

bool Corpus::makeBases(const QStringList &sources)
{
    QDir().mkpath(m_folder + QStringLiteral("/.bases"));
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::fprintf(stderr, "ImageMagick's convert is not installed (scripts/install-deps)\n");
        return false;
    }
    QList<QStringList> commands;
    for (int i = 0; i < sources.size(); ++i) {
        // A base already on disk is kept, so a reused folder converts only what is missing.
        if (QFileInfo::exists(basePath(i)))
            continue;
        // The ^ geometry fills at least 6000 x 4000, and the centred extent then crops to exactly
        // that size. Each convert gets one thread, with idealThreadCount of them running at once.
        commands << QStringList { convert, "-limit", "thread", "1", sources.at(i), "-resize",
            QStringLiteral("%1x%2^").arg(kCameraSize.width()).arg(kCameraSize.height()), "-gravity", "center",
            "-extent", QStringLiteral("%1x%2").arg(kCameraSize.width()).arg(kCameraSize.height()), "-depth",
            "8", basePath(i) };
    }
    return ParallelRunner::run(commands, QThread::idealThreadCount());
}

bool Corpus::make()
{
    const QStringList sources = sourcePhotographs();
    if (sources.isEmpty()) {
        std::fprintf(stderr, "no photographs under /usr/share/wallpapers (plasma-workspace-wallpapers)\n");
        return false;
    }
    QDir().mkpath(m_folder + QStringLiteral("/照片"));
    if (!makeBases(sources))
        return false;

    // A kept corpus from a larger run: the pass takes the whole album, so it holds exactly count photos.
    for (int i = m_count; QFileInfo::exists(photoPath(i)); ++i)
        QFile::remove(photoPath(i));

    QList<int> missing;
    for (int i = 0; i < m_count; ++i) {
        if (!QFileInfo::exists(photoPath(i)))
            missing << i;
    }
    // Encoding runs on the pool, one photo per task, each holding its own copy of a base.
    QtConcurrent::blockingMap(missing, [&](int index) {
        const int source = index % sources.size();
        QImage image = QImage(basePath(source)).convertToFormat(QImage::Format_RGB888);
        // With 11 sources, index 13 takes base 2, and 13 / 11 = 1 is odd, so it is mirrored.
        if ((index / sources.size()) % 2 == 1)
            image = image.mirrored(true, false);
        addGrain(image, quint32(index));
        QByteArray bytes = encodeLikeCamera(image);
        // A failed encode leaves the photo absent, and the count check at the end then fails
        // make().
        if (bytes.isEmpty())
            return;
        // Every third photo gets an orientation: index 0 gets 3 in Intel order, 3 gets 6 in
        // Motorola order, 6 gets 8 in Intel order and 9 gets 3 in Motorola order, cycling through
        // all six pairs.
        if (index % 3 == 0) {
            static const int kTurns[] = { 3, 6, 8 };
            const auto order
                = (index / 3) % 2 ? JpegFixture::ByteOrder::Motorola : JpegFixture::ByteOrder::Intel;
            bytes = JpegFixture::withOrientation(bytes, kTurns[(index / 3) % 3], order);
        }
        // The file is written under .part and then renamed, so a run cut short leaves no
        // half-written IMG file that the next run's existence check would take as finished.
        JpegFixture::write(photoPath(index) + QStringLiteral(".part"), bytes);
        QFile::rename(photoPath(index) + QStringLiteral(".part"), photoPath(index));
    });
    // files() counts only numbers below count, so this holds just when every photo exists.
    return files().size() >= m_count;
}

QStringList Corpus::files() const
{
    QStringList list;
    // Missing numbers are left out rather than padded, so the list can be shorter than count.
    for (int i = 0; i < m_count; ++i) {
        if (QFileInfo::exists(photoPath(i)))
            list << photoPath(i);
    }
    return list;
}
