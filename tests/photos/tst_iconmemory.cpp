#include "photos/iconmemory.h"

#include <QPixmap>
#include <QtConcurrent>
#include <QtTest>

#include <deque>
#include <thread>
#include <vector>

namespace
{

QColor colourOf(int index)
{
    return QColor::fromRgb(QRgb(0xff000000u | quint32(index * 2654435761u & 0xffffffu)));
}

// Every pixel of `image` is `colour`.
bool filledWith(const QImage &image, const QColor &colour)
{
    const QRgb expected = colour.rgb();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != expected)
                return false;
        }
    }
    return true;
}

} // namespace

class TestIconMemory : public QObject
{
    Q_OBJECT
private slots:
    void iconsShareBlocksAndGiveThemBack();
    void copiesKeepTheirPixels();
    void onlyIconSizedPicturesTakeABlock_data();
    void onlyIconSizedPicturesTakeABlock();
    void iconsFromManyThreads();
    void roomLeftByAThreadThatEndedIsCarvedByTheNext();
    void iconsKeptByAPixmapCacheDoNotPinBlocks();
};

void TestIconMemory::iconsShareBlocksAndGiveThemBack()
{
    const int before = IconMemory::blocksInUse();
    std::vector<QImage> icons;
    for (int i = 0; i < 200; ++i) {
        icons.push_back(IconMemory::image(100, 100, QImage::Format_RGB32));
        icons.back().fill(colourOf(i));
    }
    // 40,000 bytes each: about fifty to a block, not one block each.
    const int held = IconMemory::blocksInUse() - before;
    QVERIFY2(held >= 3 && held <= 5, qPrintable(QString::number(held)));
    // No two icons overlap.
    for (int i = 0; i < 200; ++i)
        QVERIFY2(filledWith(icons[size_t(i)], colourOf(i)), qPrintable(QString::number(i)));
    QCOMPARE(icons.front().bytesPerLine(), 400);

    icons.clear();
    // Only the block still handed out from stays.
    QVERIFY(IconMemory::blocksInUse() <= 1);
}

void TestIconMemory::copiesKeepTheirPixels()
{
    QImage icon = IconMemory::image(100, 100, QImage::Format_RGB32);
    icon.fill(Qt::red);
    const QImage copy = icon;
    // Writing to one of two sharing a picture gives it its own pixels.
    icon.fill(Qt::blue);
    QVERIFY(filledWith(copy, Qt::red));
    QVERIFY(filledWith(icon, Qt::blue));

    // The list keeps a pixmap made of the icon; it outlives the icon and the icons made after it.
    QImage shown = IconMemory::image(100, 100, QImage::Format_RGB32);
    shown.fill(Qt::green);
    const QPixmap pixmap = QPixmap::fromImage(std::move(shown));
    std::vector<QImage> later;
    for (int i = 0; i < 120; ++i) {
        later.push_back(IconMemory::image(100, 100, QImage::Format_RGB32));
        later.back().fill(Qt::black);
    }
    QVERIFY(filledWith(pixmap.toImage().convertToFormat(QImage::Format_RGB32), Qt::green));
}

void TestIconMemory::onlyIconSizedPicturesTakeABlock_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("inBlock");
    QTest::newRow("list icon") << QSize(100, 100) << int(QImage::Format_RGB32) << true;
    QTest::newRow("odd width, three bytes a pixel") << QSize(33, 7) << int(QImage::Format_RGB888) << true;
    QTest::newRow("a photo") << QSize(1000, 1000) << int(QImage::Format_RGB32) << false;
    QTest::newRow("one bit a pixel") << QSize(100, 100) << int(QImage::Format_Mono) << false;
    QTest::newRow("empty") << QSize(0, 100) << int(QImage::Format_RGB32) << false;
}

void TestIconMemory::onlyIconSizedPicturesTakeABlock()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(bool, inBlock);
    const QImage::Format pixels = QImage::Format(format);
    const int blocks = IconMemory::blocksInUse();
    QImage image = IconMemory::image(size.width(), size.height(), pixels);
    const QImage ordinary(size, pixels);
    QCOMPARE(image.size(), ordinary.size());
    QCOMPARE(image.format(), ordinary.format());
    QCOMPARE(image.bytesPerLine(), ordinary.bytesPerLine());
    if (!inBlock)
        QCOMPARE(IconMemory::blocksInUse(), blocks);
    if (image.isNull())
        return;
    // An ordinary picture owns its pixels; one in a block is drawn on where it lies.
    const uchar *before = image.constBits();
    image.fill(0);
    QCOMPARE(image.constBits(), before);
}

// The listing's threads make the icons and end; the icons outlive them, and once they are let go
// of (on other threads, as the list's pictures are) every block is given back.
void TestIconMemory::iconsFromManyThreads()
{
    const int before = IconMemory::blocksInUse();
    const int count = 3000;
    std::vector<QImage> icons(count);
    QVector<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    {
        QThreadPool listing;
        const int threads = 8;
        listing.setMaxThreadCount(threads);
        std::atomic<int> next { 0 };
        for (int thread = 0; thread < threads; ++thread) {
            listing.start([&icons, &next, count] {
                for (int row = next++; row < count; row = next++) {
                    QImage icon = IconMemory::image(100, 100, QImage::Format_RGB32);
                    icon.fill(colourOf(row));
                    icons[size_t(row)] = std::move(icon);
                }
            });
        }
        QVERIFY(listing.waitForDone(30000));
    }
    for (int row = 0; row < count; ++row)
        QVERIFY2(filledWith(icons[size_t(row)], colourOf(row)), qPrintable(QString::number(row)));
    QtConcurrent::blockingMap(rows, [&icons](int row) { icons[size_t(row)] = QImage(); });
    QCOMPARE(IconMemory::blocksInUse(), before);
}

// A listing's threads end with it (a pool's threads also end when idle): an icon each of them made
// and that is kept shares a block with the others, not one block each that nothing carves from.
void TestIconMemory::roomLeftByAThreadThatEndedIsCarvedByTheNext()
{
    // Every room given back is taken again first, so that each thread has to carve.
    std::vector<QImage> taken;
    for (const int blocks = IconMemory::blocksInUse(); IconMemory::blocksInUse() == blocks;)
        taken.push_back(IconMemory::image(100, 100, QImage::Format_RGB32));
    const int before = IconMemory::blocksInUse();
    std::vector<QImage> kept;
    for (int i = 0; i < 20; ++i) {
        // Joined, not waited for: a thread's own objects are gone only once it has ended entirely.
        std::thread listing([&kept, i] {
            QImage icon = IconMemory::image(100, 100, QImage::Format_RGB32);
            icon.fill(colourOf(i));
            kept.push_back(std::move(icon));
        });
        listing.join();
    }
    const int held = IconMemory::blocksInUse() - before;
    QVERIFY2(held <= 1, qPrintable(QString::number(held)));
    for (int i = 0; i < 20; ++i)
        QVERIFY(filledWith(kept[size_t(i)], colourOf(i)));
}

// Qt's pixmap cache keeps some painted icons of every album listed, long after the album's list is
// gone. Each kept icon may hold on to its own pixels, never to a whole block: after fifty albums
// the blocks in use are about one album's.
void TestIconMemory::iconsKeptByAPixmapCacheDoNotPinBlocks()
{
    const int before = IconMemory::blocksInUse();
    const int album = 1500;
    const int iconsPerBlock = int((size_t(2) << 20) / 40000);
    QThreadPool listing;
    listing.setMaxThreadCount(8);
    std::deque<QPixmap> cache;
    const size_t cacheSize = 256;
    for (int round = 0; round < 50; ++round) {
        std::vector<QImage> icons(album);
        std::atomic<int> next { 0 };
        for (int thread = 0; thread < listing.maxThreadCount(); ++thread) {
            listing.start([&icons, &next, album] {
                for (int row = next++; row < album; row = next++) {
                    QImage icon = IconMemory::image(100, 100, QImage::Format_RGB32);
                    icon.fill(colourOf(row));
                    icons[size_t(row)] = std::move(icon);
                }
            });
        }
        QVERIFY(listing.waitForDone(30000));
        std::vector<QPixmap> list;
        for (QImage &icon : icons)
            list.push_back(QPixmap::fromImage(std::move(icon)));
        // The rows painted while the album was shown, scattered over it.
        for (int row = round % 37; row < album; row += 37) {
            cache.push_back(list[size_t(row)]);
            if (cache.size() > cacheSize)
                cache.pop_front();
        }
    }
    const int held = IconMemory::blocksInUse() - before;
    const int oneAlbum = (album + int(cacheSize)) / iconsPerBlock + listing.maxThreadCount();
    QVERIFY2(held <= oneAlbum + 4,
        qPrintable(QStringLiteral("%1 blocks, one album takes %2").arg(held).arg(oneAlbum)));
    for (size_t i = 0; i < cache.size(); ++i)
        QVERIFY(!cache[i].isNull());
}

QTEST_MAIN(TestIconMemory)
#include "tst_iconmemory.moc"
