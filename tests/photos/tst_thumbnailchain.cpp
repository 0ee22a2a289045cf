#include "core/dirserver.h"
#include "jpegfixture.h"
#include "photos/image.h"
#include "photos/thumbnailchain.h"
#include "testutils.h"

#include <QImageReader>
#include <QtTest>

class TestThumbnailChain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void chainSizes_data();
    void chainSizes();
    void presentFilesKept_data();
    void presentFilesKept();
    void rebuildRewritesAll();
    void rebuildWithoutPhoto();
    void decodeFittedIsTolerant();
    void firstPassListsEachFolderOnce();

private:
    QString path(const QString &name) const { return m_sandbox->filePath(name); }
    ThumbnailChain chain() const
    {
        return ThumbnailChain(path("photo.jpg"), path("middle.jpg"), path("small.jpg"), path("list.jpg"));
    }
    static QSize sizeOf(const QString &file) { return QImageReader(file).size(); }
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TestSandbox> m_sandbox;
};

void TestThumbnailChain::init()
{
    m_sandbox = std::make_unique<TestSandbox>();
}

void TestThumbnailChain::chainSizes_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("middle");
    QTest::addColumn<QSize>("small");
    QTest::addColumn<QSize>("list");
    // Fitted straight from the photo the small file would be 1000 x 665 and the list one 200 x 133:
    // each size comes from the one before, truncating as it goes.
    QTest::newRow("landscape") << QSize(2260, 1503) << QSize(2250, 1496) << QSize(1000, 664)
                               << QSize(200, 132);
    QTest::newRow("portrait") << QSize(1503, 2260) << QSize(1496, 2250) << QSize(664, 1000)
                              << QSize(132, 200);
    // Decoded at the reduced scale, still exactly the fitted sizes.
    QTest::newRow("large") << QSize(4001, 3001) << QSize(2250, 1687) << QSize(1000, 749) << QSize(200, 149);
    // Smaller photos are enlarged the same way.
    QTest::newRow("small photo") << QSize(300, 200) << QSize(2250, 1500) << QSize(1000, 666)
                                 << QSize(200, 133);
}

void TestThumbnailChain::chainSizes()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, middle);
    QFETCH(QSize, small);
    QFETCH(QSize, list);
    QVERIFY(JpegFixture::write(path("photo.jpg"), JpegFixture::encode(JpegFixture::quadrants(photo))));

    const QImage result = chain().makeMissing();

    QCOMPARE(result.size(), list);
    QCOMPARE(sizeOf(path("middle.jpg")), middle);
    QCOMPARE(sizeOf(path("small.jpg")), small);
    QCOMPARE(sizeOf(path("list.jpg")), list);
    // Colours survive the chain: top left stays red.
    const QColor corner = QImage(path("list.jpg")).pixelColor(list.width() / 4, list.height() / 4);
    QVERIFY2(corner.red() > 200 && corner.green() < 60 && corner.blue() < 60, qPrintable(corner.name()));
}

void TestThumbnailChain::presentFilesKept_data()
{
    QTest::addColumn<bool>("middlePresent");
    QTest::addColumn<bool>("smallPresent");
    QTest::addColumn<QSize>("small");
    QTest::addColumn<QSize>("list");
    // Only the small file missing: it comes straight from the photo, the list file from it.
    QTest::newRow("small missing") << true << false << QSize(1000, 665) << QSize(200, 133);
    // Only the list file missing: straight from the photo.
    QTest::newRow("list missing") << true << true << QSize(16, 16) << QSize(200, 133);
    // Only the middle file missing: made from the photo, the list file from it.
    QTest::newRow("middle missing") << false << true << QSize(16, 16) << QSize(200, 132);
}

void TestThumbnailChain::presentFilesKept()
{
    QFETCH(bool, middlePresent);
    QFETCH(bool, smallPresent);
    QFETCH(QSize, small);
    QFETCH(QSize, list);
    QVERIFY(JpegFixture::write(
        path("photo.jpg"), JpegFixture::encode(JpegFixture::quadrants(QSize(2260, 1503)))));
    // A present file counts, however old or odd: a 16 x 16 stand-in.
    const QByteArray standIn = JpegFixture::encode(JpegFixture::quadrants(QSize(16, 16)));
    if (middlePresent)
        QVERIFY(JpegFixture::write(path("middle.jpg"), standIn));
    if (smallPresent)
        QVERIFY(JpegFixture::write(path("small.jpg"), standIn));

    QCOMPARE(chain().makeMissing().size(), list);

    if (middlePresent)
        QCOMPARE(bytesOf(path("middle.jpg")), standIn);
    else
        QCOMPARE(sizeOf(path("middle.jpg")), QSize(2250, 1496));
    if (smallPresent)
        QCOMPARE(bytesOf(path("small.jpg")), standIn);
    QCOMPARE(sizeOf(path("small.jpg")), small);
    QCOMPARE(sizeOf(path("list.jpg")), list);
}

void TestThumbnailChain::rebuildRewritesAll()
{
    QVERIFY(JpegFixture::write(
        path("photo.jpg"), JpegFixture::encode(JpegFixture::quadrants(QSize(1503, 2260)))));
    const QByteArray standIn = JpegFixture::encode(JpegFixture::quadrants(QSize(16, 16)));
    for (const char *name : { "middle.jpg", "small.jpg", "list.jpg" })
        QVERIFY(JpegFixture::write(path(name), standIn));

    QCOMPARE(chain().rebuild().size(), QSize(132, 200));
    QCOMPARE(sizeOf(path("middle.jpg")), QSize(1496, 2250));
    QCOMPARE(sizeOf(path("small.jpg")), QSize(664, 1000));
    QCOMPARE(sizeOf(path("list.jpg")), QSize(132, 200));
}

void TestThumbnailChain::rebuildWithoutPhoto()
{
    QVERIFY(chain().rebuild().isNull());
    QVERIFY(!QFile::exists(path("middle.jpg")));
    QVERIFY(!QFile::exists(path("small.jpg")));
    QVERIFY(!QFile::exists(path("list.jpg")));
    // An unreadable photo makes nothing either.
    QVERIFY(JpegFixture::write(path("photo.jpg"), "not a picture"));
    QVERIFY(chain().makeMissing().isNull());
    QVERIFY(!QFile::exists(path("list.jpg")));
}

void TestThumbnailChain::decodeFittedIsTolerant()
{
    // PNG data under a .jpg name: the second, content-based try reads it.
    QVERIFY(JpegFixture::write(
        path("png.jpg"), JpegFixture::encode(JpegFixture::quadrants(QSize(500, 250)), "PNG")));
    QCOMPARE(ThumbnailChain::decodeFitted(path("png.jpg"), 200).size(), QSize(200, 100));
    QVERIFY(ThumbnailChain::decodeFitted(path("missing.jpg"), 200).isNull());
}

void TestThumbnailChain::firstPassListsEachFolderOnce()
{
    DirServer::setOrderPath(path("order/"));
    const QStringList folders { DirServer::getFineImageMidThumbPath(),
        DirServer::getFineImageSmallThumbPath(), DirServer::getFineImageThumbPath100() };
    FolderListingCounter counter;
    for (const QString &folder : folders) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(counter.watch(folder));
    }
    QVERIFY(QDir().mkpath(DirServer::getFineImagePath()));
    const QByteArray photo = JpegFixture::encode(JpegFixture::quadrants(QSize(64, 48)));
    for (int i = 0; i < 20; ++i) {
        Image image;
        QString name = QStringLiteral("IMG_%1.jpg").arg(i);
        image.Setpath(name);
        image.SetPhotoType(PHOTO_FINE);
        QVERIFY(JpegFixture::write(image.GetBigImagePath(), photo));
        QVERIFY(!ThumbnailChain::forPhoto(image).makeMissing().isNull());
    }
    // Every thumbnail was missing at first; on a share each listing is a slow round trip.
    for (const QString &folder : folders)
        QVERIFY2(counter.listings(folder) <= 1, qPrintable(folder));
}

QTEST_GUILESS_MAIN(TestThumbnailChain)
#include "tst_thumbnailchain.moc"
