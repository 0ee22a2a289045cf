/*
 * Exercises PhotoView, the photo viewer and its bottom bar, on orders that ViewerOrder builds in a
 * sandbox and loads into the ImageData singleton, whose iterator decides which photo the viewer
 * shows. The viewer loads pictures on QThreadPool's global pool. Tests call settle() to let those
 * results arrive and hold the pool with GlobalPoolHold to keep a load pending. Photo, middle
 * preview and small thumbnail differ in size, so the canvas's originalSize tells which one is on
 * screen. Boxes are captured by ScriptedMessageBoxes and server requests by StandinProcess. init
 * resets Config and the library and opens a fresh order folder, and cleanup drains the pool and
 * deletes dialogs left open.
 */
#include "core/config.h"
#include "core/dirserver.h"
#include "core/movicedialog.h"
#include "core/progresswindow.h"
#include "core/tipdialog.h"
#include "jpegfixture.h"
#include "photos/fullscreenview.h"
#include "photos/imagedata.h"
#include "photos/imageediter.h"
#include "photos/thumbnailchain.h"
#include "selection/addfrontdlg.h"
#include "selection/photoview.h"
#include "selection/trimdlg.h"
#include "testutils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWheelEvent>
#include <QtTest>

namespace
{
// Photo, middle preview and small thumbnail of these photos differ in size, so the canvas tells
// which of them it shows.
const QSize kPhotoSize(2600, 1200);
const QSize kMiddleSize(2250, 1038);
// 1200 × 1000 / 2600 = 461.5 gives 461.
const QSize kSmallSize(1000, 461);
// While the global pool is held the GUI thread must not scale a large picture: Qt does that on
// the global pool itself, and would wait for ever. Such tests show small thumbnails on a viewer
// laid out beforehand.
const QSize kHeldPoolViewSize(400, 300);

// Everything the pool owes the GUI thread has arrived.
void settle()
{
    // Results delivered by processEvents can start more pool work, such as the photo after its
    // thumbnail; three rounds let chains that deep finish too.
    for (int i = 0; i < 3; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

// Maps an album to its DirServer folder; any album not listed, PHOTO_RAW included, goes to the
// original folder.
QString albumFolder(PHOTOTYPE album)
{
    switch (album) {
    case PHOTO_FINE:
        return DirServer::getFineImagePath();
    case PHOTO_DELETED:
        return DirServer::getDeletedImagePath();
    case PHOTO_DESIGN:
        return DirServer::getDesignImagePath();
    case PHOTO_DESIGNDELETED:
        return DirServer::getDesignDeletedImagePath();
    default:
        return DirServer::getOriginalImagePath();
    }
}

// An order folder in the sandbox with every album and thumbnail folder, made the order of the
// library. Photos are camera-shaped, one plain colour each.
class ViewerOrder
{
public:
    // DirServer paths are later joined to file names by plain concatenation, so the order path
    // must end in '/'.
    explicit ViewerOrder(const QString &folder)
    {
        DirServer::setOrderPath(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
        // Every album and thumbnail folder is made up front, so writes and thumbnail passes never
        // fail for want of a folder.
        for (const QString &path :
            { DirServer::getOriginalImagePath(), DirServer::getOriginalImageSmallThumbPath(),
                DirServer::getOriginalImageThumbPath100(), DirServer::getOriginalImageMidThumbPath(),
                DirServer::getFineImagePath(), DirServer::getFineImageSmallThumbPath(),
                DirServer::getFineImageThumbPath100(), DirServer::getFineImageMidThumbPath(),
                DirServer::getDeletedImagePath(), DirServer::getDesignImagePath(),
                DirServer::getDesignImageSmallThumbPath(), DirServer::getDesignImageThumbPath100(),
                DirServer::getDesignImageMidThumbPath(), DirServer::getDesignDeletedImagePath() })
            QDir().mkpath(path);
    }

    // Writes a single-colour JPEG into an album folder. When orientation is above 0, an EXIF
    // orientation tag in Intel byte order is added while the pixels stay as drawn; the tests use
    // 6, which the upright pass turns from 600×400 to 400×600.
    static void add(PHOTOTYPE album, const QString &name, const QColor &colour, int orientation = 0,
        const QSize &size = kPhotoSize)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray jpeg = JpegFixture::encode(picture);
        if (orientation > 0)
            jpeg = JpegFixture::withOrientation(jpeg, orientation, JpegFixture::ByteOrder::Intel);
        QVERIFY(JpegFixture::write(albumFolder(album) + name, jpeg));
    }

    // Reads the albums, makes the thumbnails of `album` and makes it the library's album.
    static void open(PHOTOTYPE album)
    {
        // importImage reads the albums; setType then makes the album current with all photos
        // selected, and the missing thumbnails are made right away, so the viewer finds them on
        // its first show.
        ImageData *library = ImageData::getInstance();
        library->importImage(album);
        library->setType(album, SELE_ALL);
        for (const Image &photo : library->getImagelist(SELE_ALL))
            ThumbnailChain::forPhoto(photo).makeMissing();
    }

    // Replaces the small thumbnail of a finished photo by one small enough to be scaled while the
    // global pool is held.
    static void shrinkSmallThumbnail(const QString &name)
    {
        // A 300×200 picture replaces the small thumbnail; it is small enough to be scaled while
        // the global pool is held.
        QImage small(300, 200, QImage::Format_RGB32);
        small.fill(Qt::gray);
        QVERIFY(small.save(DirServer::getFineImageSmallThumbPath() + name));
    }

    // Names in library order for the current album; tests use them to see which photos are still
    // in 成品.
    static QStringList names()
    {
        QStringList found;
        for (const Image &photo : ImageData::getInstance()->getImagelist(SELE_ALL))
            found.append(photo.GetImageName());
        return found;
    }
};

QPushButton *button(PhotoView &view, const char *name)
{
    return view.findChild<QPushButton *>(QString::fromLatin1(name));
}

// The library's current photo, which can differ from the one the viewer shows, as
// operationsNameThePhotoOnScreen arranges.
QString currentName()
{
    return ImageData::getInstance()->getCurrentImage().GetImageName();
}

QSize imageSize(const QString &path)
{
    // QImageReader::size reads the size from the header without decoding the picture.
    return QImageReader(path).size();
}
} // namespace

class TestPhotoView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cutSizesAreAskedForWhenBuilt();
    void loadingModes_data();
    void loadingModes();
    void lateResultsAreDropped();
    void upperCaseExtensionReachesFullSize();
    void slideshowEndsOnItsStartPhoto_data();
    void slideshowEndsOnItsStartPhoto();
    void slideshowEndFollowsTheNameAcrossACopiedAlbum();
    void barFollowsAlbumModeAndLock_data();
    void barFollowsAlbumModeAndLock();
    void barTextsShowWholeInANarrowPane_data();
    void barTextsShowWholeInANarrowPane();
    void fullBarFoldsInANarrowPane();
    void returnConfirmsOnlyWhileCropping();
    void modeMenuSetsTheLoadingMode();
    void wheelAndZoom();
    void counterShowsPositionAndFolderCounts();
    void cropCommitAndCancel();
    void chooserCancelRemovesTheCrop();
    void cropButtonsOutsideCroppingDoNothing();
    void turnSaveRewritesThePhoto();
    void wholeTurnsWriteNothing();
    void uprightPassRefreshesTurnedRows();
    void remarkOpensTheEditorForTheShownPhoto();
    void emptyAlbumLeavesNothingToActOn();
    void lockedOrderChangesNothing();
    void addToProduct_data();
    void addToProduct();
    void deleteFinishedByKey_data();
    void deleteFinishedByKey();
    void usedPhotoIsRefusedWithoutSuccessNotice();
    void slideshowTickUnderTheNoticeLeavesThePressedPhotoMoved_data();
    void slideshowTickUnderTheNoticeLeavesThePressedPhotoMoved();
    void nameTakenInRejectedAnnouncesNoSuccess();
    void loadingPhotoIsRefusedWithAWord_data();
    void loadingPhotoIsRefusedWithAWord();
    void deleteDesignByKey_data();
    void deleteDesignByKey();
    void deleteRawByKey_data();
    void deleteRawByKey();
    void otherKeysDoNothing();
    void albumPanelMoveWaitsForTheNotice_data();
    void albumPanelMoveWaitsForTheNotice();
    void closingFullScreenLeavesTheViewerLoading();
    void comparisonOutlastsTheLatePictureOfItsPhoto();
    void uprightFailuresAreNamedInOneBox();
    void operationsNameThePhotoOnScreen();
    void clickAfterComparisonShowsTheClickedPhoto_data();
    void clickAfterComparisonShowsTheClickedPhoto();

private:
    // One sandbox for the whole run; each test gets its own order folder inside it.
    TestSandbox m_sandbox;
    StandinProcess m_server;
    // Counter behind the order1, order2, … folder names in init.
    int m_order = 0;
};

void TestPhotoView::initTestCase()
{
    QVERIFY(m_server.isRunning());
    // Set once for the whole run, before any viewer is built.
    MoviceDialog::last = 50;
}

void TestPhotoView::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    useDemoOrder();
    // Defaults each test starts from: mode 4 with slideshow ticks every 2500 ms, and every delete
    // option and warning off.
    Config::show_mode = 4;
    Config::play_speed = 2500;
    Config::delete_style = QString();
    Config::isDelWarn = false;
    Config::isDelOrigin = false;
    Config::is_del_design_photo = false;
    Config::is_del_design_prompt = false;
    Config::bigImgShopIds.clear();
    // The library is a singleton, so its changed list and photos from the previous test are
    // cleared here.
    ImageData::changedImages.clear();
    ImageData::getInstance()->clearImages();
    // A new numbered folder per test keeps one test's files out of the next.
    new ViewerOrder(m_sandbox.filePath(QStringLiteral("order%1").arg(++m_order)));
}

void TestPhotoView::cleanup()
{
    // Pool work still running is finished before the dialogs a test left open are deleted.
    settle();
    deleteTopLevels<addFrontDlg>();
    deleteTopLevels<FullScreenView>();
    deleteTopLevels<TimedNotice>();
    // Lock tests set isLocked; it goes back to false for the next test.
    Config::isLocked = false;
    ImageData::getInstance()->clearImages();
}

void TestPhotoView::cutSizesAreAskedForWhenBuilt()
{
    ScriptedMessageBoxes boxes;
    PhotoView view;
    // Building the viewer alone sends exactly one getcutsize request, carrying only token, shopid
    // and superid.
    QTRY_COMPARE(m_server.recordsFor("systemset", "getcutsize").size(), 1);
    QCOMPARE(StandinProcess::fieldNames(m_server.firstRecordFor("systemset", "getcutsize")),
        (QStringList { "token", "shopid", "superid" }));
    // The chooser belongs to the viewer and is a window of its own.
    QVERIFY(view.cropChooser()->parent() == nullptr);
    QVERIFY(view.cropChooser()->isHidden());
}

// Each mode says whether the small thumbnail shows at once, which picture ends on the canvas, and
// whether that picture counts as full size. Mode 2 loads nothing.
void TestPhotoView::loadingModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("thumbnailFirst");
    QTest::addColumn<QSize>("finalSize");
    QTest::addColumn<bool>("fullSize");
    QTest::newRow("0 thumbnail, then the photo") << 0 << true << kPhotoSize << true;
    QTest::newRow("1 the photo only") << 1 << false << kPhotoSize << true;
    QTest::newRow("4 thumbnail, then the middle preview") << 4 << true << kMiddleSize << false;
    QTest::newRow("2 nothing is loaded") << 2 << false << QSize() << false;
}

void TestPhotoView::loadingModes()
{
    QFETCH(int, mode);
    QFETCH(bool, thumbnailFirst);
    QFETCH(QSize, finalSize);
    QFETCH(bool, fullSize);
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red);
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green);
    ViewerOrder::open(PHOTO_FINE);
    // Checks the precondition that the middle file on disk has its own size, so the mode-4 row can
    // tell it apart.
    QCOMPARE(imageSize(DirServer::getFineImageMidThumbPath() + "a.jpg"), kMiddleSize);
    Config::show_mode = mode;
    PhotoView view;
    view.resize(1200, 800);
    view.show();
    view.showImage();
    // Before settle only the thumbnail can be present, so it appears at once or not at all.
    QCOMPARE(view.isShownImage(), thumbnailFirst);
    if (thumbnailFirst)
        QCOMPARE(view.canvas()->originalSize(), kSmallSize);
    QCOMPARE(view.shownName(), QStringLiteral("a.jpg"));
    settle();
    // In mode 2 nothing arrives and no thumbnail was shown, so the viewer reports no image.
    QCOMPARE(view.isShownImage(), finalSize.isValid() || thumbnailFirst);
    if (finalSize.isValid())
        QCOMPARE(view.canvas()->originalSize(), finalSize);
    QCOMPARE(view.showsFullSize(), fullSize);
    QCOMPARE(view.state(), 0);
}

// Quick steps show each small thumbnail at once; after settle only the last photo's full picture
// is on the canvas, so results for earlier steps must be dropped.
void TestPhotoView::lateResultsAreDropped()
{
    ScriptedMessageBoxes boxes;
    for (int i = 0; i < 6; ++i)
        ViewerOrder::add(PHOTO_FINE, QStringLiteral("p%1.jpg").arg(i), QColor::fromHsv(i * 50, 200, 200));
    ViewerOrder::open(PHOTO_FINE);
    Config::show_mode = 0;
    PhotoView view;
    view.show();
    view.showImage();
    // Five quick steps: each shows its thumbnail at once, only the last one's photo stays.
    for (int i = 0; i < 5; ++i) {
        // Each step moves one photo on, so five steps from p0 end on p5.
        view.on_BottomButton_Next_clicked();
        QCOMPARE(view.canvas()->originalSize(), kSmallSize);
    }
    settle();
    QCOMPARE(currentName(), QStringLiteral("p5.jpg"));
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("p5.jpg"));
    QCOMPARE(view.canvas()->originalSize(), kPhotoSize);
    QVERIFY(view.showsFullSize());

    QImage stale(10, 10, QImage::Format_RGB32);
    stale.fill(Qt::black);
    const QString current = DirServer::getFineImagePath() + QStringLiteral("p5.jpg");
    // An older token, another file, and a null picture change nothing.
    QMetaObject::invokeMethod(&view, "loadFinished", Q_ARG(QImage, stale), Q_ARG(QString, current),
        Q_ARG(bool, true), Q_ARG(int, 1));
    // loadFinished is called by name through the meta-object, so it must stay a slot or invokable;
    // this call with token 1 must leave the canvas as it was.
    QCOMPARE(view.canvas()->originalSize(), kPhotoSize);
    // Stepping back must still load p4 at full size after the stale result was ignored.
    view.on_BottomButton_Pre_clicked();
    settle();
    QCOMPARE(currentName(), QStringLiteral("p4.jpg"));
    QCOMPARE(view.canvas()->originalSize(), kPhotoSize);
}

void TestPhotoView::upperCaseExtensionReachesFullSize()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("IMG_7.JPG"), Qt::blue);
    ViewerOrder::open(PHOTO_FINE);
    // The library names the photo with its extension lowered; the file keeps its capitals.
    QCOMPARE(ViewerOrder::names(), QStringList { "IMG_7.jpg" });
    Config::show_mode = 0;
    PhotoView view;
    view.showImage();
    settle();
    QVERIFY(view.showsFullSize());
    QCOMPARE(view.canvas()->originalSize(), kPhotoSize);
}

// With five photos starting at s2, play shows s3 at once, and ticks show s4, s0, s1, s2 and s3,
// where the show stops. With one photo, the first tick comes back to s0 and ends the show.
void TestPhotoView::slideshowEndsOnItsStartPhoto_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("third of five") << 5 << 2 << QStringList { "s3", "s4", "s0", "s1", "s2", "s3" };
    QTest::newRow("one photo") << 1 << 0 << QStringList { "s0", "s0" };
}

void TestPhotoView::slideshowEndsOnItsStartPhoto()
{
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(QStringList, shown);
    ScriptedMessageBoxes boxes;
    for (int i = 0; i < count; ++i)
        ViewerOrder::add(PHOTO_FINE, QStringLiteral("s%1.jpg").arg(i), QColor::fromHsv(i * 60, 200, 200), 0,
            QSize(400, 300));
    ViewerOrder::open(PHOTO_FINE);
    ImageData::getInstance()->setIterator(start, SELE_ALL);
    // The ticks are given by hand; the interval is long enough never to fire by itself.
    Config::play_speed = 600000;
    // A hue per photo and 400×300 pictures keep every load small.
    PhotoView view;
    view.resize(800, 600);
    view.show();
    view.showImage();
    QPushButton *play = button(view, "BottomButton_Play_Stop");
    // Play steps to the next photo at once, so seen starts with the photo after the start.
    play->click();
    QCOMPARE(play->text(), QStringLiteral("停止"));
    QStringList seen { view.shownName() };
    // The cap of 20 ends the loop if the show never stops.
    while (view.slideshowRunning() && seen.size() < 20) {
        view.onTimer();
        seen.append(view.shownName());
    }
    // Drops ".jpg", so names compare with the data rows.
    for (QString &name : seen)
        name.chop(4);
    QCOMPARE(seen, shown);
    QCOMPARE(play->text(), QStringLiteral("播放"));
    auto *notice = view.findChild<QLabel *>(QStringLiteral("lastOneLabel"));
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("已经是最后一张了"));
    QVERIFY(notice->isVisible());
    // The last-photo notice removes itself later, so the check waits for it to go.
    QTRY_VERIFY(!view.findChild<QLabel *>(QStringLiteral("lastOneLabel")));
}

void TestPhotoView::slideshowEndFollowsTheNameAcrossACopiedAlbum()
{
    ScriptedMessageBoxes boxes;
    for (int i = 0; i < 4; ++i)
        ViewerOrder::add(PHOTO_FINE, QStringLiteral("c%1.jpg").arg(i), QColor::fromHsv(i * 60, 200, 200), 0,
            QSize(400, 300));
    ViewerOrder::open(PHOTO_FINE);
    Config::play_speed = 600000;
    PhotoView view;
    view.showImage();
    // Play from c0 shows c1 at once.
    view.on_BottomButton_Play_Stop_clicked();
    QCOMPARE(view.shownName(), QStringLiteral("c1.jpg"));
    // The album is read anew under the running show (as a switch of albums does): the show goes on
    // until it is back at its photo, not one tick later.
    ImageData *library = ImageData::getInstance();
    // Re-reading the album builds new records and setIterator puts the library back at c1; the
    // show must stop on the name c1 after c2, c3 and c0, so the start is recognised by name rather
    // than by record.
    library->importImage(PHOTO_FINE);
    library->setIterator(1, SELE_ALL);
    QStringList seen;
    while (view.slideshowRunning() && seen.size() < 10) {
        view.onTimer();
        seen.append(view.shownName());
    }
    QCOMPARE(seen, (QStringList { "c2.jpg", "c3.jpg", "c0.jpg", "c1.jpg" }));
}

// Crop and remark are expected only in unlocked 成品; every other album, and 成品 when locked, turns
// them off.
void TestPhotoView::barFollowsAlbumModeAndLock_data()
{
    QTest::addColumn<int>("album");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("cropAndRemark");
    QTest::newRow("成品") << int(PHOTO_FINE) << false << true;
    QTest::newRow("成品 locked") << int(PHOTO_FINE) << true << false;
    QTest::newRow("汰片") << int(PHOTO_DELETED) << false << false;
    QTest::newRow("照片") << int(PHOTO_RAW) << false << false;
    QTest::newRow("设计") << int(PHOTO_DESIGN) << false << false;
}

void TestPhotoView::barFollowsAlbumModeAndLock()
{
    QFETCH(int, album);
    QFETCH(bool, locked);
    QFETCH(bool, cropAndRemark);
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTOTYPE(album), QStringLiteral("a.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTOTYPE(album));
    Config::isLocked = locked;
    PhotoView view;
    // Before any photo: everything that acts on one is off.
    for (const char *name : { "BottomButton_Play_Stop", "BottomButton_Next", "BottomButton_ScaleBig",
             "BottomButton_RotateClockWise", "BottomButton_Clip", "BottomButton_Remark" })
        QVERIFY2(!button(view, name)->isEnabled(), name);
    // The confirm button has no text outside cropping.
    QCOMPARE(button(view, "BottomButton_CommitClip")->text(), QString());

    view.showImage();
    for (const char *name :
        { "BottomButton_Play_Stop", "BottomButton_Pre", "BottomButton_Next", "BottomButton_ScaleBig",
            "BottomButton_ScaleSmall", "BottomButton_RotateClockWise", "BottomButton_RotateAntiClockWise" })
        QVERIFY2(button(view, name)->isEnabled(), name);
    QCOMPARE(button(view, "BottomButton_Clip")->isEnabled(), cropAndRemark);
    QCOMPARE(button(view, "BottomButton_Remark")->isEnabled(), cropAndRemark);
    // The selection window's call for the album keeps the lock.
    view.setButtonsEnable(true);
    // setButtonsEnable(true) still leaves crop off while the order is locked, and rotate-save on
    // in all rows.
    QCOMPARE(button(view, "BottomButton_Clip")->isEnabled(), !locked);
    QCOMPARE(button(view, "rotateSaveBtn")->isEnabled(), true);

    if (!cropAndRemark)
        return;
    // A crop size without ellipse puts the viewer in state 2, names cancel and confirm, and turns
    // off play, next and crop until the crop ends.
    view.onReceiveClipSize(5, 7, false);
    QCOMPARE(view.state(), 2);
    QCOMPARE(button(view, "BottomButton_CancelClip")->text(), QStringLiteral("取消"));
    QCOMPARE(button(view, "BottomButton_CommitClip")->text(), QStringLiteral("确认"));
    for (const char *name : { "BottomButton_Play_Stop", "BottomButton_Next", "BottomButton_Clip" })
        QVERIFY2(!button(view, name)->isEnabled(), name);
}

// The two albums whose bars are checked at the pane's least width.
void TestPhotoView::barTextsShowWholeInANarrowPane_data()
{
    QTest::addColumn<int>("album");
    QTest::newRow("成品") << int(PHOTO_FINE);
    QTest::newRow("照片") << int(PHOTO_RAW);
}

// On a studio laptop (1280 x 720) the viewer pane is as narrow as the selection window lets it be:
// the pane's least width, which its bar decides; no button of the bar may cut its text there.
void TestPhotoView::barTextsShowWholeInANarrowPane()
{
    // cutTexts returns the texts the bar cannot show whole; the pane's least width must stay under
    // 1280 − 420 = 860 px.
    QFETCH(int, album);
    ViewerOrder::add(PHOTOTYPE(album), QStringLiteral("a.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTOTYPE(album));
    PhotoView view;
    view.showImage();
    view.resize(view.minimumSizeHint().width(), 720);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.minimumSizeHint().width() < 1280 - 420);
    QCOMPARE(cutTexts(view.findChild<QWidget *>(QStringLiteral("w_btom"))), QStringList());
}

// On a screen wider than a studio laptop's the bar is full (全部转正 and 加入产品 on it) where its
// pane has room, and folds them into 更多 where the pane is narrower, as a small screen's bar does:
// the pane, and so a window of a laptop's width, never has to grow for the full bar.
void TestPhotoView::fullBarFoldsInANarrowPane()
{
    // On narrower screens the full bar is never used, so there is nothing to fold.
    if (QGuiApplication::primaryScreen()->geometry().width() <= 1366)
        QSKIP("the full bar is shown on screens wider than 1366 pixels only");
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTO_FINE);
    PhotoView view;
    view.showImage();
    view.resize(1600, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget *bar = view.findChild<QWidget *>(QStringLiteral("w_btom"));
    const auto folded = [&view] {
        return button(view, "pb_more")->isVisible() && !button(view, "pb_proadd")->isVisible()
            && !button(view, "BottomButton_AllPhotoForward")->isVisible();
    };
    const auto full = [&view] {
        return !button(view, "pb_more")->isVisible() && button(view, "pb_proadd")->isVisible()
            && button(view, "BottomButton_AllPhotoForward")->isVisible();
    };
    QTRY_VERIFY(full());
    // Width the bar needs while full; the narrow pane below must be narrower than this, or folding
    // would prove nothing.
    const int fullWidth = bar->minimumSizeHint().width();

    // At the pane's least width the two entries move into 更多's menu, in this order, and no text is
    // cut.
    view.resize(view.minimumSizeHint().width(), 700);
    QTRY_VERIFY(folded());
    QVERIFY(view.width() < fullWidth);
    QCOMPARE(cutTexts(bar), QStringList());
    QStringList entries;
    for (const QAction *action : button(view, "pb_more")->menu()->actions())
        entries << action->text();
    QCOMPARE(entries, QStringList({ QStringLiteral("全部转正"), QStringLiteral("加入产品") }));

    // Growing the pane again brings the full bar back.
    view.resize(1600, 700);
    QTRY_VERIFY(full());
    QCOMPARE(cutTexts(bar), QStringList());
}

void TestPhotoView::returnConfirmsOnlyWhileCropping()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(800, 600));
    ViewerOrder::open(PHOTO_FINE);
    PhotoView view;
    view.showImage();
    QPushButton *commit = button(view, "BottomButton_CommitClip");
    QVERIFY(commit->shortcut().isEmpty());
    view.onReceiveClipSize(3, 2, false);
    QCOMPARE(commit->shortcut(), QKeySequence(Qt::Key_Return));
    commit->click();
    QCOMPARE(view.state(), 0);
    QVERIFY(commit->shortcut().isEmpty());
}

// The mode menu lists three entries that set show_mode to 4, 0 and 1 in that order, each emitting
// one title change. In a shop listed in bigImgShopIds, the button reads 只原图 and has no menu.
void TestPhotoView::modeMenuSetsTheLoadingMode()
{
    ScriptedMessageBoxes boxes;
    {
        PhotoView view;
        QSignalSpy title(&view, &PhotoView::sendTitleChange);
        QMenu *menu = button(view, "pushButton_PhotoMode")->menu();
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("缩略图+中图"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("缩略图+原图"));
        QCOMPARE(actions.at(2)->text(), QStringLiteral("只原图"));
        const int modes[] = { 4, 0, 1 };
        for (int i = 0; i < 3; ++i) {
            actions.at(i)->trigger();
            QCOMPARE(Config::show_mode, modes[i]);
        }
        QCOMPARE(title.size(), 3);
    }
    Config::bigImgShopIds = QStringList { Config::shop_id };
    PhotoView bigImageShop;
    QCOMPARE(button(bigImageShop, "pushButton_PhotoMode")->text(), QStringLiteral("只原图"));
    QVERIFY(!button(bigImageShop, "pushButton_PhotoMode")->menu());
}

// Mode 4 shows the middle preview. Wheel deltas of 120, one notch each, are sent straight to the
// canvas.
void TestPhotoView::wheelAndZoom()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red);
    ViewerOrder::open(PHOTO_FINE);
    Config::show_mode = 4;
    PhotoView view;
    view.resize(1000, 700);
    view.show();
    view.showImage();
    settle();
    QVERIFY(!view.showsFullSize());
    const auto wheel = [&view](int delta) {
        QWheelEvent event(QPointF(50, 50), view.canvas()->mapToGlobal(QPoint(50, 50)), QPoint(),
            QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.canvas(), &event);
    };
    // The first step up loads the photo itself; only the next enlarges.
    wheel(120);
    // The first notch up swaps in the full photo and leaves the scale at 0.
    QCOMPARE(view.canvas()->scaleLevel(), 0);
    settle();
    QVERIFY(view.showsFullSize());
    wheel(120);
    QCOMPARE(view.canvas()->scaleLevel(), 1);
    wheel(-120);
    QCOMPARE(view.canvas()->scaleLevel(), 0);
    // While comparing the canvas is not zoomed.
    view.showComparePic();
    // State 1 is the comparison; wheel events leave the scale alone there.
    QCOMPARE(view.state(), 1);
    wheel(120);
    QCOMPARE(view.canvas()->scaleLevel(), 0);
}

// The counter label belongs to the viewer's parent window, not the viewer. It shows
// position/count/deleted: the second of three 成品 with one 汰片 gives "2/3/1", in a 100 px-wide box
// at the right edge, 900 − 100 = 800.
void TestPhotoView::counterShowsPositionAndFolderCounts()
{
    ScriptedMessageBoxes boxes;
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
        ViewerOrder::add(PHOTO_FINE, QString::fromLatin1(name), Qt::red, 0, QSize(300, 200));
    ViewerOrder::add(PHOTO_DELETED, QStringLiteral("z.jpg"), Qt::blue, 0, QSize(300, 200));
    ViewerOrder::open(PHOTO_FINE);
    ImageData::getInstance()->setIterator(1, SELE_ALL);
    QWidget window;
    auto *view = new PhotoView(&window);
    window.resize(900, 600);
    view->resize(900, 600);
    window.show();
    view->slt_photoNumLabVisible(true);
    QLabel *count = nullptr;
    // The label is found as a direct child of the window whose text contains '/'.
    for (QLabel *label : window.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->text().contains(QLatin1Char('/')))
            count = label;
    }
    QVERIFY(count);
    QCOMPARE(count->text(), QStringLiteral("2/3/1"));
    QVERIFY(count->isVisible());
    QCOMPARE(count->geometry(), QRect(800, 10, 100, 30));
    view->slt_photoNumLabVisible(false);
    QVERIFY(!count->isVisible());
}

// The chooser is hidden and its signal emitted by hand, so the crop goes on without a modal loop;
// the frame puts the canvas in mode 1.
void TestPhotoView::cropCommitAndCancel()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(1200, 800));
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green, 0, QSize(1200, 800));
    ViewerOrder::open(PHOTO_FINE);
    PhotoView view;
    view.resize(1000, 700);
    view.show();
    view.showImage();
    settle();
    QSignalSpy clip(&view, &PhotoView::sendClipChanged);
    QSignalSpy productThumb(&view, &PhotoView::updateProductThumb);

    button(view, "BottomButton_Clip")->click();
    QVERIFY(view.cropChooser()->isVisible());
    QVERIFY(view.cropChooser()->isModal());
    view.cropChooser()->hide();
    emit view.cropChooser()->SendSelectedrcPara(3, 2, false);
    QCOMPARE(view.state(), 2);
    QCOMPARE(view.canvas()->mode(), 1);
    button(view, "BottomButton_CommitClip")->click();
    QCOMPARE(view.state(), 0);
    // One commit emits one clip change and one product-thumbnail update.
    QCOMPARE(clip.size(), 1);
    QCOMPARE(productThumb.size(), 1);

    // Every copy of the photo holds the crop, also the record a re-read of the album starts from.
    const Image cropped = ImageData::getInstance()->getFineImage(QStringLiteral("a.jpg"), SELE_ALL);
    // Read from the library's record, not the viewer, since the record is where the crop is kept.
    QVERIFY(cropped.GetTrimrc().width() > 100);
    QVERIFY(!cropped.isEllipse());
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetTrimrc(), cropped.GetTrimrc());
    // Re-reading the album must keep the crop, so it is stored where the import starts from.
    ImageData::getInstance()->importImage(PHOTO_FINE);
    QCOMPARE(ImageData::getInstance()->getFineImage(QStringLiteral("a.jpg"), SELE_ALL).GetTrimrc(),
        cropped.GetTrimrc());
    // Making the album current again and settling creates the clip thumbnail, at most 88 px on
    // each side.
    ImageData::getInstance()->setType(PHOTO_FINE, SELE_ALL);
    settle();
    const QString thumb = DirServer::getClipThumbPath() + QStringLiteral("a.jpg");
    QVERIFY(QFileInfo::exists(thumb));
    const QSize thumbSize = imageSize(thumb);
    QVERIFY(thumbSize.width() <= 88 && thumbSize.height() <= 88);

    view.showImage();
    settle();
    // Cancel while a new frame is edited removes the confirmed crop and its thumbnail.
    view.onReceiveClipSize(10, 10, true);
    // A size with ellipse set puts the canvas in mode 4.
    QCOMPARE(view.canvas()->mode(), 4);
    button(view, "BottomButton_CancelClip")->click();
    QCOMPARE(view.state(), 0);
    QCOMPARE(clip.size(), 2);
    QCOMPARE(productThumb.size(), 2);
    // Cancel in this state removes the confirmed crop and its thumbnail and emits both signals a
    // second time.
    QVERIFY(!QFileInfo::exists(thumb));
    const Image removed = ImageData::getInstance()->getFineImage(QStringLiteral("a.jpg"), SELE_ALL);
    QCOMPARE(removed.GetTrimrc(), Image().GetTrimrc());
    QVERIFY(!removed.isEllipse());
}

// A stored crop and a placeholder clip thumbnail are set up first; cancelling the chooser must
// clear both and emit one clip change.
void TestPhotoView::chooserCancelRemovesTheCrop()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(1200, 800));
    ViewerOrder::open(PHOTO_FINE);
    ImageData::getInstance()->currentElement()->setClipRect(QRect(100, 100, 500, 300), true);
    QVERIFY(QDir().mkpath(DirServer::getClipThumbPath()));
    QVERIFY(JpegFixture::write(DirServer::getClipThumbPath() + "a.jpg", QByteArray("x")));
    PhotoView view;
    view.show();
    view.showImage();
    QSignalSpy clip(&view, &PhotoView::sendClipChanged);
    view.findChild<QPushButton *>(QStringLiteral("BottomButton_Clip"))->click();
    view.cropChooser()->findChild<QPushButton *>(QStringLiteral("CANCELBUTTON"))->click();
    QVERIFY(!view.cropChooser()->isVisible());
    QCOMPARE(view.state(), 0);
    QCOMPARE(clip.size(), 1);
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetTrimrc(), Image().GetTrimrc());
    QVERIFY(!QFileInfo::exists(DirServer::getClipThumbPath() + "a.jpg"));
    // The size without aspect never reached the canvas as a frame.
    QCOMPARE(view.canvas()->mode(), 0);
}

// With no crop under way, commit and cancel emit nothing and keep the stored crop.
void TestPhotoView::cropButtonsOutsideCroppingDoNothing()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(1200, 800));
    ViewerOrder::open(PHOTO_FINE);
    ImageData::getInstance()->currentElement()->setClipRect(QRect(100, 100, 500, 300), false);
    PhotoView view;
    view.showImage();
    QSignalSpy clip(&view, &PhotoView::sendClipChanged);
    view.on_BottomButton_CommitClip_clicked();
    view.on_BottomButton_CancelClip_clicked();
    QCOMPARE(clip.size(), 0);
    QCOMPARE(ImageData::getInstance()->getCurrentImage().GetTrimrc(), QRect(100, 100, 500, 300));
}

// Turning b.jpg (iterator 1) and saving shows 处理中... with the button off until the work ends. Then
// one sendUpdateRotateImg with 1 follows, and the photo and both thumbnails are transposed:
// 2600×1200 becomes 1200×2600.
void TestPhotoView::turnSaveRewritesThePhoto()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red);
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green);
    ViewerOrder::open(PHOTO_FINE);
    ImageData::getInstance()->setIterator(1, SELE_ALL);
    PhotoView view;
    view.show();
    view.showImage();
    settle();
    QSignalSpy redraw(&view, &PhotoView::sendUpdateRotateImg);
    button(view, "BottomButton_RotateClockWise")->click();
    QCOMPARE(view.canvas()->roll_angle(), 90);
    QPushButton *save = button(view, "rotateSaveBtn");
    save->click();
    QCOMPARE(save->text(), QStringLiteral("处理中..."));
    QVERIFY(!save->isEnabled());
    QTRY_COMPARE(save->text(), QStringLiteral("旋转保存"));
    QVERIFY(save->isEnabled());
    QCOMPARE(redraw.size(), 1);
    QCOMPARE(redraw.first().first().toInt(), 1);
    const QString name = QStringLiteral("b.jpg");
    QCOMPARE(imageSize(DirServer::getFineImagePath() + name), kPhotoSize.transposed());
    QCOMPARE(imageSize(DirServer::getFineImageSmallThumbPath() + name), kSmallSize.transposed());
    QCOMPARE(imageSize(DirServer::getFineImageMidThumbPath() + name), kMiddleSize.transposed());
    // The other photo is untouched.
    QCOMPARE(imageSize(DirServer::getFineImagePath() + QStringLiteral("a.jpg")), kPhotoSize);
    // No temporary file is left beside the photos.
    QCOMPARE(QDir(DirServer::getFineImagePath()).entryList(QDir::Files).size(), 2);
}

// A save with no turn, and a save after turns that cancel out, write nothing and emit nothing.
void TestPhotoView::wholeTurnsWriteNothing()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(800, 600));
    ViewerOrder::open(PHOTO_FINE);
    const QByteArray before = readTestFile(DirServer::getFineImagePath() + "a.jpg");
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.showImage();
    QSignalSpy redraw(&view, &PhotoView::sendUpdateRotateImg);
    // No turn at all, then four quarter turns: neither rewrites the photo.
    button(view, "rotateSaveBtn")->click();
    // Three turns clockwise, four anticlockwise and one clockwise: 3 − 4 + 1 = 0 quarter turns.
    for (int i = 0; i < 3; ++i)
        button(view, "BottomButton_RotateClockWise")->click();
    button(view, "BottomButton_RotateAntiClockWise")->click();
    button(view, "BottomButton_RotateAntiClockWise")->click();
    button(view, "BottomButton_RotateAntiClockWise")->click();
    button(view, "BottomButton_RotateAntiClockWise")->click();
    button(view, "BottomButton_RotateClockWise")->click();
    QCOMPARE(view.canvas()->roll_angle() % 360, 0);
    button(view, "rotateSaveBtn")->click();
    QCOMPARE(button(view, "rotateSaveBtn")->text(), QStringLiteral("旋转保存"));
    settle();
    // Checked after settle, so a save still running on the pool would have been seen.
    QCOMPARE(redraw.size(), 0);
    QCOMPARE(readTestFile(DirServer::getFineImagePath() + "a.jpg"), before);
}

// Only u1 carries orientation tag 6, so only it becomes 400×600; the pass shows progress, reports
// all three photos and emits one refresh with 1.
void TestPhotoView::uprightPassRefreshesTurnedRows()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("u0.jpg"), Qt::red, 0, QSize(600, 400));
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("u1.jpg"), Qt::green, 6, QSize(600, 400));
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("u2.jpg"), Qt::blue, 0, QSize(600, 400));
    ViewerOrder::open(PHOTO_FINE);
    PhotoView view;
    view.showImage();
    QSignalSpy refresh(&view, &PhotoView::sendUpdateThumbIconOneRefresh);
    view.on_BottomButton_AllPhotoForward_clicked();
    QVERIFY(view.uprightProgress()->isVisible());
    QTRY_COMPARE(view.uprightReported(), 3);
    QVERIFY(!view.uprightProgress()->isVisible());
    QCOMPARE(refresh.size(), 1);
    QCOMPARE(refresh.first().first().toInt(), 1);
    QCOMPARE(imageSize(DirServer::getFineImagePath() + "u1.jpg"), QSize(400, 600));
    QCOMPARE(imageSize(DirServer::getFineImagePath() + "u0.jpg"), QSize(600, 400));

    // Outside 成品 the pass does not run.
    ViewerOrder::add(PHOTO_DELETED, QStringLiteral("z.jpg"), Qt::red, 6, QSize(600, 400));
    // With 汰片 open the same call does nothing: z.jpg keeps its tag and its 600×400 size.
    ViewerOrder::open(PHOTO_DELETED);
    view.on_BottomButton_AllPhotoForward_clicked();
    settle();
    QCOMPARE(imageSize(DirServer::getDeletedImagePath() + "z.jpg"), QSize(600, 400));
    QVERIFY(!view.uprightProgress()->isVisible());
}

// Remark opens one application-modal editor that deletes itself on close, and it queries
// getorderpicmark for the photo shown; its sendNeedMessage comes back out as one
// sendRemarkChanged.
void TestPhotoView::remarkOpensTheEditorForTheShownPhoto()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("IMG_1001.jpg"), Qt::red, 0, QSize(800, 600));
    ViewerOrder::open(PHOTO_FINE);
    PhotoView view;
    view.show();
    view.showImage();
    QSignalSpy remark(&view, &PhotoView::sendRemarkChanged);
    button(view, "BottomButton_Remark")->click();
    QCOMPARE(topLevels<addFrontDlg>().size(), 1);
    addFrontDlg *editor = topLevels<addFrontDlg>().first();
    QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
    QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(editor->isVisible());
    // The editor asks for the marks of the photo it was opened for.
    QTRY_COMPARE(m_server.recordsFor("order", "getorderpicmark").size(), 1);
    QCOMPARE(StandinProcess::fieldValue(m_server.firstRecordFor("order", "getorderpicmark"), "picname"),
        QStringLiteral("IMG_1001.jpg"));
    emit editor->sendNeedMessage();
    QCOMPARE(remark.size(), 1);
}

// The only photo is moved to 汰片 through the library; showing again empties the canvas, and every
// action after that must do nothing.
void TestPhotoView::emptyAlbumLeavesNothingToActOn()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("last.jpg"), Qt::red, 0, QSize(800, 600));
    ViewerOrder::open(PHOTO_FINE);
    PhotoView view;
    view.show();
    view.showImage();
    settle();
    QVERIFY(view.isShownImage());
    // fineImageToDeleted returns the names it moved; here that is all of them.
    QCOMPARE(ImageData::getInstance()->fineImageToDeleted({ "last.jpg" }), QStringList { "last.jpg" });
    view.showImage();
    QVERIFY(!view.isShownImage());
    QVERIFY(view.canvas()->originalSize().isEmpty());
    QVERIFY(view.shownName().isEmpty());

    QSignalSpy clip(&view, &PhotoView::sendClipChanged);
    QSignalSpy product(&view, &PhotoView::sendProAddImg);
    QSignalSpy rotated(&view, &PhotoView::sendUpdateRotateImg);
    view.on_BottomButton_Clip_clicked();
    QVERIFY(!view.cropChooser()->isVisible());
    view.onReceiveClipSize(3, 2, false);
    view.on_BottomButton_CommitClip_clicked();
    view.on_BottomButton_CancelClip_clicked();
    QCOMPARE(view.state(), 0);
    view.on_BottomButton_Remark_clicked();
    QVERIFY(topLevels<addFrontDlg>().isEmpty());
    view.showComparePic();
    QCOMPARE(view.state(), 0);
    view.on_BottomButton_RotateClockWise_clicked();
    QCOMPARE(view.canvas()->roll_angle(), 0);
    view.on_rotateSaveBtn_clicked();
    QCOMPARE(button(view, "rotateSaveBtn")->text(), QStringLiteral("旋转保存"));
    view.on_pb_proadd_clicked();
    view.on_BottomButton_AllPhotoForward_clicked();
    QVERIFY(!view.uprightProgress()->isVisible());
    QTest::keyClick(&view, Qt::Key_Delete);
    settle();
    QCOMPARE(clip.size(), 0);
    QCOMPARE(product.size(), 0);
    QCOMPARE(rotated.size(), 0);
    QVERIFY(topLevels<TimedNotice>().isEmpty());
    // A late picture of the photo that left is not shown either.
    QVERIFY(!view.isShownImage());
}

// With the lock set after the photo is shown, turning, upright, product, crop, remark and Delete
// do nothing, and no box appears. b.jpg, tagged 6, keeps its 800×600 size.
void TestPhotoView::lockedOrderChangesNothing()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(800, 600));
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green, 6, QSize(800, 600));
    ViewerOrder::open(PHOTO_FINE);
    const QByteArray before = readTestFile(DirServer::getFineImagePath() + "a.jpg");
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.show();
    view.showImage();
    Config::isLocked = true;
    view.setLocked();
    QSignalSpy product(&view, &PhotoView::sendProAddImg);
    QSignalSpy deleted(&view, &PhotoView::sendDeleteImage);
    view.on_BottomButton_RotateClockWise_clicked();
    view.on_rotateSaveBtn_clicked();
    QCOMPARE(button(view, "rotateSaveBtn")->text(), QStringLiteral("旋转保存"));
    view.on_BottomButton_AllPhotoForward_clicked();
    QVERIFY(!view.uprightProgress()->isVisible());
    view.on_pb_proadd_clicked();
    view.on_BottomButton_Clip_clicked();
    QVERIFY(!view.cropChooser()->isVisible());
    view.on_BottomButton_Remark_clicked();
    QVERIFY(topLevels<addFrontDlg>().isEmpty());
    QTest::keyClick(&view, Qt::Key_Delete);
    settle();
    QCOMPARE(product.size(), 0);
    QCOMPARE(deleted.size(), 0);
    QVERIFY(topLevels<TimedNotice>().isEmpty());
    QCOMPARE(readTestFile(DirServer::getFineImagePath() + "a.jpg"), before);
    QCOMPARE(imageSize(DirServer::getFineImagePath() + "b.jpg"), QSize(800, 600));
    QCOMPARE(boxes.shown().size(), 0);
}

// Only 成品 photos can be added to a product.
void TestPhotoView::addToProduct_data()
{
    QTest::addColumn<int>("album");
    QTest::addColumn<bool>("added");
    QTest::newRow("成品") << int(PHOTO_FINE) << true;
    QTest::newRow("汰片") << int(PHOTO_DELETED) << false;
    QTest::newRow("照片") << int(PHOTO_RAW) << false;
}

// The photo added is the current one, b.jpg at iterator 1; other albums get a 温馨提示 box and no
// signal.
void TestPhotoView::addToProduct()
{
    QFETCH(int, album);
    QFETCH(bool, added);
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTOTYPE(album), QStringLiteral("a.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::add(PHOTOTYPE(album), QStringLiteral("b.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTOTYPE(album));
    ImageData::getInstance()->setIterator(1, SELE_ALL);
    PhotoView view;
    view.showImage();
    QSignalSpy product(&view, &PhotoView::sendProAddImg);
    view.on_pb_proadd_clicked();
    QCOMPARE(product.size(), added ? 1 : 0);
    if (added) {
        QCOMPARE(product.first().first().toStringList(), QStringList { "b.jpg" });
        QCOMPARE(boxes.shown().size(), 0);
    } else {
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("温馨提示"));
        QCOMPARE(boxes.shown().first().text, QStringLiteral("只能添加成品到产品中"));
    }
}

// Deleting the third of five shows f3 next. Deleting the last wraps to f0. A null delete_style
// uses the strip notice; "1" uses the animated one.
void TestPhotoView::deleteFinishedByKey_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("deleteStyle");
    QTest::newRow("third of five") << 2 << "f3.jpg" << QString();
    QTest::newRow("last of five") << 4 << "f0.jpg" << QString();
    QTest::newRow("third of five, animated notice") << 2 << "f3.jpg" << QStringLiteral("1");
}

// The photo moves, and sendDeleteImage fires, at the key press; the notice only follows.
void TestPhotoView::deleteFinishedByKey()
{
    QFETCH(int, at);
    QFETCH(QString, next);
    QFETCH(QString, deleteStyle);
    ScriptedMessageBoxes boxes;
    Config::delete_style = deleteStyle;
    for (int i = 0; i < 5; ++i)
        ViewerOrder::add(PHOTO_FINE, QStringLiteral("f%1.jpg").arg(i), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTO_FINE);
    ImageData::getInstance()->setIterator(at, SELE_ALL);
    const QString name = QStringLiteral("f%1.jpg").arg(at);
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.resize(800, 600);
    view.show();
    view.showImage();
    QSignalSpy deleted(&view, &PhotoView::sendDeleteImage);
    QTest::keyClick(&view, Qt::Key_Delete);
    // The photo moves at the press; the notice then tells that it has.
    QCOMPARE(topLevels<TimedNotice>().size(), 1);
    QVERIFY(QFileInfo::exists(DirServer::getDeletedImagePath() + name));
    QCOMPARE(deleted.size(), 1);
    // The strip notice is a top-level MoviceDialog; the animated one is a TipDialog child of the
    // viewer, ended here by calling its timer slot.
    if (deleteStyle.isNull()) {
        QCOMPARE(topLevels<MoviceDialog>().size(), 1);
        QCOMPARE(MoviceDialog::tip, QStringLiteral("删除成功"));
    } else {
        QCOMPARE(view.findChildren<TipDialog *>().size(), 1);
        QCOMPARE(TipDialog::tip, QStringLiteral("删除成功"));
        view.findChildren<TipDialog *>().first()->onTimer();
    }
    // Waits for the notice to end, then checks the signal still fired only once.
    QTRY_COMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().first().toStringList(), QStringList { name });
    QVERIFY(!QFileInfo::exists(DirServer::getFineImagePath() + name));
    QVERIFY(QFileInfo::exists(DirServer::getDeletedImagePath() + name));
    QCOMPARE(currentName(), next);
    QCOMPARE(view.shownName(), next);
    QCOMPARE(boxes.shown().size(), 0);
}

// A photo with a product id set is refused with a TipDialog text, no strip notice, and no move.
void TestPhotoView::usedPhotoIsRefusedWithoutSuccessNotice()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTO_FINE);
    ImageData::getInstance()->currentElement()->setProductId(QStringLiteral("用1"));
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.show();
    view.showImage();
    QSignalSpy deleted(&view, &PhotoView::sendDeleteImage);
    QTest::keyClick(&view, Qt::Key_Delete);
    QVERIFY(topLevels<MoviceDialog>().isEmpty());
    const QList<TipDialog *> notices = view.findChildren<TipDialog *>();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(TipDialog::tip, QStringLiteral("照片已指定制作，无法移至汰片"));
    notices.first()->onTimer();
    settle();
    QCOMPARE(deleted.size(), 0);
    QVERIFY(QFileInfo::exists(DirServer::getFineImagePath() + "a.jpg"));
}

// The same run with each notice style.
void TestPhotoView::slideshowTickUnderTheNoticeLeavesThePressedPhotoMoved_data()
{
    QTest::addColumn<QString>("deleteStyle");
    QTest::newRow("strip notice") << QString();
    QTest::newRow("animated notice") << QStringLiteral("1");
}

// The slideshow's next step falls due while the delete notice is up: the photo pressed is the one
// moved, and the show goes on afterwards until it is back at its place.
void TestPhotoView::slideshowTickUnderTheNoticeLeavesThePressedPhotoMoved()
{
    // The show starts at f1 and play shows f2, the photo Delete moves.
    QFETCH(QString, deleteStyle);
    ScriptedMessageBoxes boxes;
    Config::delete_style = deleteStyle;
    for (int i = 0; i < 5; ++i)
        ViewerOrder::add(PHOTO_FINE, QStringLiteral("f%1.jpg").arg(i), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTO_FINE);
    ImageData::getInstance()->setIterator(1, SELE_ALL);
    // The ticks are given by hand; the interval is long enough never to fire by itself.
    Config::play_speed = 600000;
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.resize(800, 600);
    view.show();
    view.showImage();
    view.on_BottomButton_Play_Stop_clicked();
    QCOMPARE(view.shownName(), QStringLiteral("f2.jpg"));
    QSignalSpy deleted(&view, &PhotoView::sendDeleteImage);
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(topLevels<TimedNotice>().size(), 1);
    // The show must be paused while the notice is up, so the tick below never runs in a passing
    // case.
    const bool pausedUnderTheNotice = !view.slideshowRunning();
    if (view.slideshowRunning())
        view.onTimer();
    if (!deleteStyle.isNull())
        view.findChildren<TipDialog *>().first()->onTimer();
    QTRY_VERIFY(topLevels<TimedNotice>().isEmpty());
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().first().toStringList(), QStringList { "f2.jpg" });
    QVERIFY(QFileInfo::exists(DirServer::getDeletedImagePath() + "f2.jpg"));
    QVERIFY(QFileInfo::exists(DirServer::getFineImagePath() + "f3.jpg"));
    QVERIFY(pausedUnderTheNotice);
    QCOMPARE(view.shownName(), QStringLiteral("f3.jpg"));
    QVERIFY(view.slideshowRunning());
    QCOMPARE(button(view, "BottomButton_Play_Stop")->text(), QStringLiteral("停止"));
    QStringList seen;
    while (view.slideshowRunning() && seen.size() < 10) {
        view.onTimer();
        seen.append(view.shownName());
    }
    // The show goes on from f3, which took f2's place, and stops when it is back there.
    QCOMPARE(seen, (QStringList { "f4.jpg", "f0.jpg", "f1.jpg", "f3.jpg" }));
    QCOMPARE(boxes.shown().size(), 0);
}

// A photo of the same name already lies in 汰片: nothing moves, no success is announced, and the
// box says why.
void TestPhotoView::nameTakenInRejectedAnnouncesNoSuccess()
{
    // The 汰片 copy is 300×400, so the sizes prove neither file was overwritten.
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green, 0, QSize(400, 300));
    ViewerOrder::add(PHOTO_DELETED, QStringLiteral("a.jpg"), Qt::blue, 0, QSize(300, 400));
    ViewerOrder::open(PHOTO_FINE);
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.resize(800, 600);
    view.show();
    view.showImage();
    QSignalSpy deleted(&view, &PhotoView::sendDeleteImage);
    QTest::keyClick(&view, Qt::Key_Delete);
    QVERIFY(topLevels<TimedNotice>().isEmpty());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("成品a.jpg移至汰片失败，汰片中已有同名照片"));
    settle();
    QVERIFY(topLevels<TimedNotice>().isEmpty());
    QCOMPARE(deleted.size(), 0);
    QCOMPARE(imageSize(DirServer::getFineImagePath() + "a.jpg"), QSize(400, 300));
    QCOMPARE(imageSize(DirServer::getDeletedImagePath() + "a.jpg"), QSize(300, 400));
    QCOMPARE(view.shownName(), QStringLiteral("a.jpg"));
}

void TestPhotoView::loadingPhotoIsRefusedWithAWord_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("delete") << "delete";
    QTest::newRow("turn clockwise") << "clockwise";
    QTest::newRow("turn anticlockwise") << "anticlockwise";
    QTest::newRow("crop") << "crop";
}

// In 只原图 the photo before stays on the canvas until the new one has arrived: an operation
// pressed meanwhile does nothing, and the user is told why.
void TestPhotoView::loadingPhotoIsRefusedWithAWord()
{
    // Mode 1 with the pool held keeps b.jpg's load waiting while a.jpg stays on the canvas.
    QFETCH(QString, operation);
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red);
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green);
    ViewerOrder::open(PHOTO_FINE);
    Config::show_mode = 1;
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.resize(kHeldPoolViewSize);
    view.show();
    view.showImage();
    settle();
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("a.jpg"));
    {
        GlobalPoolHold hold;
        view.on_BottomButton_Next_clicked();
        QCOMPARE(view.canvas()->shownPath(), QStringLiteral("a.jpg"));
        if (operation == QLatin1String("delete"))
            QTest::keyClick(&view, Qt::Key_Delete);
        else if (operation == QLatin1String("clockwise"))
            view.on_BottomButton_RotateClockWise_clicked();
        else if (operation == QLatin1String("anticlockwise"))
            view.on_BottomButton_RotateAntiClockWise_clicked();
        else
            view.on_BottomButton_Clip_clicked();
        // Each refused operation raises the loadingWord label; nothing turns, the chooser stays
        // shut, and no notice appears.
        auto *word = view.findChild<QLabel *>(QStringLiteral("loadingWord"));
        QVERIFY(word);
        QCOMPARE(word->text(), QStringLiteral("照片加载中，请稍候"));
        QVERIFY(word->isVisible());
        QCOMPARE(view.canvas()->roll_angle(), 0);
        QVERIFY(!view.cropChooser()->isVisible());
        QVERIFY(topLevels<TimedNotice>().isEmpty());
    }
    settle();
    // After the hold ends, b.jpg arrives and both photos are still in 成品.
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("b.jpg"));
    QCOMPARE(ViewerOrder::names(), (QStringList { "a.jpg", "b.jpg" }));
    QVERIFY(QFileInfo::exists(DirServer::getFineImagePath() + "b.jpg"));
    QCOMPARE(boxes.shown().size(), 0);
    // The label removes itself later.
    QTRY_VERIFY(!view.findChild<QLabel *>(QStringLiteral("loadingWord")));
}

// A design photo moves only when deleting design photos is allowed and the answer is Yes. With the
// prompt off no box is shown, and the scripted answer goes unused.
void TestPhotoView::deleteDesignByKey_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("second of five") << true << false << int(QMessageBox::Yes) << 1 << "d2.jpg";
    QTest::newRow("last of five") << true << false << int(QMessageBox::Yes) << 4 << "d0.jpg";
    QTest::newRow("asked, yes") << true << true << int(QMessageBox::Yes) << 1 << "d2.jpg";
    QTest::newRow("asked, no") << true << true << int(QMessageBox::No) << 1 << "d1.jpg";
    QTest::newRow("not allowed") << false << false << int(QMessageBox::Yes) << 1 << "d1.jpg";
}

void TestPhotoView::deleteDesignByKey()
{
    QFETCH(bool, allowed);
    QFETCH(bool, prompt);
    QFETCH(int, answer);
    QFETCH(int, at);
    QFETCH(QString, shownAfter);
    ScriptedMessageBoxes boxes;
    // The scripted answer goes to the next box shown.
    boxes.answerNext(QMessageBox::StandardButton(answer));
    Config::is_del_design_photo = allowed;
    Config::is_del_design_prompt = prompt;
    for (int i = 0; i < 5; ++i)
        ViewerOrder::add(PHOTO_DESIGN, QStringLiteral("d%1.jpg").arg(i), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTO_DESIGN);
    ImageData::getInstance()->setIterator(at, SELE_ALL);
    const QString name = QStringLiteral("d%1.jpg").arg(at);
    PhotoView view;
    view.currentType = PHOTO_DESIGN;
    view.show();
    view.showImage();
    QSignalSpy deleted(&view, &PhotoView::sendDeleteImage);
    QTest::keyClick(&view, Qt::Key_Delete);
    const bool moves = allowed && answer == QMessageBox::Yes;
    QCOMPARE(boxes.shown().size(), prompt ? 1 : 0);
    if (prompt)
        QCOMPARE(boxes.shown().first().text, QStringLiteral("确定要删除吗？\n（注意：删除后无法恢复！）"));
    QCOMPARE(deleted.size(), moves ? 1 : 0);
    // A design photo goes to the design-deleted folder, and the notice reads 删除完成.
    QCOMPARE(QFileInfo::exists(DirServer::getDesignDeletedImagePath() + name), moves);
    QCOMPARE(currentName(), shownAfter);
    if (moves) {
        QCOMPARE(deleted.first().first().toStringList(), QStringList { name });
        QCOMPARE(MoviceDialog::tip, QStringLiteral("删除完成"));
    }
}

// A raw photo always shows one box: the refusal when isDelOrigin is off, otherwise the
// confirmation. Only Yes deletes, and the viewer then shows r1.jpg.
void TestPhotoView::deleteRawByKey_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deletes");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("no permission") << false << int(QMessageBox::Yes) << false
                                   << QStringLiteral("无权限删除，请和后台管理员联系");
    QTest::newRow("yes") << true << int(QMessageBox::Yes) << true
                         << QStringLiteral("是否删除照片？\n（注意：删除后无法恢复！）");
    QTest::newRow("no") << true << int(QMessageBox::No) << false
                        << QStringLiteral("是否删除照片？\n（注意：删除后无法恢复！）");
}

void TestPhotoView::deleteRawByKey()
{
    QFETCH(bool, permitted);
    QFETCH(int, answer);
    QFETCH(bool, deletes);
    QFETCH(QString, boxText);
    ScriptedMessageBoxes boxes;
    boxes.answerNext(QMessageBox::StandardButton(answer));
    Config::isDelOrigin = permitted;
    ViewerOrder::add(PHOTO_RAW, QStringLiteral("r0.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::add(PHOTO_RAW, QStringLiteral("r1.jpg"), Qt::red, 0, QSize(400, 300));
    ViewerOrder::open(PHOTO_RAW);
    PhotoView view;
    view.currentType = PHOTO_RAW;
    view.show();
    view.showImage();
    QSignalSpy deleted(&view, &PhotoView::sendDeleteImage);
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, boxText);
    QCOMPARE(QFileInfo::exists(DirServer::getOriginalImagePath() + "r0.jpg"), !deletes);
    QCOMPARE(deleted.size(), deletes ? 1 : 0);
    QCOMPARE(currentName(), deletes ? QStringLiteral("r1.jpg") : QStringLiteral("r0.jpg"));
}

// Deleting is allowed in all three albums, so only the choice of key keeps the files; Backspace,
// Return, Right and F3 must not delete.
void TestPhotoView::otherKeysDoNothing()
{
    ScriptedMessageBoxes boxes;
    Config::isDelOrigin = true;
    Config::is_del_design_photo = true;
    for (PHOTOTYPE album : { PHOTO_FINE, PHOTO_RAW, PHOTO_DESIGN })
        ViewerOrder::add(album, QStringLiteral("k.jpg"), Qt::red, 0, QSize(400, 300));
    for (PHOTOTYPE album : { PHOTO_FINE, PHOTO_RAW, PHOTO_DESIGN }) {
        ViewerOrder::open(album);
        PhotoView view;
        view.currentType = album;
        view.show();
        view.showImage();
        QSignalSpy deleted(&view, &PhotoView::sendDeleteImage);
        for (Qt::Key key : { Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Right, Qt::Key_F3 })
            QTest::keyClick(&view, key);
        QCOMPARE(deleted.size(), 0);
        QVERIFY(QFileInfo::exists(albumFolder(album) + "k.jpg"));
    }
    QCOMPARE(boxes.shown().size(), 0);
    QVERIFY(topLevels<TimedNotice>().isEmpty());
}

// A null style and "0" both use the strip notice; "2" uses the animated one.
void TestPhotoView::albumPanelMoveWaitsForTheNotice_data()
{
    QTest::addColumn<QString>("deleteStyle");
    QTest::newRow("strip") << QString();
    QTest::newRow("strip, style 0") << QStringLiteral("0");
    QTest::newRow("animated") << QStringLiteral("2");
}

// showCryLabelNew raises the success notice, and sendAnimalStopDeleteIMG waits for the notice to
// end, then fires exactly once.
void TestPhotoView::albumPanelMoveWaitsForTheNotice()
{
    QFETCH(QString, deleteStyle);
    Config::delete_style = deleteStyle;
    PhotoView view;
    view.show();
    QSignalSpy move(&view, &PhotoView::sendAnimalStopDeleteIMG);
    view.showCryLabelNew({ "a.jpg", "b.jpg" });
    QCOMPARE(move.size(), 0);
    const bool strip = deleteStyle.isNull() || deleteStyle == QLatin1String("0");
    // value(0) gives null when no notice was made, which the QVERIFY below catches.
    TimedNotice *notice = strip ? static_cast<TimedNotice *>(topLevels<MoviceDialog>().value(0))
                                : view.findChildren<TipDialog *>().value(0);
    QVERIFY(notice);
    QCOMPARE(notice->windowModality(), Qt::ApplicationModal);
    QCOMPARE(strip ? MoviceDialog::tip : TipDialog::tip, QStringLiteral("删除成功"));
    if (!strip)
        static_cast<TipDialog *>(notice)->onTimer();
    QTRY_COMPARE(move.size(), 1);
    settle();
    QCOMPARE(move.size(), 1);
}

void TestPhotoView::closingFullScreenLeavesTheViewerLoading()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red);
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green);
    ViewerOrder::open(PHOTO_FINE);
    // The photo itself only: nothing is scaled before it arrives.
    Config::show_mode = 1;
    PhotoView view;
    view.resize(kHeldPoolViewSize);
    view.show();
    settle();
    auto *full = new FullScreenView(nullptr);
    // Closing deletes the full-screen view itself.
    full->setAttribute(Qt::WA_DeleteOnClose);
    full->showFullScreen();
    {
        GlobalPoolHold hold;
        // The photo waits for a thread while the full-screen view closes.
        view.showImage();
        // The view closes while the viewer's load is still waiting for a thread; the photo must
        // still arrive.
        full->close();
    }
    settle();
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("a.jpg"));
    QVERIFY(view.showsFullSize());
    view.on_BottomButton_Next_clicked();
    settle();
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("b.jpg"));
    QVERIFY(view.showsFullSize());

    // A load dropped from the queue by someone else does not stop the viewer either.
    {
        GlobalPoolHold hold;
        view.on_BottomButton_Pre_clicked();
        // clear() drops queued loads that have not started, so the step back never delivers; the
        // next step must still load b.jpg at full size.
        QThreadPool::globalInstance()->clear();
    }
    settle();
    view.on_BottomButton_Next_clicked();
    settle();
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("b.jpg"));
    QCOMPARE(view.canvas()->originalSize(), kPhotoSize);
}

// Comparison is pressed on a's shrunken thumbnail while the pool is held.
void TestPhotoView::comparisonOutlastsTheLatePictureOfItsPhoto()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red);
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green);
    ViewerOrder::add(PHOTO_RAW, QStringLiteral("a.jpg"), Qt::blue);
    ViewerOrder::open(PHOTO_FINE);
    ViewerOrder::shrinkSmallThumbnail(QStringLiteral("a.jpg"));
    Config::show_mode = 0;
    PhotoView view;
    view.resize(kHeldPoolViewSize);
    view.show();
    settle();
    {
        GlobalPoolHold hold;
        // Compare is pressed on the thumbnail, before the photo itself has arrived.
        view.showImage();
        view.showComparePic();
        QCOMPARE(view.state(), 1);
    }
    settle();
    // The comparison canvas mode must survive the full photo arriving afterwards.
    QTRY_COMPARE(view.canvas()->mode(), 2);
    settle();
    QCOMPARE(view.state(), 1);
    QCOMPARE(view.canvas()->mode(), 2);
    QVERIFY(view.showsFullSize());
    // The next photo ends it.
    view.on_BottomButton_Next_clicked();
    // Stepping on ends the comparison: state 0, canvas mode 0, showing b.jpg.
    settle();
    QCOMPARE(view.state(), 0);
    QCOMPARE(view.canvas()->mode(), 0);
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("b.jpg"));
}

// Tagged 6, good.jpg is turned to 400×600. The damaged half.jpg stays byte for byte as written.
// One 警告 box names only half.jpg with the damage reason.
void TestPhotoView::uprightFailuresAreNamedInOneBox()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("good.jpg"), Qt::red, 6, QSize(600, 400));
    const QByteArray detailed = JpegFixture::encode(JpegFixture::detailed(QSize(600, 400)));
    // Cut in half: it would turn with grey where its data is missing, so it stays as it is.
    const QByteArray damaged
        = JpegFixture::withOrientation(detailed, 6, JpegFixture::ByteOrder::Intel).left(detailed.size() / 2);
    // Written past ViewerOrder::add, since it is not a whole JPEG.
    QVERIFY(JpegFixture::write(DirServer::getFineImagePath() + "half.jpg", damaged));
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("plain.jpg"), Qt::blue, 0, QSize(600, 400));
    ViewerOrder::open(PHOTO_FINE);
    PhotoView view;
    view.show();
    view.showImage();
    settle();
    view.on_BottomButton_AllPhotoForward_clicked();
    settle();
    QVERIFY(!view.uprightProgress()->isVisible());
    QCOMPARE(imageSize(DirServer::getFineImagePath() + "good.jpg"), QSize(400, 600));
    QCOMPARE(readTestFile(DirServer::getFineImagePath() + "half.jpg"), damaged);
    QCOMPARE(boxes.shown().size(), 1);
    const MessageBox::Request box = boxes.shown().first();
    QCOMPARE(box.title, QStringLiteral("警告"));
    QVERIFY2(box.text.contains(QStringLiteral("half.jpg")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("图片数据不完整或已损坏")), qPrintable(box.text));
    QVERIFY(!box.text.contains(QStringLiteral("good.jpg")));
    QVERIFY(!box.text.contains(QStringLiteral("plain.jpg")));
}

// The library moves to b.jpg while a.jpg's photo is pending. Product add, comparison, turning and
// Delete must then all act on a.jpg, the photo on screen.
void TestPhotoView::operationsNameThePhotoOnScreen()
{
    ScriptedMessageBoxes boxes;
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("a.jpg"), Qt::red, 0, QSize(1200, 800));
    ViewerOrder::add(PHOTO_FINE, QStringLiteral("b.jpg"), Qt::green, 0, QSize(1200, 800));
    ViewerOrder::add(PHOTO_RAW, QStringLiteral("a.jpg"), Qt::yellow, 0, QSize(1200, 800));
    ViewerOrder::add(PHOTO_RAW, QStringLiteral("b.jpg"), Qt::blue, 0, QSize(1200, 800));
    ViewerOrder::open(PHOTO_FINE);
    ViewerOrder::shrinkSmallThumbnail(QStringLiteral("a.jpg"));
    Config::show_mode = 0;
    ImageData *library = ImageData::getInstance();
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.resize(kHeldPoolViewSize);
    view.show();
    settle();
    {
        GlobalPoolHold hold;
        view.showImage();
        // The library's position moves on before the photo itself arrives, without the viewer
        // being told.
        library->setIterator(1, SELE_ALL);
    }
    settle();
    QCOMPARE(view.shownName(), QStringLiteral("a.jpg"));
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("a.jpg"));
    // a.jpg at its own 1200×800, not b.jpg.
    QCOMPARE(view.canvas()->originalSize(), QSize(1200, 800));

    QSignalSpy product(&view, &PhotoView::sendProAddImg);
    view.on_pb_proadd_clicked();
    QCOMPARE(product.size(), 1);
    QCOMPARE(product.first().first().toStringList(), QStringList { "a.jpg" });

    view.showComparePic();
    QTRY_COMPARE(view.canvas()->mode(), 2);
    const QImage counterpart = view.canvas()->compareImages().value(0);
    // The yellow raw version of a.jpg, not the blue one of b.jpg.
    const QColor centre = counterpart.pixelColor(counterpart.rect().center());
    // Yellow means red and green high, blue low.
    QVERIFY2(centre.red() > 200 && centre.green() > 200 && centre.blue() < 80, qPrintable(centre.name()));

    // A turn is saved into the files of the photo shown.
    view.on_BottomButton_Clip_clicked();
    // Closing the chooser without a size leaves no crop under way.
    view.cropChooser()->hide();
    QCOMPARE(view.state(), 0);
    view.on_BottomButton_RotateClockWise_clicked();
    view.on_rotateSaveBtn_clicked();
    QTRY_COMPARE(button(view, "rotateSaveBtn")->text(), QStringLiteral("旋转保存"));
    settle();
    // Only a.jpg is turned: 1200×800 becomes 800×1200.
    QCOMPARE(imageSize(DirServer::getFineImagePath() + "a.jpg"), QSize(800, 1200));
    QCOMPARE(imageSize(DirServer::getFineImagePath() + "b.jpg"), QSize(1200, 800));

    // Delete moves the photo on screen.
    settle();
    const QString shown = view.shownName();
    // The library is pointed at the other photo, so a Delete that followed the library would move
    // the wrong one.
    library->setIterator(shown == QLatin1String("a.jpg") ? 1 : 0, SELE_ALL);
    QTest::keyClick(&view, Qt::Key_Delete);
    QTRY_VERIFY(topLevels<TimedNotice>().isEmpty());
    settle();
    QVERIFY(!QFileInfo::exists(DirServer::getFineImagePath() + shown));
    QVERIFY(QFileInfo::exists(DirServer::getDeletedImagePath() + shown));
    // One of the two 成品 remains.
    QCOMPARE(ViewerOrder::names().size(), 1);
    QCOMPARE(boxes.shown().size(), 0);
}

// Comparison and clicks are checked in each loading mode.
void TestPhotoView::clickAfterComparisonShowsTheClickedPhoto_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0 thumbnail, then the photo") << 0;
    QTest::newRow("1 the photo only") << 1;
    QTest::newRow("4 thumbnail, then the middle preview") << 4;
}

// 对比 on a, then clicks on b and c: each click ends the comparison and shows the clicked photo,
// and Delete moves the photo on screen.
void TestPhotoView::clickAfterComparisonShowsTheClickedPhoto()
{
    // a is compared first; then clicks on b and c each end the comparison and show the clicked
    // photo.
    QFETCH(int, mode);
    ScriptedMessageBoxes boxes;
    const QStringList names { "a.jpg", "b.jpg", "c.jpg" };
    const QList<QColor> colours { Qt::red, Qt::green, Qt::blue };
    // Pictures small enough to be scaled while the global pool is held.
    for (int i = 0; i < names.size(); ++i) {
        ViewerOrder::add(PHOTO_FINE, names.at(i), colours.at(i), 0, QSize(300, 200));
        ViewerOrder::add(PHOTO_RAW, names.at(i), Qt::yellow, 0, QSize(300, 200));
    }
    ViewerOrder::open(PHOTO_FINE);
    for (const QString &name : names)
        ViewerOrder::shrinkSmallThumbnail(name);
    Config::show_mode = mode;
    ImageData *library = ImageData::getInstance();
    PhotoView view;
    view.currentType = PHOTO_FINE;
    view.resize(kHeldPoolViewSize);
    view.show();
    view.showImage();
    settle();
    QCOMPARE(view.canvas()->shownPath(), QStringLiteral("a.jpg"));
    view.showComparePic();
    QTRY_COMPARE(view.canvas()->mode(), 2);
    settle();

    for (int row : { 1, 2 }) {
        {
            GlobalPoolHold hold;
            // A click in the album panel: the library's position, then the viewer shows it.
            library->setIterator(row, SELE_ALL);
            // This is the sequence an album-panel click runs; the comparison must end at once,
            // before any picture arrives.
            view.stopTimerAcitve();
            view.showImage();
            QCOMPARE(view.state(), 0);
            QCOMPARE(view.canvas()->mode(), 0);
            if (mode == 1) {
                // The photo before stays until the clicked one's picture arrives; Delete meanwhile
                // moves neither.
                QTest::keyClick(&view, Qt::Key_Delete);
                // In mode 1 the old photo stays on screen until the new one arrives, and Delete
                // then does nothing.
                QVERIFY(topLevels<TimedNotice>().isEmpty());
            }
        }
        settle();
        QTRY_COMPARE(view.canvas()->shownPath(), names.at(row));
        QCOMPARE(view.state(), 0);
        QCOMPARE(view.canvas()->mode(), 0);
        QCOMPARE(view.shownName(), names.at(row));
    }
    // No photo moved during the clicks.
    QCOMPARE(ViewerOrder::names(), names);

    // Delete now moves c.jpg, the photo on screen.
    QTest::keyClick(&view, Qt::Key_Delete);
    QTRY_VERIFY(topLevels<TimedNotice>().isEmpty());
    settle();
    QCOMPARE(ViewerOrder::names(), (QStringList { "a.jpg", "b.jpg" }));
    QVERIFY(QFileInfo::exists(DirServer::getDeletedImagePath() + "c.jpg"));
    QCOMPARE(boxes.shown().size(), 0);
}

QTEST_MAIN(TestPhotoView)
#include "tst_photoview.moc"
