/*
 * Tests ThumbnailThread jobs run on the global QThreadPool against a sandboxed order folder. Each
 * constructor overload selects a kind of job, and the job answers by calling a slot on its asker.
 * Asker records every such call in g_replies, together with the static reply context that
 * ThumbnailThread exposes while a reply is delivered. finish waits for the pool and then processes
 * events, because replies are queued to the main thread and only arrive then. init points
 * DirServer and the full-screen flag at per-test state, and cleanup lets pending jobs end before
 * that flag is cleared.
 */
#include "core/dirserver.h"
#include "jpegfixture.h"
#include "photos/imagedata.h"
#include "photos/imageoperation.h"
#include "photos/thumbnailthread.h"
#include "testutils.h"

#include <QImageReader>
#include <QPixmap>
#include <QThreadPool>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// One reply as the asker saw it.
struct Reply {
    // Slot name with its argument count, such as "updateThumbIcon/3", so the overloads can be told
    // apart.
    QString slot;
    QVariantList arguments;
    // These three are read from ThumbnailThread while the slot runs, since the context is cleared
    // once delivery ends.
    QString fileName;
    QString note;
    QImage fitted;
};

// Cleared in init, so each case sees only its own replies.
QList<Reply> g_replies;

} // namespace

// Stands in for every asking window: records each reply slot call with the file it is about.
class Asker : public QWidget
{
    Q_OBJECT
public slots:
    // Four arguments: the row comes first, then index, icon and photo type.
    void updateThumbIcon(int currentRow, int index, QPixmap pic, int type)
    {
        record("updateThumbIcon/4", { currentRow, index, pic, type });
    }
    void updateThumbIcon(int index, QPixmap pic, int type)
    {
        record("updateThumbIcon/3", { index, pic, type });
    }
    void updateThumbIcon(int index, QPixmap pic) { record("updateThumbIcon/2", { index, pic }); }
    void onFinishSaveThumb() { record("onFinishSaveThumb", {}); }
    void loadFinished(QImage img, QString imgPath, bool isOriginal, int loadToken)
    {
        record("loadFinished", { img, imgPath, isOriginal, loadToken });
    }
    void reLoadThumbFinished() { record("reLoadThumbFinished", {}); }
    void onFinishLoadCmpImage(QImage image, int index) { record("onFinishLoadCmpImage", { image, index }); }
    void phototoupOneFinishSlot(bool ischange, QPixmap icon)
    {
        record("phototoupOneFinishSlot", { ischange, icon });
    }

private:
    // Captures the reply context at the moment of the call; which asker received the reply is not
    // recorded.
    static void record(const QString &slot, const QVariantList &arguments)
    {
        g_replies.append({ slot, arguments, ThumbnailThread::replyFileName(), ThumbnailThread::replyNote(),
            ThumbnailThread::replyFittedPicture() });
    }
};

class TestThumbnailThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listIconReplies_data();
    void listIconReplies();
    void forcedIconOfMovedPhoto();
    void replyDroppedWhenAskerDeleted_data();
    void replyDroppedWhenAskerDeleted();
    void fullLoad_data();
    void fullLoad();
    void fullScreenClosedBeforeDelivery();
    void droppedPictureJobStillAnswers();
    void pictureComesFittedToTheViewer();
    void jobKeepsTheOrderFolderItWasMadeFor();
    void compareLoad();
    void templateIcon();
    void rebuildMiddleAndSmall();
    void cropThumbnail();
    void copiesNeverGoThroughALinkedFolder_data();
    void copiesNeverGoThroughALinkedFolder();
    void sheetFolder_data();
    void sheetFolder();
    void sheetFolderNeverEmpty();
    void uprightPass();

private:
    // A path inside the sandboxed order folder that init points DirServer at.
    QString order(const QString &relative = QString()) const
    {
        return m_sandbox->filePath("order/" + relative);
    }
    // Writes the bytes where Image places the full-size photo of this type, creating the folder
    // first.
    Image photo(const QString &name, PHOTOTYPE type, const QByteArray &bytes)
    {
        Image image;
        QString recorded = name;
        image.Setpath(recorded);
        image.SetPhotoType(type);
        QDir().mkpath(QFileInfo(image.GetBigImagePath()).absolutePath());
        JpegFixture::write(image.GetBigImagePath(), bytes);
        return image;
    }
    static QByteArray jpeg(const QSize &size) { return JpegFixture::encode(JpegFixture::quadrants(size)); }
    // Runs the jobs to their end and delivers what they queued.
    static void finish()
    {
        // Waiting alone is not enough: a job's reply is posted to this thread and only arrives
        // when events are processed.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    static QSize sizeOf(const QString &file) { return QImageReader(file).size(); }

    std::unique_ptr<TestSandbox> m_sandbox;
    // Atomic because jobs read it from pool threads while the test changes it.
    std::atomic<bool> m_fullScreen { false };
};

void TestThumbnailThread::init()
{
    m_sandbox = std::make_unique<TestSandbox>();
    // Every folder the jobs read from or write into lives under this per-test sandbox, so nothing
    // carries over between cases.
    DirServer::setOrderPath(order());
    for (const char *folder : { "照片", "thumbnail", "thumbnail100", "thumbnail2250", "成品", "成品缩略图",
             "成品缩略图100", "成品缩略图2250" })
        QDir().mkpath(order(QString::fromUtf8(folder)));
    g_replies.clear();
    m_fullScreen = false;
    // Jobs read the flag through this pointer, so it is set before any job starts.
    ThumbnailThread::setFullScreenFlag(&m_fullScreen);
}

void TestThumbnailThread::cleanup()
{
    // Jobs still running could read the flag, so they are finished before the pointer is cleared;
    // the web page path is reset because the sheet cases set it.
    finish();
    ThumbnailThread::setFullScreenFlag(nullptr);
    DirServer::setWebPageThumbPath(QString());
}

void TestThumbnailThread::listIconReplies_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("1 product panel") << 1;
    QTest::newRow("6 album panel") << 6;
    QTest::newRow("9 forced") << 9;
}

void TestThumbnailThread::listIconReplies()
{
    QFETCH(int, mode);
    Asker asker;
    const Image fine = photo("a.jpg", PHOTO_FINE, jpeg(QSize(600, 400)));
    // Three constructors: the one with a row answers through the four-argument slot, while the
    // plain and forced ones use the three-argument slot; all three deliver index 4.
    ThumbnailThread *job = mode == 1 ? new ThumbnailThread(fine, 4, 2, &asker)
        : mode == 6                  ? new ThumbnailThread(fine, 4, &asker)
                                     : new ThumbnailThread(fine, 4, QStringLiteral("强制刷新"), &asker);
    QThreadPool::globalInstance()->start(job);
    finish();

    QCOMPARE(g_replies.size(), 1);
    const Reply reply = g_replies.first();
    QCOMPARE(reply.fileName, QStringLiteral("a.jpg"));
    QVariantList arguments = reply.arguments;
    if (mode == 1) {
        QCOMPARE(reply.slot, QStringLiteral("updateThumbIcon/4"));
        // Taking the row, 2, off the front lines the remaining arguments up with the
        // three-argument reply.
        QCOMPARE(arguments.takeFirst().toInt(), 2);
    } else {
        QCOMPARE(reply.slot, QStringLiteral("updateThumbIcon/3"));
    }
    QCOMPARE(arguments.at(0).toInt(), 4);
    // The icon is a 100 square whatever the photo's shape.
    QCOMPARE(arguments.at(1).value<QPixmap>().size(), QSize(100, 100));
    QCOMPARE(arguments.at(2).toInt(), int(PHOTO_FINE));
    // The list thumbnail file fits 600 x 400 to 200 wide: 400 × 200 / 600 = 133.3, kept as 133.
    QCOMPARE(sizeOf(fine.GetThumbPath100()), QSize(200, 133));
    // The reply context is empty again once delivery is over.
    QVERIFY(ThumbnailThread::replyFileName().isEmpty());
}

void TestThumbnailThread::forcedIconOfMovedPhoto()
{
    Asker asker;
    const Image gone = photo("a.jpg", PHOTO_RAW, jpeg(QSize(60, 40)));
    // The photo is removed before the forced job runs; the job still answers once, with a null
    // icon, and writes no thumbnail.
    QVERIFY(QFile::remove(gone.GetBigImagePath()));
    QThreadPool::globalInstance()->start(new ThumbnailThread(gone, 0, QStringLiteral("强制刷新"), &asker));
    finish();
    QCOMPARE(g_replies.size(), 1);
    QVERIFY(g_replies.first().arguments.at(1).value<QPixmap>().isNull());
    QVERIFY(QDir(order("thumbnail100")).isEmpty());
    QVERIFY(QDir(order("thumbnail2250")).isEmpty());
}

void TestThumbnailThread::replyDroppedWhenAskerDeleted_data()
{
    QTest::addColumn<bool>("beforeRun");
    QTest::newRow("deleted before the job ran") << true;
    QTest::newRow("deleted while the reply waited") << false;
}

void TestThumbnailThread::replyDroppedWhenAskerDeleted()
{
    QFETCH(bool, beforeRun);
    auto *asker = new Asker;
    const Image raw = photo("a.jpg", PHOTO_RAW, jpeg(QSize(60, 40)));
    // Deleting the asker, either before the run or after it but before the queued reply is
    // delivered, must silence the reply.
    auto *job = new ThumbnailThread(raw, 0, asker);
    if (beforeRun) {
        delete asker;
        QThreadPool::globalInstance()->start(job);
        finish();
    } else {
        QThreadPool::globalInstance()->start(job);
        // Waiting without processing events keeps the reply queued while the asker is deleted.
        QThreadPool::globalInstance()->waitForDone();
        delete asker;
        QCoreApplication::processEvents();
    }
    // No reply arrives either way, yet the 60 x 40 photo is still enlarged into a 200 x 133 list
    // thumbnail.
    QVERIFY(g_replies.isEmpty());
    // The work itself is done all the same.
    QCOMPARE(sizeOf(raw.GetThumbPath100()), QSize(200, 133));
}

void TestThumbnailThread::fullLoad_data()
{
    QTest::addColumn<bool>("onlyWhileFullScreen");
    QTest::addColumn<bool>("fullScreenOpen");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QString>("onDisk");
    // A reply comes unless the job is limited to full screen while the flag is false.
    QTest::newRow("viewer") << false << false << true << "a.jpg";
    QTest::newRow("full screen open") << true << true << true << "a.jpg";
    QTest::newRow("full screen closed") << true << false << false << "a.jpg";
    // The file on disk has a capital extension; the job is asked with a lower-case path, still
    // loads it and reports the path it was given.
    QTest::newRow("capital extension on disk") << false << false << true << "a.JPG";
}

void TestThumbnailThread::fullLoad()
{
    QFETCH(bool, onlyWhileFullScreen);
    QFETCH(bool, fullScreenOpen);
    QFETCH(bool, delivered);
    QFETCH(QString, onDisk);
    Asker asker;
    photo(onDisk, PHOTO_RAW, jpeg(QSize(64, 48)));
    Image raw;
    QString name = QStringLiteral("a.jpg");
    raw.Setpath(name);
    m_fullScreen = fullScreenOpen;
    QThreadPool::globalInstance()->start(
        new ThumbnailThread(&asker, raw.GetBigImagePath(), true, onlyWhileFullScreen, 7));
    finish();
    QCOMPARE(g_replies.size(), delivered ? 1 : 0);
    if (!delivered)
        return;
    const Reply reply = g_replies.first();
    QCOMPARE(reply.slot, QStringLiteral("loadFinished"));
    QCOMPARE(reply.arguments.at(0).value<QImage>().size(), QSize(64, 48));
    QCOMPARE(reply.arguments.at(1).toString(), raw.GetBigImagePath());
    QCOMPARE(reply.arguments.at(2).toBool(), true);
    QCOMPARE(reply.arguments.at(3).toInt(), 7);
    QCOMPARE(reply.fileName, QStringLiteral("a.jpg"));
}

void TestThumbnailThread::fullScreenClosedBeforeDelivery()
{
    Asker asker;
    const Image raw = photo("a.jpg", PHOTO_RAW, jpeg(QSize(64, 48)));
    m_fullScreen = true;
    // The job is full-screen-only and the flag is open while it runs, then closed before events
    // are processed; the flag is checked again at delivery, so the reply is dropped.
    QThreadPool::globalInstance()->start(new ThumbnailThread(&asker, raw.GetBigImagePath(), false, true, 1));
    QThreadPool::globalInstance()->waitForDone();
    m_fullScreen = false; // closed while the reply waited in the queue
    QCoreApplication::processEvents();
    QVERIFY(g_replies.isEmpty());
}

void TestThumbnailThread::droppedPictureJobStillAnswers()
{
    Asker asker;
    const Image raw = photo("a.jpg", PHOTO_RAW, jpeg(QSize(64, 48)));
    {
        // While the hold lasts the job stays queued, so clear() removes it before it ever runs;
        // the hold ends at the closing brace.
        GlobalPoolHold hold;
        QThreadPool::globalInstance()->start(
            new ThumbnailThread(&asker, raw.GetBigImagePath(), true, false, 9));
        // Someone empties the pool's queue: the job never runs, and still answers, without a picture.
        QThreadPool::globalInstance()->clear();
    }
    finish();
    QCOMPARE(g_replies.size(), 1);
    const Reply reply = g_replies.first();
    QCOMPARE(reply.slot, QStringLiteral("loadFinished"));
    QVERIFY(reply.arguments.at(0).value<QImage>().isNull());
    QCOMPARE(reply.arguments.at(1).toString(), raw.GetBigImagePath());
    // The path and token 9 still come back, so the asker can match the empty answer to its
    // request.
    QCOMPARE(reply.arguments.at(3).toInt(), 9);
}

void TestThumbnailThread::pictureComesFittedToTheViewer()
{
    Asker asker;
    const Image raw = photo("a.jpg", PHOTO_RAW, jpeg(QSize(2600, 1200)));
    auto *job = new ThumbnailThread(&asker, raw.GetBigImagePath(), true, false, 2);
    // Only this job, token 2, is asked to fit the picture; the second one, token 3, is not.
    job->fitInto(QSize(800, 600));
    QThreadPool::globalInstance()->start(job);
    QThreadPool::globalInstance()->start(new ThumbnailThread(&asker, raw.GetBigImagePath(), true, false, 3));
    finish();
    QCOMPARE(g_replies.size(), 2);
    for (const Reply &reply : qAsConst(g_replies)) {
        // Both replies carry the full 2600 x 1200 picture. The fitted copy for token 2 is 800 x
        // 369, which is 2600 x 1200 scaled into 800 x 600 keeping its shape.
        QCOMPARE(reply.arguments.at(0).value<QImage>().size(), QSize(2600, 1200));
        // Only the job asked for it brings the picture prepared for the viewer's canvas.
        if (reply.arguments.at(3).toInt() == 2)
            QCOMPARE(reply.fitted.size(), QSize(2600, 1200).scaled(800, 600, Qt::KeepAspectRatio));
        else
            QVERIFY(reply.fitted.isNull());
    }
    // The fitted picture is part of the reply context too, and it is cleared after delivery.
    QVERIFY(ThumbnailThread::replyFittedPicture().isNull());
}

void TestThumbnailThread::jobKeepsTheOrderFolderItWasMadeFor()
{
    Asker asker;
    const Image fine = photo("a.jpg", PHOTO_FINE, jpeg(QSize(600, 400)));
    const QString other = m_sandbox->filePath("other/");
    QVERIFY(QDir().mkpath(other + QStringLiteral("成品缩略图100")));
    {
        GlobalPoolHold hold;
        // The job is made while DirServer points at the sandbox order, and the path changes before
        // the job can run. It must still write into the folder that was current when it was made.
        QThreadPool::globalInstance()->start(new ThumbnailThread(fine, 0, &asker));
        // The next album load sets the folder again while the job waits for a thread.
        DirServer::setOrderPath(other);
    }
    finish();
    // DirServer is pointed back at the sandbox order before the checks, so later cases start from
    // it.
    DirServer::setOrderPath(order());
    QCOMPARE(g_replies.size(), 1);
    QVERIFY(!g_replies.first().arguments.at(1).value<QPixmap>().isNull());
    QCOMPARE(sizeOf(order(QStringLiteral("成品缩略图100/a.jpg"))), QSize(200, 133));
    // The other order's thumbnail folder stays empty.
    QVERIFY(QDir(other + QStringLiteral("成品缩略图100")).isEmpty());
}

void TestThumbnailThread::compareLoad()
{
    Asker asker;
    const Image raw = photo("a.jpg", PHOTO_RAW, jpeg(QSize(64, 48)));
    // Index and path: the reply carries the image and the index.
    QThreadPool::globalInstance()->start(new ThumbnailThread(3, raw.GetBigImagePath(), &asker));
    QThreadPool::globalInstance()->start(new ThumbnailThread(4, order("照片/missing.jpg"), &asker));
    finish();
    QCOMPARE(g_replies.size(), 2);
    // Replies may come in either order, so each is matched by its index; only the missing file
    // gives a null image.
    for (const Reply &reply : qAsConst(g_replies)) {
        QCOMPARE(reply.slot, QStringLiteral("onFinishLoadCmpImage"));
        const bool missing = reply.arguments.at(1).toInt() == 4;
        QCOMPARE(reply.arguments.at(0).value<QImage>().isNull(), missing);
    }
}

void TestThumbnailThread::templateIcon()
{
    Asker asker;
    // A template picture whose name does not say what it is: read by content.
    const QString file = m_sandbox->filePath("bedroom.dat");
    QVERIFY(JpegFixture::write(file, JpegFixture::encode(JpegFixture::quadrants(QSize(300, 150)), "PNG")));
    // Path, index and asker: the reply goes through the two-argument slot, and the file is read by
    // content despite its .dat name.
    QThreadPool::globalInstance()->start(new ThumbnailThread(file, 5, &asker));
    finish();
    QCOMPARE(g_replies.size(), 1);
    QCOMPARE(g_replies.first().slot, QStringLiteral("updateThumbIcon/2"));
    QCOMPARE(g_replies.first().arguments.at(0).toInt(), 5);
    // 100 x 50 framed into a 100 square.
    QCOMPARE(g_replies.first().arguments.at(1).value<QPixmap>().size(), QSize(100, 100));
}

void TestThumbnailThread::rebuildMiddleAndSmall()
{
    Asker asker;
    const Image raw = photo("a.jpg", PHOTO_RAW, jpeg(QSize(2260, 1503)));
    // Asker first, then the image: this job remakes the middle and small files and replies with
    // reLoadThumbFinished.
    QThreadPool::globalInstance()->start(new ThumbnailThread(&asker, raw));
    finish();
    QCOMPARE(g_replies.size(), 1);
    QCOMPARE(g_replies.first().slot, QStringLiteral("reLoadThumbFinished"));
    QCOMPARE(sizeOf(raw.GetMiddleImagePath()), QSize(2250, 1496));
    // Fitting 2260 x 1503 to 2250 wide gives 1496.3, kept as 1496. The small file comes from that
    // middle one: 1496 × 1000 / 2250 = 664.9, kept as 664.
    QCOMPARE(sizeOf(raw.GetImagePath()), QSize(1000, 664));
    // This job does not make the list thumbnail.
    QVERIFY(!QFile::exists(raw.GetThumbPath100()));
}

void TestThumbnailThread::cropThumbnail()
{
    Asker asker;
    Image fine = photo("a.jpg", PHOTO_FINE, jpeg(QSize(600, 400)));
    // A 300 square taken from the 600 x 400 photo. The crop job writes an 88 square into crops and
    // sends no reply.
    fine.setClipRect(QRect(100, 100, 300, 300), false);
    QThreadPool::globalInstance()->start(new ThumbnailThread(fine, &asker, 88));
    finish();
    QVERIFY(g_replies.isEmpty());
    QCOMPARE(sizeOf(order("crops/a.jpg")), QSize(88, 88));
}

void TestThumbnailThread::copiesNeverGoThroughALinkedFolder_data()
{
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<int>("replies");
    // Jobs: 6 list icon, 9 list icon after remaking all three, 5 middle and small remade, 8 crop.
    QTest::newRow("list icon, 100 folder onto the photos") << 6 << "成品缩略图100" << false << 1;
    QTest::newRow("list icon, 100 folder out of the order") << 6 << "成品缩略图100" << true << 1;
    QTest::newRow("remade icon, 2250 folder onto the photos") << 9 << "成品缩略图2250" << false << 1;
    QTest::newRow("remade icon, small folder out of the order") << 9 << "成品缩略图" << true << 1;
    QTest::newRow("remade, small folder onto the photos") << 5 << "成品缩略图" << false << 1;
    QTest::newRow("remade, 2250 folder out of the order") << 5 << "成品缩略图2250" << true << 1;
    QTest::newRow("crop, crops onto the photos") << 8 << "crops" << false << 0;
    QTest::newRow("crop, crops out of the order") << 8 << "crops" << true << 0;
}

void TestThumbnailThread::copiesNeverGoThroughALinkedFolder()
{
    QFETCH(int, job);
    QFETCH(QString, linked);
    QFETCH(bool, outside);
    QFETCH(int, replies);
    Asker asker;
    const QByteArray original = jpeg(QSize(600, 400));
    Image fine = photo("a.jpg", PHOTO_FINE, original);
    fine.setClipRect(QRect(100, 100, 300, 300), false);
    const QString elsewhere = m_sandbox->filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    // The output folder is replaced by a symbolic link, pointing either at the photo folder or at
    // a folder outside the order.
    QVERIFY(QDir(order(linked)).removeRecursively());
    QVERIFY(QFile::link(outside ? elsewhere : order(QStringLiteral("成品")), order(linked)));

    // Jobs 6, 9, 5 and 8 as listed in the data; job 9 uses the constructor that takes a text, here
    // an empty one.
    ThumbnailThread *thread = nullptr;
    switch (job) {
    case 6:
        thread = new ThumbnailThread(fine, 0, &asker);
        break;
    case 9:
        thread = new ThumbnailThread(fine, 0, QString(), &asker);
        break;
    case 5:
        thread = new ThumbnailThread(&asker, fine);
        break;
    default:
        thread = new ThumbnailThread(fine, &asker, 88);
        break;
    }
    QThreadPool::globalInstance()->start(thread);
    finish();

    QCOMPARE(g_replies.size(), replies);
    // Afterwards the photo folder holds only the photo with its original bytes, the outside folder
    // is empty and the link is still a link: no output went through it.
    QCOMPARE(
        QDir(order(QStringLiteral("成品"))).entryList(QDir::Files | QDir::Hidden), QStringList { "a.jpg" });
    QFile kept(fine.GetBigImagePath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), original);
    QCOMPARE(
        QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QFileInfo(order(linked)).isSymLink());
}

void TestThumbnailThread::sheetFolder_data()
{
    QTest::addColumn<bool>("withMarksAndDesign");
    QTest::newRow("photos only") << false;
    QTest::newRow("marks and design") << true;
}

void TestThumbnailThread::sheetFolder()
{
    QFETCH(bool, withMarksAndDesign);
    Asker asker;
    const QList<Image> photos = { photo("a.jpg", PHOTO_FINE, jpeg(QSize(600, 400))),
        photo("b.jpg", PHOTO_FINE, jpeg(QSize(400, 600))) };
    if (withMarksAndDesign) {
        QDir().mkpath(order("marks"));
        QVERIFY(JpegFixture::write(order("marks/m1.JPG"), jpeg(QSize(30, 20))));
        // A non-picture file in marks must not be copied.
        QVERIFY(JpegFixture::write(order("marks/note.txt"), "not a mark"));
        photo("d1.jpg", PHOTO_DESIGN, jpeg(QSize(50, 50)));
        photo("d2.jpg", PHOTO_DESIGN, jpeg(QSize(50, 50))); // without list thumbnail: skipped
        QDir().mkpath(order("设计缩略图100"));
        // Only d1 has a design list thumbnail, 20 x 20, and that thumbnail is what gets copied.
        QVERIFY(JpegFixture::write(order("设计缩略图100/d1.jpg"), jpeg(QSize(20, 20))));
    }
    const QString sheet = m_sandbox->filePath("sheet/");
    // Sheet output goes into the web page thumbnail folder set here.
    DirServer::setWebPageThumbPath(sheet);
    QThreadPool::globalInstance()->start(new ThumbnailThread(photos, &asker, 88));
    finish();

    QCOMPARE(g_replies.size(), 1);
    QCOMPARE(g_replies.first().slot, QStringLiteral("onFinishSaveThumb"));
    // Every photo comes out as an 88 square, whatever its shape.
    QCOMPARE(sizeOf(sheet + "a.jpg"), QSize(88, 88));
    QCOMPARE(sizeOf(sheet + "b.jpg"), QSize(88, 88));
    // The marks and design subfolders appear only when there is something to put in them.
    QCOMPARE(QFileInfo::exists(sheet + "marks"), withMarksAndDesign);
    QCOMPARE(QFileInfo::exists(sheet + "design"), withMarksAndDesign);
    if (withMarksAndDesign) {
        QCOMPARE(QDir(sheet + "marks").entryList(QDir::Files), QStringList({ "m1.JPG" }));
        // Marks are copied at their own size, 30 x 20, not squared.
        QCOMPARE(sizeOf(sheet + "marks/m1.JPG"), QSize(30, 20));
        QCOMPARE(QDir(sheet + "design").entryList(QDir::Files), QStringList({ "d1.jpg" }));
        QCOMPARE(sizeOf(sheet + "design/d1.jpg"), QSize(20, 20));
    }
}

void TestThumbnailThread::sheetFolderNeverEmpty()
{
    Asker asker;
    const QString working = QDir::currentPath();
    // Working inside the sandbox lets a stray write into the current directory show up as a new
    // entry.
    QVERIFY(QDir::setCurrent(m_sandbox->path()));
    const QStringList before = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // With an empty web page path, the job must not write into the current directory.
    DirServer::setWebPageThumbPath(QString());

    QThreadPool::globalInstance()->start(
        new ThumbnailThread(QList<Image> { photo("a.jpg", PHOTO_FINE, jpeg(QSize(60, 40))) }, &asker, 88));
    finish();
    const QStringList after = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The working directory is restored before any check, since a failing check returns from the
    // case.
    QDir::setCurrent(working);

    QCOMPARE(after, before);
    const QString sheet = DirServer::getWebPageThumbPath();
    // Instead, the job chooses a folder under the temp path, ending in a slash, and records it in
    // DirServer.
    QVERIFY(sheet.startsWith(DirServer::getTempPath()));
    QVERIFY(sheet.endsWith(QLatin1Char('/')));
    QCOMPARE(sizeOf(sheet + "a.jpg"), QSize(88, 88));
    QCOMPARE(g_replies.size(), 1);
    // That folder lies outside the sandbox, so it is removed here.
    QDir(sheet).removeRecursively();
}

void TestThumbnailThread::uprightPass()
{
    using Order = JpegFixture::ByteOrder;
    const QByteArray picture = jpeg(QSize(80, 40));
    // Each photo's bytes and whether the pass must turn it; note is the reason expected after the
    // fixed prefix.
    struct Case {
        const char *name;
        QByteArray bytes;
        bool turned;
        // Why a turnable photo was left as it is.
        const char *note = "";
    };
    const QByteArray detailed = JpegFixture::encode(JpegFixture::detailed(QSize(400, 300)));
    // Orientations 6 and 3 are turned, 1 needs nothing and 2 is a mirror that is left alone; e and
    // f carry no orientation at all.
    const QList<Case> cases = {
        { "a.jpg", JpegFixture::withOrientation(picture, 1, Order::Intel), false },
        { "b.jpg", JpegFixture::withOrientation(picture, 6, Order::Intel), true },
        { "c.jpg", JpegFixture::withOrientation(picture, 3, Order::Motorola), true },
        { "d.jpg", JpegFixture::withOrientation(picture, 2, Order::Motorola), false },
        { "e.jpg", picture, false },
        { "f.jpg", JpegFixture::encode(JpegFixture::quadrants(QSize(80, 40)), "PNG"), false },
        { "g.jpg", JpegFixture::withOrientation("\xFF\xD8 not a picture", 8, Order::Intel), false,
            "图片尺寸" },
        // Cut in half: the reader would fill the missing half with grey and call it a picture.
        { "h.jpg", JpegFixture::withOrientation(detailed, 6, Order::Intel).left(detailed.size() / 2), false,
            "图片数据不完整或已损坏" },
        // Declares a side past the limit in a few hundred bytes.
        { "i.jpg",
            JpegFixture::withOrientation(
                JpegFixture::withDeclaredSize(picture, QSize(33000, 40)), 8, Order::Intel),
            false, "图片尺寸过大" },
    };
    // Inode numbers taken before the pass tell a rewritten file from an untouched one.
    QMap<QString, ino_t> inodes;
    for (const Case &c : cases) {
        const Image image = photo(QString::fromLatin1(c.name), PHOTO_RAW, c.bytes);
        struct stat status {
        };
        QCOMPARE(::stat(QFile::encodeName(image.GetBigImagePath()).constData(), &status), 0);
        inodes.insert(c.name, status.st_ino);
    }
    // The pass works on the photos ImageData holds, so the raw photos are imported and all
    // selected first.
    ImageData::getInstance()->importImage(PHOTO_RAW);
    ImageData::getInstance()->setType(PHOTO_RAW, SELE_ALL);

    Asker asker;
    // One reply is expected per photo, in the order the cases were written.
    QThreadPool::globalInstance()->start(new ThumbnailThread(10, &asker));
    finish();

    QCOMPARE(g_replies.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        const Reply &reply = g_replies.at(i);
        QCOMPARE(reply.slot, QStringLiteral("phototoupOneFinishSlot"));
        QCOMPARE(reply.fileName, QString::fromLatin1(c.name));
        QCOMPARE(reply.arguments.at(0).toBool(), c.turned);
        QCOMPARE(reply.arguments.at(1).value<QPixmap>().isNull(), !c.turned);
        // A note starts with the fixed prefix and the case's reason exactly when the case has a
        // reason; other notes must not start with the prefix.
        QVERIFY2(reply.note.startsWith(QStringLiteral("照片未转正：") + QString::fromUtf8(c.note))
                == (qstrlen(c.note) > 0),
            qPrintable(reply.note));
        const QString file = order("照片/") + c.name;
        QFile on(file);
        QVERIFY(on.open(QIODevice::ReadOnly));
        struct stat status {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
        // A turned photo is a new file renamed over the old one; the others are untouched.
        QCOMPARE(status.st_ino != inodes.value(c.name), c.turned);
        // Untouched photos keep their exact bytes.
        if (!c.turned)
            QCOMPARE(on.readAll(), c.bytes);
    }
    // A quarter turn clockwise: blue, once bottom left, is now top left; the thumbnails follow.
    const QImage b = QImage(order("照片/b.jpg"));
    // Orientation 6 turns 80 x 40 into 40 x 80, and the list thumbnail becomes 100 x 200.
    QCOMPARE(b.size(), QSize(40, 80));
    QVERIFY(b.pixelColor(5, 5).blue() > 200 && b.pixelColor(5, 5).red() < 60);
    QCOMPARE(sizeOf(order("thumbnail100/b.jpg")), QSize(100, 200));
    const QImage c = QImage(order("照片/c.jpg"));
    // Orientation 3 is a half turn: the size stays 80 x 40, while the corner colour changes.
    QCOMPARE(c.size(), QSize(80, 40));
    QVERIFY(c.pixelColor(5, 5).red() > 200 && c.pixelColor(5, 5).green() > 200); // yellow
    // No extra file is left beside the photos.
    QCOMPARE(QDir(order("照片")).entryList(QDir::Files).size(), cases.size());

    // The new files carry no orientation: a second pass changes nothing.
    g_replies.clear();
    QThreadPool::globalInstance()->start(new ThumbnailThread(10, &asker));
    finish();
    QCOMPARE(g_replies.size(), cases.size());
    for (const Reply &reply : qAsConst(g_replies))
        QVERIFY(!reply.arguments.at(0).toBool());
    // ImageData is a shared instance, so its photos are cleared for the cases that follow.
    ImageData::getInstance()->clearImages();
}

// A full application rather than a GUI-less one, since the replies carry QPixmap.
QTEST_MAIN(TestThumbnailThread)
#include "tst_thumbnailthread.moc"
