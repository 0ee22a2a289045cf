/*
 * Tests how ImageOperation loads pictures and makes icons, together with PictureLimit, JpegCheck
 * and ThumbnailChain, on files built by JpegFixture inside a sandbox that init recreates before
 * each test. Loading tests give the same bytes to loadImage, loadWhole, decodeFitted and
 * iconFromFile. The costly cases run inside a child under runWithMemoryLimit, so a refusal shows
 * both as a null result with its message and as a low peak of memory in the child. Geometry tests
 * draw solid pictures and probe single pixels of outlines, frames, badges and masks. The raw-album
 * tests point DirServer at an order folder in the sandbox and check the sizes of the thumbnail
 * files that getThumb and its variants leave behind.
 */
#include "core/dirserver.h"
#include "core/picturelimit.h"
#include "jpegfixture.h"
#include "photos/imageoperation.h"
#include "photos/jpegcheck.h"
#include "photos/thumbnailchain.h"
#include "testutils.h"

#include <QImageReader>
#include <QtTest>

namespace
{

// True when red, green and blue each lie within tolerance of the expected colour; alpha is not
// compared, so lossy JPEG colours and blended pixels can still match.
bool near(const QColor &colour, const QColor &expected, int tolerance)
{
    return qAbs(colour.red() - expected.red()) <= tolerance
        && qAbs(colour.green() - expected.green()) <= tolerance
        && qAbs(colour.blue() - expected.blue()) <= tolerance;
}

// An opaque RGB32 picture of one colour, for tests where only geometry or a single colour matters.
QImage solid(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour the tests expect crop outlines to be drawn in; outline compares it exactly and
// overlayOutline within 30 levels.
const QColor kOutline(32, 45, 98);

// The smallest rectangle holding every clearly green pixel of an icon.
QRect greenArea(const QImage &icon)
{
    // Starts null, and uniting a null QRect with another gives the other, so the first green pixel
    // found sets the area.
    QRect area;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            // These thresholds take the (0, 200, 0) green that the tests paint, but leave out
            // white, black and the outline colour, whose green is only 45.
            if (c.green() > 120 && c.red() < 100 && c.blue() < 100)
                area |= QRect(x, y, 1, 1);
        }
    }
    // Null when the icon has no green pixel; its width and height of 0 then fail any lower bound a
    // caller checks.
    return area;
}

} // namespace

class TestImageOperation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void loadImage_data();
    void loadImage();
    void pictureLimit_data();
    void pictureLimit();
    void oversizedPicturesAreRefused_data();
    void oversizedPicturesAreRefused();
    void endlessHeaderIsRefused_data();
    void endlessHeaderIsRefused();
    void largeMetadataIsRead_data();
    void largeMetadataIsRead();
    void onlyCleanDecodesAreWhole_data();
    void onlyCleanDecodesAreWhole();
    void costlyDecodesAreRefused_data();
    void costlyDecodesAreRefused();
    void shortSegmentsAreRead_data();
    void shortSegmentsAreRead();
    void scaleRect_data();
    void scaleRect();
    void scaleRectToBox();
    void outline_data();
    void outline();
    void squareFrame();
    void overlayGeometry_data();
    void overlayGeometry();
    void overlayOutline();
    void iconFromFileLooksLikeTheDecodedIcon_data();
    void iconFromFileLooksLikeTheDecodedIcon();
    void oddShapesKeepTheirAspect_data();
    void oddShapesKeepTheirAspect();
    void badge_data();
    void badge();
    void direction_data();
    void direction();
    void rotate_data();
    void rotate();
    void colourFunctions();
    void greyMask_data();
    void greyMask();
    void thumbOfPhoto_data();
    void thumbOfPhoto();
    void presentListThumbnailUsedAlone();
    void enforcedRebuild();
    void sheetThumbnail();
    void withoutOrderFolder();

private:
    // An order folder in the sandbox with the raw album's photo `name` of the given size.
    Image rawPhoto(const QString &fileName, const QSize &size, const QString &name = QString())
    {
        // Each call creates the order folder, the folder the photo is written into and the three
        // thumbnail folders, then points DirServer there, so the Image's path getters used by the
        // tests resolve inside the sandbox.
        const QString order = path("order/");
        for (const char *folder : { "照片", "thumbnail", "thumbnail100", "thumbnail2250" })
            QDir().mkpath(order + QString::fromUtf8(folder));
        DirServer::setOrderPath(order);
        // The photo is stored under fileName while the Image records name when one is given, so a
        // test can make the two differ, as in letter case.
        JpegFixture::write(
            order + QStringLiteral("照片/") + fileName, JpegFixture::encode(JpegFixture::quadrants(size)));
        Image photo;
        QString recorded = name.isEmpty() ? fileName : name;
        photo.Setpath(recorded);
        return photo;
    }
    // Reads only the header, so checking thumbnail files does not decode them; a missing or
    // unreadable file gives an invalid size and fails the comparison.
    static QSize sizeOf(const QString &file) { return QImageReader(file).size(); }

    QString path(const QString &name) const { return m_sandbox->filePath(name); }
    // Replaced by init before each test, so every test starts in an empty folder; path() needs it
    // to be set.
    std::unique_ptr<TestSandbox> m_sandbox;
};

void TestImageOperation::init()
{
    m_sandbox = std::make_unique<TestSandbox>();
    // Clears any order folder an earlier test's rawPhoto set; withoutOrderFolder depends on
    // starting without one.
    DirServer::setOrderPath(QString());
}

void TestImageOperation::loadImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");
    const QImage picture = JpegFixture::quadrants(QSize(200, 100));
    // A null requested size asks for the picture's own size.
    QTest::newRow("jpeg") << "a.jpg" << JpegFixture::encode(picture) << QSize() << QSize(200, 100);
    // A requested size is met exactly: 200 x 100 becomes 40 x 40 even though that squashes it.
    QTest::newRow("exact size, aspect not kept")
        << "a.jpg" << JpegFixture::encode(picture) << QSize(40, 40) << QSize(40, 40);
    // PNG bytes under a .jpg name still load, so the format comes from the contents.
    QTest::newRow("png named jpg") << "b.jpg" << JpegFixture::encode(picture, "PNG") << QSize()
                                   << QSize(200, 100);
    QTest::newRow("png named jpg at a size")
        << "b.jpg" << JpegFixture::encode(picture, "PNG") << QSize(20, 30) << QSize(20, 30);
    QTest::newRow("upper-case suffix")
        << "c.JPG" << JpegFixture::encode(picture) << QSize() << QSize(200, 100);
    // Bytes that do not decode give a null image, marked in the table by an invalid expected size.
    QTest::newRow("not a picture") << "d.jpg" << QByteArray("hello") << QSize() << QSize();
    // An empty name writes nothing, and loadImage is then pointed at a file that does not exist.
    QTest::newRow("missing") << "" << QByteArray() << QSize() << QSize();
}

void TestImageOperation::loadImage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);
    if (!name.isEmpty())
        QVERIFY(JpegFixture::write(path(name), bytes));
    const QImage image
        = ImageOperation::loadImage(name.isEmpty() ? path("missing.jpg") : path(name), requested);
    // An invalid expected size means the load must fail; a valid one means it must succeed at that
    // size.
    QCOMPARE(image.isNull(), !expected.isValid());
    if (expected.isValid())
        QCOMPARE(image.size(), expected);
}

void TestImageOperation::pictureLimit_data()
{
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("a large camera photo") << QSize(11648, 8736) << true;
    // 32768 is allowed and 32769 is not, so the bound on a side lies exactly there.
    QTest::newRow("longest side at the limit") << QSize(32768, 9155) << true;
    QTest::newRow("side past the limit") << QSize(32769, 10) << false;
    // 17321 squared is about 300.02 million pixels and is refused, while 32768 x 9155 is about
    // 299.99 million and is allowed, so the pixel bound lies between the two.
    QTest::newRow("too many pixels") << QSize(17321, 17321) << false;
    QTest::newRow("the hostile header") << QSize(60000, 60000) << false;
    // A null size, or any size with a zero side, is never allowed.
    QTest::newRow("no size") << QSize() << false;
    QTest::newRow("empty") << QSize(0, 10) << false;
}

void TestImageOperation::pictureLimit()
{
    QFETCH(QSize, declared);
    QFETCH(bool, allowed);
    QCOMPARE(PictureLimit::allows(declared), allowed);
    // refusal must give a message exactly when allows says no, so the two cannot disagree.
    QCOMPARE(PictureLimit::refusal(declared).isEmpty(), allowed);
}

void TestImageOperation::oversizedPicturesAreRefused_data()
{
    QTest::addColumn<QSize>("declared");
    QTest::newRow("60000 x 60000 in a few hundred bytes") << QSize(60000, 60000);
    QTest::newRow("one side too long") << QSize(40000, 100);
    QTest::newRow("too many pixels") << QSize(20000, 16000);
}

void TestImageOperation::oversizedPicturesAreRefused()
{
    QFETCH(QSize, declared);
    // A real 64 x 48 JPEG with only its declared size changed, so the file stays under 2000 bytes
    // while claiming a huge picture.
    const QByteArray bytes
        = JpegFixture::withDeclaredSize(JpegFixture::encode(JpegFixture::quadrants(QSize(64, 48))), declared);
    QVERIFY(bytes.size() < 2000);
    const QString file = path("hostile.jpg");
    QVERIFY(JpegFixture::write(file, bytes));
    // Qt's reader reports the forged size, so nothing in the header gives the forgery away before
    // the refusal.
    QCOMPARE(QImageReader(file).size(), declared);
    // The reader's plug-in is loaded before the child is made, as it is in the running program.
    QVERIFY(!QImage::fromData(JpegFixture::encode(JpegFixture::quadrants(QSize(8, 8)))).isNull());

    qint64 peakKilobytes = 0;
    // The lambda runs with a 2 GiB limit (2 << 30 bytes); its return value comes back as failures,
    // and the child's peak use is reported in kilobytes.
    const int failures = runWithMemoryLimit(
        qint64(2) << 30,
        [&] {
            // Each road that goes wrong sets its own bit, so a non-zero result names which of the
            // three failed.
            int wrong = 0;
            QString problem;
            // The viewers' full load, the thumbnail pass and the rewrite of a turned photo.
            if (!ImageOperation::loadImage(file, QSize(), &problem).isNull()
                || !problem.contains(QStringLiteral("过大")))
                wrong |= 1;
            // decodeFitted gives no message, so only a null image is checked.
            if (!ThumbnailChain::decodeFitted(file, 2250).isNull())
                wrong |= 2;
            problem.clear();
            if (!ImageOperation::loadWhole(file, &problem).isNull()
                || !problem.contains(QStringLiteral("过大")))
                wrong |= 4;
            return wrong;
        },
        &peakKilobytes);
    QCOMPARE(failures, 0);
    // A peak under 400 MiB is far below what 60000 x 60000 pixels (3.6 billion) would take, so
    // each refusal came before the picture's memory was taken.
    QVERIFY2(peakKilobytes < 400 * 1024, qPrintable(QString::number(peakKilobytes)));
}

void TestImageOperation::endlessHeaderIsRefused_data()
{
    QTest::addColumn<int>("comments");
    QTest::addColumn<bool>("refused");
    // 300 empty comments load and 100,000 are refused, so the bound on header segments lies
    // between the two.
    QTest::newRow("a few hundred comments") << 300 << false;
    QTest::newRow("100,000 comments") << 100000 << true;
}

void TestImageOperation::endlessHeaderIsRefused()
{
    QFETCH(int, comments);
    QFETCH(bool, refused);
    const QString file = path("comments.jpg");
    QVERIFY(JpegFixture::write(file,
        JpegFixture::withEmptyComments(
            JpegFixture::encode(JpegFixture::quadrants(QSize(64, 48))), comments)));
    QString problem;
    QCOMPARE(ImageOperation::loadImage(file, QSize(), &problem).isNull(), refused);
    // The message must appear exactly when the load is refused, never with a picture.
    QCOMPARE(problem.contains(QStringLiteral("图片头部数据段过多")), refused);
    problem.clear();
    QCOMPARE(ImageOperation::loadWhole(file, &problem).isNull(), refused);
    QCOMPARE(problem.contains(QStringLiteral("图片头部数据段过多")), refused);
    // The thumbnail pass must refuse in the same cases, though it gives no message.
    QCOMPARE(ThumbnailChain::decodeFitted(file, 2250).isNull(), refused);
}

void TestImageOperation::largeMetadataIsRead_data()
{
    QTest::addColumn<int>("marker");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("17 MB of XMP") << 0xE1 << false;
    QTest::newRow("17 MB of XMP, progressive") << 0xE1 << true;
    QTest::newRow("17 MB of Photoshop resources") << 0xED << false;
}

// A retouched photo whose editing history fills 17 MB of metadata shows on every road.
void TestImageOperation::largeMetadataIsRead()
{
    QFETCH(int, marker);
    QFETCH(bool, progressive);
    const QSize size(600, 400);
    // rawPhoto first writes a plain 600 x 400 JPEG; the child then replaces it at the same path
    // with the version that carries the metadata.
    const Image photo = rawPhoto("a.jpg", size);
    const QString file = photo.GetBigImagePath();

    // Made and read in a child, so that none of its megabytes stay with the tests after it.
    const int failures = runWithMemoryLimit(
        qint64(2) << 30,
        [&] {
            const QImage picture = JpegFixture::quadrants(size);
            const QByteArray jpeg = progressive
                ? JpegFixture::withScans(picture, JpegFixture::progressiveScript(10))
                : JpegFixture::encode(picture);
            // 17 << 20 bytes is 17 MiB of metadata, placed in a segment of the marker the row
            // gives.
            const QByteArray bytes = JpegFixture::withMetadata(jpeg, qint64(17) << 20, quint8(marker));
            // Setup failure returns 1, a bit the checks below never use, so it stays apart from
            // them.
            if (!JpegFixture::write(file, bytes) || QImageReader(file).size() != size)
                return 1;
            int wrong = 0;
            // The list icon, made with the three thumbnail files.
            if (ImageOperation::thumbPicture(photo, 100).size() != QSize(100, 100))
                wrong |= 2;
            // The photo itself in the viewer and full screen: their load job's read.
            QString problem;
            const QImage whole = ImageOperation::loadImage(file, QSize(), &problem);
            // The quadrants picture is red at the top left, as the upright row of rotate shows, so
            // pixel (10, 10) checks the decode is the picture itself and not only its size.
            if (whole.size() != size || !problem.isEmpty() || !near(whole.pixelColor(10, 10), Qt::red, 20))
                wrong |= 4;
            // The upload thumbnail is made from the photo decoded and checked whole.
            if (ImageOperation::loadWhole(file, &problem).size() != size || !problem.isEmpty()
                || !JpegCheck::check(bytes).whole)
                wrong |= 8;
            return wrong;
        },
        nullptr);
    QCOMPARE(failures, 0);
    // The thumbnails the child wrote outlive it: 600 x 400 keeps its 3:2 shape at each step,
    // enlarged to 2250 x 1500, then truncated to 1000 x 666 (666.7) and 200 x 133 (133.3).
    QCOMPARE(sizeOf(photo.GetMiddleImagePath()), QSize(2250, 1500));
    QCOMPARE(sizeOf(photo.GetImagePath()), QSize(1000, 666));
    QCOMPARE(sizeOf(photo.GetThumbPath100()), QSize(200, 133));
}

void TestImageOperation::onlyCleanDecodesAreWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QByteArray photo = JpegFixture::encode(JpegFixture::detailed(QSize(400, 300)));
    // Damage the decoder can see: a marker where compressed data should go on.
    QByteArray scrambled = photo;
    scrambled[photo.size() / 2] = char(0xFF);
    scrambled[photo.size() / 2 + 1] = char(0xD3);
    QTest::newRow("whole") << photo << QString();
    // Bytes after the end marker do not count as damage.
    QTest::newRow("data after the end marker") << photo + QByteArray(100, 'x') << QString();
    QTest::newRow("png") << JpegFixture::encode(JpegFixture::detailed(QSize(40, 30)), "PNG") << QString();
    // The damaged rows all give the same message, at least at its start.
    QTest::newRow("cut in half") << photo.left(photo.size() / 2) << QStringLiteral("图片数据不完整或已损坏");
    QTest::newRow("end marker missing")
        << photo.left(photo.size() - 2) << QStringLiteral("图片数据不完整或已损坏");
    QTest::newRow("a stray marker in the middle") << scrambled << QStringLiteral("图片数据不完整或已损坏");
    // A file whose size cannot be read gets a different message from a damaged one.
    QTest::newRow("not a picture") << QByteArray("hello") << QStringLiteral("图片尺寸无法读取");
}

void TestImageOperation::onlyCleanDecodesAreWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const QString file = path("photo.jpg");
    QVERIFY(JpegFixture::write(file, bytes));
    QString found;
    const QImage image = ImageOperation::loadWhole(file, &found);
    // A null image must come with a message and a decoded one without.
    QCOMPARE(image.isNull(), !problem.isEmpty());
    // For the whole rows the expected text is empty and every string starts with it, so there only
    // the image is checked, not that found stayed empty.
    QVERIFY2(found.startsWith(problem), qPrintable(found));
    if (problem.isEmpty())
        QCOMPARE(image.size(), QImageReader(file).size());
}

void TestImageOperation::costlyDecodesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal");
    using Use = PictureLimit::Use;
    const QImage picture = JpegFixture::detailed(QSize(64, 48));
    const QByteArray progressive = JpegFixture::withScans(picture, JpegFixture::progressiveScript(10));
    // Builds the expected refusal from the header figures: the coefficient bytes checked against
    // the decoder's allowance for a Picture given its scan bytes. The tests then require this
    // exact string from every road.
    const auto tooMuch = [](const QByteArray &bytes) {
        const JpegHeader::Result header = JpegHeader::read(bytes, JpegHeader::CountScans);
        return PictureLimit::memoryRefusal(
            header.coefficientBytes, PictureLimit::mostDecoderBytes(Use::Picture, header.scanBytes));
    };
    // The 64 x 48 progressive file with only its declared size raised, so it stays small on disk.
    const QByteArray huge = JpegFixture::withDeclaredSize(progressive, QSize(17000, 17000));
    QTest::newRow("a small progressive file declaring 17000 x 17000") << huge << tooMuch(huge);
    // Only the scans can hold coefficients: zeros after the end marker buy no memory.
    const QByteArray most = JpegFixture::withDeclaredSize(progressive, QSize(17320, 17320));
    QTest::newRow("declaring 17320 x 17320, 300 KB of zeros after its end")
        << most + QByteArray(300 * 1024, '\0') << tooMuch(most);
    const QByteArray wide = JpegFixture::withDeclaredSize(progressive, QSize(32768, 9000));
    QTest::newRow("declaring 32768 x 9000") << wide << tooMuch(wide);
    // Components in scans of their own are kept whole as well.
    const QByteArray separate = JpegFixture::withDeclaredSize(
        JpegFixture::withScans(picture, { { { 0 } }, { { 1 } }, { { 2 } } }), QSize(17000, 17000));
    QTest::newRow("sequential, a scan per component") << separate << tooMuch(separate);
    // 190 scans is refused for the number of scans alone, while 100 and the 10 of the progressive
    // file are not.
    QTest::newRow("190 scans") << JpegFixture::withScans(picture, JpegFixture::progressiveScript(190))
                               << PictureLimit::scansRefusal();
    QTest::newRow("100 scans") << JpegFixture::withScans(picture, JpegFixture::progressiveScript(100))
                               << QString();
    // The same small progressive file at its true size must pass every road.
    QTest::newRow("progressive") << progressive << QString();
}

// Each reader the program decodes with refuses, and says why, before the decoder takes its memory
// or goes over its scans: the viewers' full load, the thumbnail pass, the list icon, the check and
// the rewrite of a turned photo.
void TestImageOperation::costlyDecodesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    const QString file = path("costly.jpg");
    QVERIFY(JpegFixture::write(file, bytes));
    QVERIFY(!QImage::fromData(JpegFixture::encode(JpegFixture::quadrants(QSize(8, 8)))).isNull());

    const bool refused = !refusal.isEmpty();
    // JpegCheck gives the same message as the loaders and calls the file whole only when it is not
    // refused.
    const JpegCheck::Result check = JpegCheck::check(bytes);
    QCOMPARE(check.problem, refusal);
    QCOMPARE(check.whole, !refused);

    qint64 peakKilobytes = 0;
    const int failures = runWithMemoryLimit(
        qint64(2) << 30,
        [&] {
            int wrong = 0;
            QString problem;
            if (ImageOperation::loadImage(file, QSize(), &problem).isNull() != refused || problem != refusal)
                wrong |= 1;
            if (ThumbnailChain::decodeFitted(file, 2250).isNull() != refused)
                wrong |= 2;
            problem.clear();
            if (ImageOperation::loadWhole(file, &problem).isNull() != refused || problem != refusal)
                wrong |= 4;
            // An icon at 100 with no crop, no ellipse and no badge, through the listing's own
            // reader.
            if (ImageOperation::iconFromFile(file, QRect(), 100, false, 0).isNull() != refused)
                wrong |= 8;
            return wrong;
        },
        &peakKilobytes);
    QCOMPARE(failures, 0);
    // The decoders must refuse before allocating: a peak under 200 MiB, well below what 17000 x
    // 17000 or 32768 x 9000 would take.
    QVERIFY2(peakKilobytes < 200 * 1024, qPrintable(QString::number(peakKilobytes)));
}

void TestImageOperation::shortSegmentsAreRead_data()
{
    QTest::addColumn<QByteArray>("segment");
    QTest::addColumn<QString>("problem");
    QTest::newRow("APP0 declaring length 0") << QByteArray("\xFF\xE0\x00\x00", 4) << QString();
    QTest::newRow("APP0 declaring length 1") << QByteArray("\xFF\xE0\x00\x01", 4) << QString();
    QTest::newRow("a comment declaring length 0") << QByteArray("\xFF\xFE\x00\x00", 4) << QString();
    QTest::newRow("a table declaring length 0")
        << QByteArray("\xFF\xDB\x00\x00", 4) << QStringLiteral("文件不是可以读取的图片");
}

// Segments libjpeg reads as empty: Qt's reader shows such a file, so the program does too.
void TestImageOperation::shortSegmentsAreRead()
{
    QFETCH(QByteArray, segment);
    QFETCH(QString, problem);
    const QString file = path("short.jpg");
    QVERIFY(JpegFixture::write(
        file, JpegFixture::encode(JpegFixture::quadrants(QSize(64, 48))).insert(2, segment)));
    const QSize expected = problem.isEmpty() ? QSize(64, 48) : QSize();
    // A failed read gives a null QImage whose size is 0 x 0, not the invalid QSize, hence the
    // separate value.
    QCOMPARE(QImageReader(file).read().size(), problem.isEmpty() ? expected : QSize(0, 0));

    QString found;
    const QImage loaded = ImageOperation::loadImage(file, QSize(), &found);
    // The message must match exactly, including being empty for the segments that are accepted.
    QCOMPARE(found, problem);
    if (problem.isEmpty()) {
        QCOMPARE(loaded.size(), expected);
        QCOMPARE(ImageOperation::loadWhole(file, &found).size(), expected);
        // Fitted to 32, the 64 x 48 picture keeps its shape: 32 x 24.
        QCOMPARE(ThumbnailChain::decodeFitted(file, 32).size(), QSize(32, 24));
        // A 64 x 64 square, not 100: a picture no larger than the icon is not enlarged, as in
        // overlayGeometry's small picture.
        QCOMPARE(ImageOperation::iconFromFile(file, QRect(), 100, false, 0).size(), QSize(64, 64));
    } else {
        QVERIFY(loaded.isNull());
        QVERIFY(ImageOperation::iconFromFile(file, QRect(), 100, false, 0).isNull());
    }
}

void TestImageOperation::scaleRect_data()
{
    QTest::addColumn<QSize>("reference");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QRect>("expected");
    // Each value is scaled by 100 / 1000 and truncated: 105 gives 10, 99 gives 9, 333 gives 33 and
    // 251 gives 25.
    QTest::newRow("truncates") << QSize(1000, 750) << QRect(105, 99, 333, 251) << QSize(100, 75)
                               << QRect(10, 9, 33, 25);
    // A photo without crop keeps a one-pixel rectangle, which vanishes in a list icon.
    QTest::newRow("no crop") << QSize(1000, 750) << QRect(QPoint(0, 0), QPoint(0, 0)) << QSize(100, 75)
                             << QRect(0, 0, 0, 0);
    // A null rect gives an empty one.
    QTest::newRow("empty stays empty") << QSize(1000, 750) << QRect() << QSize(100, 75) << QRect(0, 0, 0, 0);
    QTest::newRow("enlarges") << QSize(100, 50) << QRect(10, 10, 20, 10) << QSize(300, 150)
                              << QRect(30, 30, 60, 30);
    // A null reference gives an empty rect, so nothing divides by a zero size.
    QTest::newRow("null reference") << QSize() << QRect(1, 1, 5, 5) << QSize(100, 75) << QRect();
}

void TestImageOperation::scaleRect()
{
    QFETCH(QSize, reference);
    QFETCH(QRect, rect);
    QFETCH(QSize, target);
    QFETCH(QRect, expected);
    const QImage referenceImage = reference.isValid() ? solid(reference, Qt::white) : QImage();
    const QRect result = ImageOperation::scaleRect(referenceImage, rect, solid(target, Qt::white));
    // For empty results only the size is compared, since their position is not pinned.
    QCOMPARE(result.size(), expected.size());
    if (!expected.isEmpty())
        QCOMPARE(result, expected);
}

void TestImageOperation::scaleRectToBox()
{
    // From a 2000 x 1500 photo's own pixels into its 1000-pixel frame.
    QCOMPARE(ImageOperation::scaleRect(solid(QSize(2000, 1500), Qt::white), QRect(211, 199, 667, 503), 1000),
        QRect(105, 99, 333, 251));
}

void TestImageOperation::outline_data()
{
    QTest::addColumn<bool>("ellipse");
    QTest::newRow("rectangle") << false;
    QTest::newRow("ellipse") << true;
}

void TestImageOperation::outline()
{
    QFETCH(bool, ellipse);
    const QImage white = solid(QSize(100, 100), Qt::white);
    const QImage result = ImageOperation::addRectToImage(white, QRect(10, 20, 60, 40), ellipse);
    // Left edge at mid height is on both outlines; the corner only on the rectangle's.
    QCOMPARE(result.pixelColor(10, 40), kOutline);
    QCOMPARE(result.pixelColor(10, 20) == kOutline, !ellipse);
    QCOMPARE(result.pixelColor(40, 40), QColor(Qt::white));
    QCOMPARE(white.pixelColor(10, 40), QColor(Qt::white)); // the argument is never changed
    // An empty rect draws nothing, and the copy returned equals the argument.
    QCOMPARE(ImageOperation::addRectToImage(white, QRect(), ellipse), white);
}

void TestImageOperation::squareFrame()
{
    // A 100 x 75 picture placed in a 100 x 100 square.
    const QImage square = ImageOperation::getSquareImage(solid(QSize(100, 75), QColor(0, 200, 0)));
    QCOMPARE(square.size(), QSize(100, 100));
    QCOMPARE(square.format(), QImage::Format_ARGB32);
    // A 98 x 73 picture centred at (1, 13), white above and below, a black frame all round.
    for (const QPoint &p : { QPoint(0, 50), QPoint(99, 50), QPoint(50, 0), QPoint(50, 99) })
        QCOMPARE(square.pixelColor(p), QColor(Qt::black));
    for (const QPoint &p : { QPoint(50, 12), QPoint(50, 86) })
        QCOMPARE(square.pixelColor(p), QColor(Qt::white));
    for (const QPoint &p : { QPoint(1, 13), QPoint(98, 85), QPoint(50, 50) })
        QVERIFY(near(square.pixelColor(p), QColor(0, 200, 0), 8));
    // A null picture gives a null square.
    QVERIFY(ImageOperation::getSquareImage(QImage()).isNull());
}

void TestImageOperation::overlayGeometry_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("size");
    QTest::addColumn<QRect>("inner");
    // 4000 x 3000 at 100: base 100 x 75, its 98 x 73 copy centred in the 100 square.
    QTest::newRow("landscape") << QSize(4000, 3000) << 100 << QRect(1, 13, 98, 73);
    QTest::newRow("portrait list thumbnail") << QSize(150, 200) << 100 << QRect(13, 1, 73, 98);
    // Not larger than the overlay size: used as it is, the square follows its larger side.
    QTest::newRow("small picture") << QSize(60, 40) << 100 << QRect(1, 11, 58, 38);
    // 200 x 133 at 88 becomes 88 x 58 (58.5 truncated), its copy two smaller at 86 x 56, centred
    // at y (88 - 56) / 2 = 16.
    QTest::newRow("sheet size") << QSize(200, 133) << 88 << QRect(1, 16, 86, 56);
}

void TestImageOperation::overlayGeometry()
{
    QFETCH(QSize, image);
    QFETCH(int, size);
    QFETCH(QRect, inner);
    const QColor green(0, 200, 0);
    const QImage icon
        = ImageOperation::getThumb(solid(image, green), QRect(QPoint(0, 0), QPoint(0, 0)), size, false, 0);
    // The square's side is the inner rect's far edge plus one frame pixel and one for the last
    // index: for landscape, right 98 + 2 = 100; for the small picture, 58 + 2 = 60.
    const int side = qMax(inner.right(), inner.bottom()) + 2;
    QCOMPARE(icon.size(), QSize(side, side));
    QVERIFY(near(icon.pixelColor(inner.topLeft()), green, 8));
    QVERIFY(near(icon.pixelColor(inner.bottomRight()), green, 8));
    // Checks the white band on the side the picture leaves empty: above it for a wide picture,
    // left of it for a tall one.
    if (inner.top() > 1)
        QCOMPARE(icon.pixelColor(inner.left() + 5, inner.top() - 1), QColor(Qt::white));
    else
        QCOMPARE(icon.pixelColor(inner.left() - 1, inner.top() + 5), QColor(Qt::white));
    // A null picture gives a null icon even with a crop and a badge count.
    QVERIFY(ImageOperation::getThumb(QImage(), QRect(0, 0, 10, 10), size, false, 3).isNull());
}

void TestImageOperation::overlayOutline()
{
    // A 200 x 200 list thumbnail with a crop of (100, 300, 400, 400) in the 1000 frame: at 100 pixels
    // the outline runs at x 10, y 30, 40 wide, shrunk once more into the 98-pixel inside of the frame.
    const QImage icon = ImageOperation::getThumb(
        solid(QSize(200, 200), Qt::white), QRect(100, 300, 400, 400), 100, false, 0);
    QCOMPARE(icon.size(), QSize(100, 100));
    const auto outlineAround = [&icon](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (near(icon.pixelColor(x + dx, y + dy), kOutline, 30))
                    return true;
        return false;
    };
    // Points on the outline's left, top and bottom edges, allowing two pixels of drift each way,
    // while its centre (30, 50) has no outline near it.
    QVERIFY(outlineAround(11, 50));
    QVERIFY(outlineAround(30, 31));
    QVERIFY(outlineAround(50, 69));
    QVERIFY(!outlineAround(30, 50));
    QCOMPARE(icon.pixelColor(30, 50), QColor(Qt::white));
    // Outside the crop, the picture keeps its white.
    QCOMPARE(icon.pixelColor(80, 20), QColor(Qt::white));
}

void TestImageOperation::iconFromFileLooksLikeTheDecodedIcon_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("ellipse");
    QTest::addColumn<int>("uses");
    QTest::addColumn<QString>("format");
    QTest::newRow("landscape list thumbnail") << QSize(200, 133) << QRect() << false << 0 << "JPG";
    QTest::newRow("portrait list thumbnail") << QSize(133, 200) << QRect() << false << 0 << "JPG";
    QTest::newRow("with crop and badge")
        << QSize(200, 133) << QRect(100, 200, 500, 300) << false << 3 << "JPG";
    QTest::newRow("elliptic crop") << QSize(200, 200) << QRect(100, 300, 400, 400) << true << 12 << "JPG";
    QTest::newRow("smaller than the icon") << QSize(60, 40) << QRect(0, 0, 500, 500) << false << 1 << "JPG";
    QTest::newRow("a png under a jpg name") << QSize(200, 150) << QRect() << false << 0 << "PNG";
    QTest::newRow("grey list thumbnail") << QSize(200, 133) << QRect() << false << 0 << "grey JPG";
    QTest::newRow("thumbnail far larger than the icon")
        << QSize(1600, 1064) << QRect(100, 200, 500, 300) << false << 2 << "JPG";
}

void TestImageOperation::iconFromFileLooksLikeTheDecodedIcon()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, crop);
    QFETCH(bool, ellipse);
    QFETCH(int, uses);
    QFETCH(QString, format);
    const QString file = path("list.jpg");
    QImage drawn = JpegFixture::quadrants(picture);
    if (format.startsWith(QLatin1String("grey "))) {
        drawn = drawn.convertToFormat(QImage::Format_Grayscale8);
        format.remove(0, 5);
    }
    QVERIFY(JpegFixture::write(file, JpegFixture::encode(drawn, qPrintable(format), 95)));

    // The reference road: decode the whole file, then build the icon with getThumb.
    const QImage decoded
        = ImageOperation::getThumb(ImageOperation::loadImage(file, QSize()), crop, 100, ellipse, uses);
    // The same icon made straight from the file, which must match the reference in size and look.
    const QImage direct = ImageOperation::iconFromFile(file, crop, 100, ellipse, uses);

    QCOMPARE(direct.size(), decoded.size());
    // Always RGB32, whatever format the file is in, including grey or PNG.
    QCOMPARE(direct.format(), QImage::Format_RGB32);
    // The frame, the badge and the place of every quadrant are the same; only the resampling of
    // the picture differs, by a few levels.
    qint64 difference = 0;
    int frame = 0;
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            const QColor a = direct.pixelColor(x, y);
            const QColor b = decoded.pixelColor(x, y);
            difference += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
            const bool edge = x == 0 || y == 0 || x == direct.width() - 1 || y == direct.height() - 1;
            // The frame pixels must match exactly, so any difference along the edge is counted,
            // however small.
            frame += edge && a != b ? 1 : 0;
        }
    }
    QCOMPARE(frame, 0);
    const double mean = double(difference) / (3.0 * direct.width() * direct.height());
    // The mean difference per channel must stay under 4 levels.
    QVERIFY2(mean < 4, qPrintable(QString::number(mean)));
    // A missing file gives a null icon.
    QVERIFY(ImageOperation::iconFromFile(path("missing.jpg"), crop, 100, ellipse, uses).isNull());
}

void TestImageOperation::oddShapesKeepTheirAspect_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QSize>("most");
    // A 1 x 1 picture stays a single pixel; 2 x 2 and 3 x 3 are not enlarged past their size.
    QTest::newRow("1 x 1") << QSize(1, 1) << QSize(1, 1) << QSize(1, 1);
    QTest::newRow("2 x 2") << QSize(2, 2) << QSize(1, 1) << QSize(2, 2);
    QTest::newRow("3 x 3") << QSize(3, 3) << QSize(1, 1) << QSize(3, 3);
    // 10000 x 10, shrunk to a side of about 98, keeps at most two rows but never drops to none.
    QTest::newRow("panorama 10000 x 10") << QSize(10000, 10) << QSize(90, 1) << QSize(98, 2);
    QTest::newRow("tower 10 x 10000") << QSize(10, 10000) << QSize(1, 90) << QSize(2, 98);
    // A one-pixel strip keeps at least one row as well.
    QTest::newRow("strip 300 x 1") << QSize(300, 1) << QSize(90, 1) << QSize(98, 2);
}

void TestImageOperation::oddShapesKeepTheirAspect()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, least);
    QFETCH(QSize, most);
    const QString file = path("odd.jpg");
    QVERIFY(JpegFixture::write(file, JpegFixture::encode(solid(picture, QColor(0, 200, 0)), "JPG", 95)));

    // The listing's own reader and the decode-then-overlay road give the same shape.
    const QImage listed = ImageOperation::iconFromFile(file, QRect(), 100, false, 0);
    const QImage overlaid
        = ImageOperation::getThumb(ImageOperation::loadImage(file, QSize()), QRect(), 100, false, 0);
    for (const QImage &icon : { listed, overlaid }) {
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.width(), icon.height());
        const QRect area = greenArea(icon);
        QVERIFY2(area.width() >= least.width() && area.height() >= least.height()
                && area.width() <= most.width() && area.height() <= most.height(),
            qPrintable(QStringLiteral("picture shown as %1 x %2 in a %3 square")
                           .arg(area.width())
                           .arg(area.height())
                           .arg(icon.width())));
    }
}

void TestImageOperation::badge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::newRow("none") << 0 << 0;
    // The box is 7 wide from 1 to 10, 12 from 11 to 100 and 20 at 101, so 10 and 11 differ though
    // both have two digits.
    QTest::newRow("1") << 1 << 7;
    QTest::newRow("2") << 2 << 7;
    QTest::newRow("10") << 10 << 7;
    QTest::newRow("11") << 11 << 12;
    QTest::newRow("100") << 100 << 12;
    QTest::newRow("101") << 101 << 20;
}

void TestImageOperation::badge()
{
    QFETCH(int, count);
    QFETCH(int, width);
    const QImage white = solid(QSize(100, 100), Qt::white);
    const QImage badge = ImageOperation::addNumToImage(white, count);
    // A count of 0 leaves the image unchanged.
    if (width == 0) {
        QCOMPARE(badge, white);
        return;
    }
    // The box's top edge is row 87 (13 high, ending at the bottom), from x 6 over the box width.
    const int top = 100 - 13;
    QCOMPARE(badge.pixelColor(5, top), QColor(Qt::white));
    // The box's dark edge runs from x 6 to x 6 + width, with white one pixel outside it on each
    // side and above it.
    QVERIFY(badge.pixelColor(6, top).value() < 10);
    QVERIFY(badge.pixelColor(6 + width, top).value() < 10);
    QCOMPARE(badge.pixelColor(6 + width + 1, top), QColor(Qt::white));
    QCOMPARE(badge.pixelColor(20, top - 1), QColor(Qt::white));
    // The box's own fill where no digit covers it, and the digits in their red.
    bool filled = false;
    bool red = false;
    for (int y = top + 1; y < 100; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QColor c = badge.pixelColor(x, y);
            // The box's fill is exactly (5, 5, 5), looked for strictly between its edges.
            filled = filled || (x > 6 && x < 6 + width && c == QColor(5, 5, 5));
            // The digits are found by being near their red anywhere in the box area.
            red = red || near(c, QColor(246, 42, 53), 40);
        }
    }
    QVERIFY(filled);
    QVERIFY(red);
}

void TestImageOperation::direction_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    const QByteArray jpeg = JpegFixture::encode(JpegFixture::quadrants(QSize(40, 20)));
    using Order = JpegFixture::ByteOrder;
    QTest::newRow("intel 6") << JpegFixture::withOrientation(jpeg, 6, Order::Intel) << 6;
    QTest::newRow("motorola 6") << JpegFixture::withOrientation(jpeg, 6, Order::Motorola) << 6;
    QTest::newRow("intel 3") << JpegFixture::withOrientation(jpeg, 3, Order::Intel) << 3;
    QTest::newRow("motorola 8") << JpegFixture::withOrientation(jpeg, 8, Order::Motorola) << 8;
    // A mirrored value is read as it stands; rotate turns this value into no change.
    QTest::newRow("mirrored 2") << JpegFixture::withOrientation(jpeg, 2, Order::Intel) << 2;
    // Value 0x0A reads as 1.
    QTest::newRow("out of range") << JpegFixture::withOrientation(jpeg, 0x0A, Order::Motorola) << 1;
    QTest::newRow("no exif") << jpeg << 1;
    QTest::newRow("png") << JpegFixture::encode(JpegFixture::quadrants(QSize(40, 20)), "PNG") << 1;
    // The file cut short before the tag reads as 1.
    QTest::newRow("truncated") << JpegFixture::withOrientation(jpeg, 6, Order::Intel).left(30) << 1;
    // Bytes that read like the tag at an even offset, in a comment: not an orientation.
    const QByteArray lookalike("\x01\x12\x00\x03\x00\x00\x00\x01\x00\x05\x00\x00", 12);
    // Lookalike bytes in a comment are not taken for the tag, and one placed before a real tag
    // does not hide it.
    QTest::newRow("lookalike only") << JpegFixture::withComment(jpeg, lookalike) << 1;
    QTest::newRow("lookalike before tag")
        << JpegFixture::withComment(JpegFixture::withOrientation(jpeg, 8, Order::Intel), lookalike) << 8;
    // Where the decoder finds the segments, so does the orientation reader.
    QByteArray stray = JpegFixture::withComment(JpegFixture::withOrientation(jpeg, 6, Order::Intel), "x");
    stray.insert(2 + 5, '\x12');
    QTest::newRow("a stray byte before the EXIF block") << stray << 6;
    QTest::newRow("70 empty comments before the EXIF block")
        << JpegFixture::withEmptyComments(JpegFixture::withOrientation(jpeg, 6, Order::Intel), 70) << 6;
    QTest::newRow("an empty APP0 before the EXIF block")
        << JpegFixture::withOrientation(jpeg, 6, Order::Motorola).insert(2, QByteArray("\xFF\xE0\x00\x00", 4))
        << 6;
    // Only one short is an orientation every viewer reads.
    QTest::newRow("count 2") << JpegFixture::withOrientation(jpeg, 6, Order::Intel, 3, 2) << 1;
    QTest::newRow("count 0") << JpegFixture::withOrientation(jpeg, 6, Order::Motorola, 3, 0) << 1;
    QTest::newRow("a long") << JpegFixture::withOrientation(jpeg, 6, Order::Intel, 4, 1) << 1;
    // The tag found well past the first two kilobytes, behind a large segment.
    QTest::newRow("tag far in") << JpegFixture::withComment(
        JpegFixture::withOrientation(jpeg, 3, Order::Intel), QByteArray(4000, 'x'))
                                << 3;
}

void TestImageOperation::direction()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QVERIFY(JpegFixture::write(path("a.jpg"), bytes));
    QCOMPARE(ImageOperation::getDirection(path("a.jpg")), expected);
    // A missing file reads as 1, the upright value.
    QCOMPARE(ImageOperation::getDirection(path("missing.jpg")), 1);
}

void TestImageOperation::rotate_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QSize>("size");
    // Colours of the top-left and top-right quadrants after the turn.
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("topRight");
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), yellow(255, 255, 0);
    // The quadrants picture is red at top left, green at top right, blue at bottom left and yellow
    // at bottom right, which the turned rows show.
    QTest::newRow("1 upright") << 1 << QSize(40, 20) << red << green;
    QTest::newRow("3 half turn") << 3 << QSize(40, 20) << yellow << blue;
    // Turned clockwise, the 40 x 20 picture becomes 20 x 40, bottom-left blue at top left and
    // top-left red at top right.
    QTest::newRow("6 quarter clockwise") << 6 << QSize(20, 40) << blue << red;
    QTest::newRow("8 quarter counter-clockwise") << 8 << QSize(20, 40) << green << yellow;
    // 2 and 0 are left as they are; of these rows only 3, 6 and 8 turn the picture.
    QTest::newRow("2 mirrored, untouched") << 2 << QSize(40, 20) << red << green;
    QTest::newRow("0 untouched") << 0 << QSize(40, 20) << red << green;
}

void TestImageOperation::rotate()
{
    QFETCH(int, direction);
    QFETCH(QSize, size);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, topRight);
    const QImage turned = ImageOperation::rotateImage(JpegFixture::quadrants(QSize(40, 20)), direction);
    QCOMPARE(turned.size(), size);
    QCOMPARE(turned.pixelColor(2, 2), topLeft);
    // The probes sit two pixels in from each top corner, away from the quadrant borders.
    QCOMPARE(turned.pixelColor(size.width() - 3, 2), topRight);
}

void TestImageOperation::colourFunctions()
{
    const QImage pixel = solid(QSize(1, 1), QColor(200, 100, 50));
    // luma 0.299*200 + 0.587*100 + 0.114*50 = 124.2, each channel pulled 2% towards it, then tinted.
    const QColor corrected = ImageOperation::correctImageColors(pixel).pixelColor(0, 0);
    QCOMPARE(corrected,
        QColor(int(((200 - 124.2) * 0.98 + 124.2) * 0.97 + 0.5),
            int(((100 - 124.2) * 0.98 + 124.2) * 0.96 + 0.5),
            int(((50 - 124.2) * 0.98 + 124.2) * 0.99 + 0.5)));
    // integer grey 124, factor 0.5.
    const QColor reduced = ImageOperation::reduceSaturation(pixel, 0.5).pixelColor(0, 0);
    QCOMPARE(reduced,
        QColor(int(int((200 - 124) * 0.5 + 124) * 0.97), int(int((100 - 124) * 0.5 + 124) * 1.01),
            int((50 - 124) * 0.5 + 124)));
    QVERIFY(ImageOperation::correctImageColors(QImage()).isNull());
    // A path that was never written gives a null image.
    QVERIFY(ImageOperation::getRotatedImage(path("x.jpg")).isNull());
}

void TestImageOperation::greyMask_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("ellipse");
    QTest::addColumn<bool>("masked");
    // Crops 20 pixels or less in either side are left unmasked; 21 by 21 is masked.
    QTest::newRow("21 x 21") << int(PHOTO_FINE) << QRect(10, 10, 21, 21) << false << true;
    QTest::newRow("exactly 20 wide") << int(PHOTO_FINE) << QRect(10, 10, 20, 40) << false << false;
    QTest::newRow("exactly 20 high") << int(PHOTO_FINE) << QRect(10, 10, 40, 20) << false << false;
    // Photos of the raw album are never masked.
    QTest::newRow("raw album") << int(PHOTO_RAW) << QRect(10, 10, 40, 40) << false << false;
    QTest::newRow("ellipse") << int(PHOTO_FINE) << QRect(10, 10, 60, 60) << true << true;
}

void TestImageOperation::greyMask()
{
    QFETCH(int, type);
    QFETCH(QRect, crop);
    QFETCH(bool, ellipse);
    QFETCH(bool, masked);
    const QImage white = solid(QSize(100, 100), Qt::white);
    const QImage result = ImageOperation::getGrayImage(PHOTOTYPE(type), white, crop, ellipse);
    if (!masked) {
        QCOMPARE(result, white);
        return;
    }
    // Black at alpha 180 over white leaves 75 outside; the inside stays white.
    QVERIFY(near(result.pixelColor(90, 90), QColor(75, 75, 75), 2));
    QCOMPARE(result.pixelColor(crop.center()), QColor(Qt::white));
    // The corner of the crop's rectangle lies outside its ellipse.
    QCOMPARE(near(result.pixelColor(crop.left() + 3, crop.top() + 3), QColor(75, 75, 75), 2), ellipse);
}

void TestImageOperation::thumbOfPhoto_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");
    QTest::newRow("as listed") << "a.jpg"
                               << "a.jpg";
    // The share keeps the camera's capitals; the library's name has a lower-case extension.
    QTest::newRow("capital extension on disk") << "B.JPG"
                                               << "B.jpg";
}

void TestImageOperation::thumbOfPhoto()
{
    QFETCH(QString, fileName);
    QFETCH(QString, name);
    // 2260 x 1503 is just larger than the 2250 thumbnail, so even the middle file is shrunk.
    Image photo = rawPhoto(fileName, QSize(2260, 1503), name);
    photo.setProductId(QStringLiteral("用1用2"));

    const QPixmap icon = ImageOperation::getThumb(photo, 100);

    QCOMPARE(icon.size(), QSize(100, 100));
    // 1503 * 2250 / 2260 = 1496.4 gives 1496. The 1000 file's 664 matches scaling the 2250 x 1496
    // file (664.9) rather than the original (665.0).
    QCOMPARE(sizeOf(photo.GetMiddleImagePath()), QSize(2250, 1496));
    QCOMPARE(sizeOf(photo.GetImagePath()), QSize(1000, 664));
    QCOMPARE(sizeOf(photo.GetThumbPath100()), QSize(200, 132));
    // Two goods uses: the top edge of the badge, 13 pixels above the bottom.
    QVERIFY(icon.toImage().pixelColor(9, 87).value() < 20);
}

void TestImageOperation::presentListThumbnailUsedAlone()
{
    const Image photo = rawPhoto("a.jpg", QSize(300, 200));
    // A 60 x 60 blue list thumbnail is already in place before the call.
    QVERIFY(JpegFixture::write(photo.GetThumbPath100(), JpegFixture::encode(solid(QSize(60, 60), Qt::blue))));

    const QImage icon = ImageOperation::getThumb(photo, 100).toImage();

    // It is used as it is: not squared to 100, and the middle and 1000 files are never made.
    QCOMPARE(icon.size(), QSize(60, 60));
    QVERIFY(near(icon.pixelColor(30, 30), QColor(Qt::blue), 20));
    QVERIFY(!QFile::exists(photo.GetMiddleImagePath()));
    QVERIFY(!QFile::exists(photo.GetImagePath()));
}

void TestImageOperation::enforcedRebuild()
{
    const Image photo = rawPhoto("a.jpg", QSize(300, 200));
    const QByteArray standIn = JpegFixture::encode(solid(QSize(16, 16), Qt::blue));
    // Stale 16 x 16 blue files stand in all three thumbnail places.
    for (const QString &file : { photo.GetMiddleImagePath(), photo.GetImagePath(), photo.GetThumbPath100() })
        QVERIFY(JpegFixture::write(file, standIn));

    // getThumbEnforce rebuilds all three from the photo whatever is there, so the sizes match a
    // fresh build from 300 x 200.
    QCOMPARE(ImageOperation::getThumbEnforce(photo, 100).size(), QSize(100, 100));
    QCOMPARE(sizeOf(photo.GetMiddleImagePath()), QSize(2250, 1500));
    QCOMPARE(sizeOf(photo.GetImagePath()), QSize(1000, 666));
    QCOMPARE(sizeOf(photo.GetThumbPath100()), QSize(200, 133));

    // The photo moved away: nothing is written, the icon is empty.
    QVERIFY(QFile::remove(photo.GetBigImagePath()));
    QVERIFY(QFile::remove(photo.GetThumbPath100()));
    QVERIFY(ImageOperation::getThumbEnforce(photo, 100).isNull());
    // The list thumbnail removed before the call is not written again without the photo.
    QVERIFY(!QFile::exists(photo.GetThumbPath100()));
}

void TestImageOperation::sheetThumbnail()
{
    Image photo = rawPhoto("a.jpg", QSize(300, 200));
    photo.setProductId(QStringLiteral("用1"));

    const QImage icon = ImageOperation::getWebViewThumb(photo, 88).toImage();

    QCOMPARE(icon.size(), QSize(88, 88));
    // Only the 1000 file is made for a sheet icon; the middle and list files stay absent.
    QCOMPARE(sizeOf(photo.GetImagePath()), QSize(1000, 666));
    QVERIFY(!QFile::exists(photo.GetMiddleImagePath()));
    QVERIFY(!QFile::exists(photo.GetThumbPath100()));
    // No badge on a sheet, whatever the goods uses.
    QVERIFY(icon.pixelColor(9, 75).value() > 100);
}

void TestImageOperation::withoutOrderFolder()
{
    // An order folder never set leaves relative paths: nothing is read or written beside the
    // working folder.
    const QString working = QDir::currentPath();
    // Works in the sandbox so that relative paths resolve there, and no file can land beside the
    // real working folder.
    QVERIFY(QDir::setCurrent(m_sandbox->path()));
    QDir().mkpath(QStringLiteral("照片"));
    QDir().mkpath(QStringLiteral("thumbnail100"));
    JpegFixture::write(QStringLiteral("照片/a.jpg"), JpegFixture::encode(solid(QSize(50, 50), Qt::red)));
    Image photo;
    QString name = QStringLiteral("a.jpg");
    photo.Setpath(name);
    const QPixmap icon = ImageOperation::getThumb(photo, 100);
    // Recorded before the working folder is restored, since the relative path means something else
    // afterwards.
    const bool written = QFile::exists(QStringLiteral("thumbnail100/a.jpg"));
    // Restored before any check, because a failing QVERIFY returns at once and would leave later
    // tests in the sandbox.
    QDir::setCurrent(working);
    // Without an order folder the photo is not found, so no icon is made and nothing is written.
    QVERIFY(icon.isNull());
    QVERIFY(!written);
}

QTEST_MAIN(TestImageOperation)
#include "tst_imageoperation.moc"
