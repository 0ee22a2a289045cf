/*
 * Drives the ImageEditer canvas through showing, zooming, dragging, turning, cut frames, saving
 * turns to disk and side-by-side or grid comparisons. Each test slot gets a fresh 400 x 300 canvas
 * and sandbox folder from init, and cleanup deletes both. Tests that touch files build an order
 * folder with ViewOrder and open it, so ImageData's singleton holds a current photo. They show
 * that photo on the canvas and drive it with direct calls or with mouse events sent to the canvas.
 * Saves and comparison loads finish on the global thread pool, so these tests wait on
 * rotateFinished, a future or QTRY polling before they read files or pixels.
 */
#include "photos/imageediter.h"

#include "photos/cropgeometry.h"
#include "photos/imagedata.h"
#include "testutils.h"
#include "vieworder.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

namespace
{
// Sent straight to the canvas: QTest moves the real cursor for widgets, which an offscreen
// platform ignores.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &pos)
{
    // Press and release name the left button as the one that changed, and a move names none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The held set describes the state after the event, so it is empty only after a release.
    // Dragging handlers see the left button held throughout the move.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The global position comes from mapToGlobal, so handlers that read either the local or the
    // global coordinate get the same point.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the canvas has handled the event by the time each
    // helper returns.
    QApplication::sendEvent(widget, &event);
}
void press(QWidget *widget, const QPoint &pos)
{
    mouse(widget, QEvent::MouseButtonPress, pos);
}
void move(QWidget *widget, const QPoint &pos)
{
    mouse(widget, QEvent::MouseMove, pos);
}
void release(QWidget *widget, const QPoint &pos)
{
    mouse(widget, QEvent::MouseButtonRelease, pos);
}
} // namespace

// QTest runs each private slot as one test, with init before it and cleanup after it. A slot
// ending in _data supplies the rows for the test of the same name.
class tst_ImageEditer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zoomStaysWithinItsLevels();
    void dragStopsAtTheEdges();
    void turnsAddUpAndResetOnShow();
    void cropFrame_data();
    void cropFrame();
    void cornerBeforeInsideAndClampedMove();
    void zeroCutSizeIsIgnored();
    void confirmedCropLiesInTheThousandFrame();
    void rotationSaveTurnsThePhotoShownAtPress();
    void wholeTurnWritesNothing();
    void turnNeverWritesThroughALinkedThumbnailFolder_data();
    void turnNeverWritesThroughALinkedThumbnailFolder();
    void unreadablePhotoIsReported();
    void damagedPhotoIsNotRewritten();
    void secondSaveWhileOneRunsIsRefused();
    void viewerStartedSaveTurnsThePinnedPhoto();
    void twoPhotoComparison();
    void gridComparison();
    void lateCompareResultsAreIgnored();
    void comparisonOfAPhotoNoLongerShownIsDropped_data();
    void comparisonOfAPhotoNoLongerShownIsDropped();
    void loaderNeverOutlivesTheCanvas();

private:
    // Makes a solid RGB32 picture, white by default, for tests that need pixels but no file on
    // disk.
    QImage photo(int w, int h, QColor colour = Qt::white) const;

    // Created in init and deleted in cleanup, like m_canvas.
    TestSandbox *m_sandbox = nullptr;
    // A test that deletes the canvas itself must set this to null, so cleanup does not delete it a
    // second time.
    ImageEditer *m_canvas = nullptr;
};

QImage tst_ImageEditer::photo(int w, int h, QColor colour) const
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void tst_ImageEditer::init()
{
    m_sandbox = new TestSandbox;
    m_canvas = new ImageEditer();
    // Every expected fitted size below follows from this 400 x 300 area. For example, a square
    // photo fits 300 x 300, centred at x 50.
    m_canvas->resize(400, 300);
}

void tst_ImageEditer::cleanup()
{
    // Deleting a null pointer does nothing, so this is harmless after loaderNeverOutlivesTheCanvas
    // has deleted the canvas itself.
    delete m_canvas;
    m_canvas = nullptr;
    delete m_sandbox;
    m_sandbox = nullptr;
}

void tst_ImageEditer::zoomStaysWithinItsLevels()
{
    // 800 x 600 has the canvas's 4:3 shape, so level 0 fills the canvas exactly.
    m_canvas->showImage(photo(800, 600), QStringLiteral("a.jpg"), QRect(), PHOTO_RAW, false, 0);
    QCOMPARE(m_canvas->shownSize(), QSize(400, 300));
    // Nine steps are more than the levels allow, so the level must stop at 7.
    for (int i = 0; i < 9; ++i)
        m_canvas->scaleLarge();
    QCOMPARE(m_canvas->scaleLevel(), 7);
    // Fitted into (int)(400 * 1.25^7) x (int)(300 * 1.25^7) = 1907 x 1430.
    QCOMPARE(m_canvas->shownSize(), QSize(1906, 1430));
    // Nine steps down stop at level 0 and give back the exact fitted size.
    for (int i = 0; i < 9; ++i)
        m_canvas->scaleSmall();
    QCOMPARE(m_canvas->scaleLevel(), 0);
    QCOMPARE(m_canvas->shownSize(), QSize(400, 300));

    // A 1:1 cut puts the canvas in mode 1. In that mode a zoom step is refused: the level stays 0
    // and the cut stays active.
    m_canvas->startClip(1, 1);
    m_canvas->scaleLarge();
    QCOMPARE(m_canvas->scaleLevel(), 0);
    QCOMPARE(m_canvas->mode(), 1);
}

void tst_ImageEditer::dragStopsAtTheEdges()
{
    // A square photo fits 300 x 300: it cannot move sideways or up and down.
    m_canvas->showImage(photo(600, 600), QStringLiteral("a.jpg"), QRect(), PHOTO_RAW, false, 0);
    // The drag moves the pointer 60 by 40, yet the pan must stay at zero on both axes.
    press(m_canvas, QPoint(200, 150));
    move(m_canvas, QPoint(260, 190));
    // The canvas is rendered before pan() is read. The same order is used after every move below.
    m_canvas->grab();
    QCOMPARE(m_canvas->pan(), QPoint(0, 0));
    release(m_canvas, QPoint(260, 190));

    // Two steps up: 468 x 468 on 400 x 300, so at most 34 sideways and 84 up or down.
    m_canvas->scaleLarge();
    m_canvas->scaleLarge();
    // 300 x 1.25 x 1.25 = 468.75, truncated to 468.
    QCOMPARE(m_canvas->shownSize(), QSize(468, 468));
    press(m_canvas, QPoint(200, 150));
    move(m_canvas, QPoint(210, 160));
    m_canvas->grab();
    // Inside the limits the pan follows the pointer one to one: a move of 10, 10 pans 10, 10.
    QCOMPARE(m_canvas->pan(), QPoint(10, 10));
    move(m_canvas, QPoint(390, 290));
    m_canvas->grab();
    // The limits are half the overhang: (468 - 400) / 2 = 34 and (468 - 300) / 2 = 84. The
    // requested 190, 140 is clamped to them.
    QCOMPARE(m_canvas->pan(), QPoint(34, 84));
    move(m_canvas, QPoint(0, 0));
    m_canvas->grab();
    // A move of -200, -150 clamps to the negative limits in the same way.
    QCOMPARE(m_canvas->pan(), QPoint(-34, -84));
    release(m_canvas, QPoint(0, 0));
}

void tst_ImageEditer::turnsAddUpAndResetOnShow()
{
    // An 800 x 400 photo fits 400 x 200 on this canvas.
    m_canvas->showImage(photo(800, 400), QStringLiteral("a.jpg"), QRect(), PHOTO_RAW, false, 0);
    m_canvas->rotateClockWise();
    // A quarter turn swaps the reported width and height.
    QCOMPARE(m_canvas->shownSize(), QSize(200, 400));
    for (int i = 0; i < 3; ++i)
        m_canvas->rotateClockWise();
    // Turns add up past a full circle, to 360 rather than back to 0.
    QCOMPARE(m_canvas->roll_angle(), 360);
    // A turn the other way subtracts 90.
    m_canvas->rotateAntiClockWise();
    QCOMPARE(m_canvas->roll_angle(), 270);
    // Showing a photo, even one of the same size, resets the accumulated angle.
    m_canvas->showImage(photo(800, 400), QStringLiteral("b.jpg"), QRect(), PHOTO_RAW, false, 0);
    QCOMPARE(m_canvas->roll_angle(), 0);
}

void tst_ImageEditer::cropFrame_data()
{
    // Each row gives the photo size, the cut's width-to-height ratio, whether the cut is an
    // ellipse, and the expected frame in canvas pixels.
    QTest::addColumn<QSize>("photoSize");
    QTest::addColumn<int>("cutWidth");
    QTest::addColumn<int>("cutHeight");
    QTest::addColumn<bool>("ellipse");
    QTest::addColumn<QRect>("frame");
    // The 900 square fits 300 x 300 at x 50. A 6:4 frame across its full width is 300 x 200,
    // centred at y (300 - 200) / 2 = 50.
    QTest::newRow("square 6x4") << QSize(900, 900) << 6 << 4 << false << QRect(50, 50, 300, 200);
    QTest::newRow("square 4x6") << QSize(900, 900) << 4 << 6 << false << QRect(100, 0, 200, 300);
    // 4000 x 3000 fits 400 x 300. A 5:7 frame of full height is 300 * 5 / 7 = 214.3, truncated to
    // 214 wide, at x (400 - 214) / 2 = 93.
    QTest::newRow("landscape 5x7 ellipse") << QSize(4000, 3000) << 5 << 7 << true << QRect(93, 0, 214, 300);
    // 2000 x 3000 fits 200 x 300 at x 100. A 10:8 frame of full width is 160 high, at y (300 -
    // 160) / 2 = 70.
    QTest::newRow("portrait 10x8") << QSize(2000, 3000) << 10 << 8 << false << QRect(100, 70, 200, 160);
}

void tst_ImageEditer::cropFrame()
{
    QFETCH(QSize, photoSize);
    QFETCH(int, cutWidth);
    QFETCH(int, cutHeight);
    QFETCH(bool, ellipse);
    QFETCH(QRect, frame);
    m_canvas->showImage(
        photo(photoSize.width(), photoSize.height()), QStringLiteral("a.jpg"), QRect(), PHOTO_FINE, false, 0);
    // A zoom step and a turn come before the cut. The expected frames are all worked from the
    // level-0 fit without the turn, so starting a cut has to set both aside.
    m_canvas->scaleLarge();
    m_canvas->rotateClockWise();
    if (ellipse)
        m_canvas->startCircleClip(cutWidth, cutHeight);
    else
        m_canvas->startClip(cutWidth, cutHeight);
    // Mode 4 is the elliptical cut and mode 1 the rectangular one.
    QCOMPARE(m_canvas->mode(), ellipse ? 4 : 1);
    QCOMPARE(m_canvas->isEllipse(), ellipse);
    QCOMPARE(m_canvas->clipRect(), frame);
    // The frame sits centred on the canvas and inside the untouched, fitted picture.
    QVERIFY(m_canvas->getImageRect().adjusted(-1, -1, 1, 1).contains(frame));
    // The frame centre must be within a pixel of 200, which is half the canvas width.
    QVERIFY(std::abs(frame.center().x() - 200) <= 1);
    // Outside the frame the picture is darkened, inside it is not.
    const QImage shot = m_canvas->grab().toImage();
    // (Clear of the red centre mark.)
    QCOMPARE(qGreen(shot.pixel(frame.center() + QPoint(30, 30))), 255);
    const QRect picture = m_canvas->getImageRect();
    // The darkening is checked only where the band between picture and frame is at least 5 pixels
    // wide. Square 4x6 has a 50-pixel band, but portrait 10x8 has none and skips the check.
    if (frame.left() - picture.left() > 4)
        QVERIFY(qRed(shot.pixel(picture.left() + 2, frame.center().y())) < 100);
}

void tst_ImageEditer::cornerBeforeInsideAndClampedMove()
{
    m_canvas->showImage(photo(900, 900), QStringLiteral("a.jpg"), QRect(), PHOTO_RAW, false, 0);
    // The 900 square fits 300 x 300 at x 50, and a 1:1 frame fills that whole area.
    m_canvas->startClip(1, 1); // frame (50, 0) 300 x 300
    const QRect start = m_canvas->clipRect();
    QCOMPARE(start, QRect(50, 0, 300, 300));
    // 5 pixels inside the bottom-right corner: the drag resizes around the top-left.
    press(m_canvas, start.bottomRight() - QPoint(5, 5));
    // The pointer asks for a frame 200 wide and 280 tall. The 1:1 ratio holds, and the smaller
    // side wins, giving 200 x 200.
    move(m_canvas, QPoint(250, 280));
    release(m_canvas, QPoint(250, 280));
    QCOMPARE(m_canvas->clipRect(), QRect(50, 0, 200, 200));
    // A move from inside stops at the right and bottom edge of the picture.
    press(m_canvas, QPoint(150, 100));
    move(m_canvas, QPoint(600, 600));
    release(m_canvas, QPoint(600, 600));
    QCOMPARE(m_canvas->clipRect(), QRect(149, 99, 200, 200));
}

void tst_ImageEditer::zeroCutSizeIsIgnored()
{
    m_canvas->showImage(photo(900, 900), QStringLiteral("a.jpg"), QRect(), PHOTO_RAW, false, 0);
    // A zero on either side of the ratio leaves the canvas in normal mode 0, for both kinds of
    // cut.
    m_canvas->startCircleClip(0, 0);
    QCOMPARE(m_canvas->mode(), 0);
    m_canvas->startClip(6, 0);
    QCOMPARE(m_canvas->mode(), 0);
}

void tst_ImageEditer::confirmedCropLiesInTheThousandFrame()
{
    // The 4:3 photo fills the 4:3 canvas, so each canvas pixel stands for 4000 / 1200 = 3.33 photo
    // pixels.
    m_canvas->resize(1200, 900);
    m_canvas->showImage(photo(4000, 3000), QStringLiteral("a.jpg"), QRect(), PHOTO_FINE, false, 0);
    m_canvas->startClip(6, 4);
    QCOMPARE(m_canvas->clipRect(), QRect(0, 50, 1200, 800));
    // Photo coordinates are truncated: 50 * 3.33 = 166.7 becomes 166, and 800 * 3.33 = 2666.7
    // becomes 2666.
    QCOMPARE(m_canvas->getClipRectToOriginalImage(), QRect(0, 166, 4000, 2666));
    // The long side is scaled to 1000, a factor of 0.25: 166 gives 41.5, truncated to 41, and 2666
    // gives 666.5, truncated to 666.
    QCOMPARE(m_canvas->getClipRectToThousand(), QRect(0, 41, 1000, 666));
    // With the same 0.25 factor, the 3000-pixel short side maps to 750, so the cut stays inside
    // 1000 x 750.
    QVERIFY(QRect(0, 0, 1000, 750).contains(m_canvas->getClipRectToThousand()));
}

void tst_ImageEditer::rotationSaveTurnsThePhotoShownAtPress()
{
    // ViewOrder builds an order inside the sandbox. Opening it as the finished album loads both
    // photos into ImageData, with a.jpg current.
    ViewOrder order(m_sandbox->path());
    order.addFinished(QStringLiteral("a.jpg"), QSize(60, 40));
    order.addFinished(QStringLiteral("b.jpg"), QSize(60, 40));
    order.open(PHOTO_FINE);
    const Image a = ImageData::getInstance()->getCurrentImage();
    QCOMPARE(a.GetImageName(), QStringLiteral("a.jpg"));

    m_canvas->showImage(
        QImage(a.GetBigImagePath()), a.GetImageName(), a.GetTrimrc(), a.GetPicType(), false, 0);
    m_canvas->rotateClockWise();
    QSignalSpy finished(m_canvas, &ImageEditer::rotateFinished);
    // saveRotation returns before the files are written. Stepping on before waiting shows that the
    // save keeps the photo it started with, not whichever photo is current later.
    m_canvas->saveRotation(0);
    // The user steps on while the files are written.
    ImageData::getInstance()->iteratorMoveNext();
    QVERIFY(finished.wait(10000));

    // rotationPaths lists every file a turn rewrites for a photo. Each must now be taller than
    // wide, the 60 x 40 having become 40 x 60.
    const QStringList aPaths = ImageEditer::rotationPaths(a);
    for (const QString &path : aPaths) {
        const QImage turned(path);
        QVERIFY2(turned.height() > turned.width(), qPrintable(path));
    }
    const Image b = ImageData::getInstance()->getCurrentImage();
    QCOMPARE(b.GetImageName(), QStringLiteral("b.jpg"));
    QCOMPARE(QImage(b.GetBigImagePath()).size(), QSize(60, 40));
    // No temporary file is left beside the photos.
    QCOMPARE(QDir(QFileInfo(a.GetBigImagePath()).path()).entryList(QDir::Files).size(), 2);
}

void tst_ImageEditer::wholeTurnWritesNothing()
{
    ViewOrder order(m_sandbox->path());
    order.addFinished(QStringLiteral("a.jpg"), QSize(60, 40));
    order.open(PHOTO_FINE);
    const Image a = ImageData::getInstance()->getCurrentImage();
    // Both the modification time and the bytes are kept, so a rewrite is caught even if it
    // produces identical bytes.
    const QDateTime before = QFileInfo(a.GetBigImagePath()).lastModified();
    const QByteArray bytes = ViewOrder::bytes(a.GetBigImagePath());

    m_canvas->showImage(
        QImage(a.GetBigImagePath()), a.GetImageName(), a.GetTrimrc(), a.GetPicType(), false, 0);
    // Four anticlockwise turns make a whole turn. The save must still emit rotateFinished, even
    // though it writes nothing.
    for (int i = 0; i < 4; ++i)
        m_canvas->rotateAntiClockWise();
    QSignalSpy finished(m_canvas, &ImageEditer::rotateFinished);
    m_canvas->saveRotation(1);
    QVERIFY(finished.wait(5000));
    QCOMPARE(ViewOrder::bytes(a.GetBigImagePath()), bytes);
    QCOMPARE(QFileInfo(a.GetBigImagePath()).lastModified(), before);
}

void tst_ImageEditer::turnNeverWritesThroughALinkedThumbnailFolder_data()
{
    QTest::addColumn<QString>("linked");
    QTest::addColumn<bool>("outside");
    // This link points back at the order's own photo folder, so a save that followed it would
    // reach a.jpg twice.
    QTest::newRow("small folder onto the photos") << "成品缩略图" << false;
    // This link points at a folder outside the order that holds a copy of a.jpg, which must stay
    // unchanged.
    QTest::newRow("2250 folder out of the order") << "成品缩略图2250" << true;
}

void tst_ImageEditer::turnNeverWritesThroughALinkedThumbnailFolder()
{
    QFETCH(QString, linked);
    QFETCH(bool, outside);
    ViewOrder order(m_sandbox->path());
    order.addFinished(QStringLiteral("a.jpg"), QSize(60, 40));
    order.open(PHOTO_FINE);
    const Image a = ImageData::getInstance()->getCurrentImage();
    const QString elsewhere = m_sandbox->filePath(QStringLiteral("elsewhere"));
    const QString folder = m_sandbox->filePath(linked);
    // removeRecursively clears whatever ViewOrder put at that name, so a link can take its place.
    // It also returns true when nothing is there.
    QVERIFY(QDir(folder).removeRecursively());
    if (outside) {
        QVERIFY(QDir().mkpath(elsewhere));
        ViewOrder::write(elsewhere + QStringLiteral("/a.jpg"), ViewOrder::bytes(a.GetBigImagePath()));
    }
    // The outside copy's bytes are recorded, so any write through the link shows up below.
    const QByteArray outsideBytes
        = outside ? ViewOrder::bytes(elsewhere + QStringLiteral("/a.jpg")) : QByteArray();
    // QFile::link creates a symbolic link at the folder name, pointing either outside or at the
    // order's own photo folder.
    QVERIFY(QFile::link(outside ? elsewhere : m_sandbox->filePath(QStringLiteral("成品")), folder));

    m_canvas->showImage(
        QImage(a.GetBigImagePath()), a.GetImageName(), a.GetTrimrc(), a.GetPicType(), false, 0);
    m_canvas->rotateClockWise();
    QSignalSpy finished(m_canvas, &ImageEditer::rotateFinished);
    m_canvas->saveRotation(0);
    QVERIFY(finished.wait(10000));

    // Turned once, not once more as its own thumbnail.
    QCOMPARE(QImage(a.GetBigImagePath()).size(), QSize(40, 60));
    // The save must leave the link as a link, and not replace it with a real folder.
    QVERIFY(QFileInfo(folder).isSymLink());
    if (outside) {
        QCOMPARE(ViewOrder::bytes(elsewhere + QStringLiteral("/a.jpg")), outsideBytes);
        // The outside folder must gain no entries, hidden ones included.
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "a.jpg" });
    }
}

void tst_ImageEditer::unreadablePhotoIsReported()
{
    // Records each message box shown while it lives; shown() is read back below.
    ScriptedMessageBoxes boxes;
    ViewOrder order(m_sandbox->path());
    order.addFinished(QStringLiteral("a.jpg"), QSize(60, 40));
    order.open(PHOTO_FINE);
    const Image a = ImageData::getInstance()->getCurrentImage();
    // The small image has its own path, and its bytes are kept to prove it is left alone.
    const QString smallPath = a.GetImagePath();
    const QByteArray smallBytes = ViewOrder::bytes(smallPath);
    m_canvas->showImage(
        QImage(a.GetBigImagePath()), a.GetImageName(), a.GetTrimrc(), a.GetPicType(), false, 0);
    // The canvas already holds a good picture, so only the save finds the file on disk broken.
    ViewOrder::write(a.GetBigImagePath(), "not a picture");

    m_canvas->rotateClockWise();
    QSignalSpy finished(m_canvas, &ImageEditer::rotateFinished);
    m_canvas->saveRotation(0);
    QVERIFY(finished.wait(5000));
    // There must be exactly one warning, and it must name the photo.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QVERIFY(boxes.shown().first().text.contains(QStringLiteral("a.jpg")));
    // The photo could not be turned, so its thumbnails were left as they were.
    QCOMPARE(ViewOrder::bytes(a.GetBigImagePath()), QByteArray("not a picture"));
    QCOMPARE(ViewOrder::bytes(smallPath), smallBytes);
}

void tst_ImageEditer::damagedPhotoIsNotRewritten()
{
    ScriptedMessageBoxes boxes;
    ViewOrder order(m_sandbox->path());
    order.addFinished(QStringLiteral("a.jpg"), QSize(400, 300));
    order.open(PHOTO_FINE);
    const Image a = ImageData::getInstance()->getCurrentImage();
    // Half the photo's bytes: the reader would still hand out a picture, grey below the cut.
    const QByteArray whole = ViewOrder::bytes(a.GetBigImagePath());
    // The file is cut to its first half.
    const QByteArray cut = whole.left(whole.size() / 2);
    ViewOrder::write(a.GetBigImagePath(), cut);
    // The cut file still loads, so the save has to detect the damage by some means other than a
    // null read.
    QVERIFY(!QImage(a.GetBigImagePath()).isNull());
    m_canvas->showImage(photo(400, 300), a.GetImageName(), a.GetTrimrc(), a.GetPicType(), false, 0);

    m_canvas->rotateClockWise();
    QSignalSpy finished(m_canvas, &ImageEditer::rotateFinished);
    m_canvas->saveRotation(0);
    QVERIFY(finished.wait(5000));
    // The damaged file must be left exactly as it was cut.
    QCOMPARE(ViewOrder::bytes(a.GetBigImagePath()), cut);
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.shown().first().text.contains(QStringLiteral("a.jpg")));
}

void tst_ImageEditer::secondSaveWhileOneRunsIsRefused()
{
    ScriptedMessageBoxes boxes;
    ViewOrder order(m_sandbox->path());
    order.addFinished(QStringLiteral("a.jpg"), QSize(60, 40));
    order.open(PHOTO_FINE);
    const Image a = ImageData::getInstance()->getCurrentImage();
    m_canvas->showImage(
        QImage(a.GetBigImagePath()), a.GetImageName(), a.GetTrimrc(), a.GetPicType(), false, 0);
    m_canvas->rotateClockWise();
    QSignalSpy finished(m_canvas, &ImageEditer::rotateFinished);

    m_canvas->saveRotation(0);
    // The second call comes while the first save is still running. It must show a box with exactly
    // this text.
    m_canvas->saveRotation(0);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("上一次旋转正在保存，请稍候再保存"));
    QVERIFY(finished.wait(10000));
    // The extra 200 ms gives a second, wrongly started save time to signal before the count below.
    QTest::qWait(200);
    // One save, one signal, the photo turned once.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(QImage(a.GetBigImagePath()).size(), QSize(40, 60));
}

void tst_ImageEditer::viewerStartedSaveTurnsThePinnedPhoto()
{
    ViewOrder order(m_sandbox->path());
    order.addFinished(QStringLiteral("a.jpg"), QSize(60, 40));
    order.addFinished(QStringLiteral("b.jpg"), QSize(60, 40));
    order.open(PHOTO_FINE);
    const Image a = ImageData::getInstance()->getCurrentImage();
    m_canvas->showImage(
        QImage(a.GetBigImagePath()), a.GetImageName(), a.GetTrimrc(), a.GetPicType(), false, 0);
    m_canvas->rotateAntiClockWise();

    // The pool is busy (a whole album's thumbnails), so the save starts only later.
    QSemaphore release;
    QThreadPool *pool = QThreadPool::globalInstance();
    // Every pool thread gets a task that blocks on the semaphore. QtConcurrent::run then has to
    // queue behind them until release.
    const int busy = pool->maxThreadCount();
    for (int i = 0; i < busy; ++i)
        pool->start([&release] { release.acquire(); });
    QSignalSpy finished(m_canvas, &ImageEditer::rotateFinished);
    // As the viewer writes it: the last turn and the canvas's angle.
    QFuture<void> save = QtConcurrent::run(m_canvas, &ImageEditer::updateImageLib, 1, m_canvas->roll_angle());

    // Meanwhile the user steps on to the next photo.
    ImageData::getInstance()->iteratorMoveNext();
    const Image b = ImageData::getInstance()->getCurrentImage();
    m_canvas->showImage(
        QImage(b.GetBigImagePath()), b.GetImageName(), b.GetTrimrc(), b.GetPicType(), false, 0);
    // One permit per blocker lets each of them finish, and frees the pool for the queued save.
    release.release(busy);
    // The save signals on its pool thread, perhaps before a wait here would begin: the test waits
    // for the save to end, then counts what it sent.
    const bool saved = QTest::qWaitFor([&save] { return save.isFinished(); }, 10000);
    // Every blocker has its permit; they must all be done before the semaphore goes.
    pool->waitForDone();
    QVERIFY(saved);
    QCOMPARE(finished.size(), 1);

    for (const QString &path : ImageEditer::rotationPaths(a))
        QVERIFY2(QImage(path).height() > QImage(path).width(), qPrintable(path));
    for (const QString &path : ImageEditer::rotationPaths(b))
        QVERIFY2(QImage(path).height() < QImage(path).width(), qPrintable(path));
}

void tst_ImageEditer::twoPhotoComparison()
{
    ViewOrder order(m_sandbox->path());
    order.addFinished(QStringLiteral("a.jpg"), QSize(400, 300), Qt::green);
    order.open(PHOTO_FINE);
    const Image a = ImageData::getInstance()->getCurrentImage();
    m_canvas->resize(800, 300);
    // The canvas shows a blue picture, not the green file, so blue pixels prove that the right
    // half comes from the shown picture.
    m_canvas->showImage(photo(400, 300, Qt::blue), a.GetImageName(), QRect(), PHOTO_FINE, false, 0);

    // The raw counterpart is missing: the left half says so, the right half shows the photo.
    m_canvas->showCompare(a.GetCompareImagePath());
    // The comparison loads asynchronously, so QTRY keeps processing events until mode 2 is reached
    // or the test times out.
    QTRY_COMPARE(m_canvas->mode(), 2);
    QCOMPARE(m_canvas->compareImages().size(), 2);
    // The missing raw file leaves the first slot as a null image.
    QVERIFY(m_canvas->compareImages().at(0).isNull());
    const QImage shot = m_canvas->grab().toImage();
    // On the 800-wide canvas the halves meet at 400: x 401 is the blue picture, and x 399 is the
    // black background.
    QCOMPARE(shot.pixel(401, 150), QColor(Qt::blue).rgb());
    QCOMPARE(shot.pixel(399, 150), QColor(Qt::black).rgb());
    bool redText = false;
    // A strongly red pixel anywhere in the left half's middle band stands for the notice text. Row
    // 150 is searched first, then rows 140 to 159.
    for (int x = 100; x < 300 && !redText; ++x)
        redText = qRed(shot.pixel(x, 150)) > 200 && qGreen(shot.pixel(x, 150)) < 80;
    for (int y = 140; y < 160 && !redText; ++y) {
        for (int x = 100; x < 300 && !redText; ++x)
            redText = qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) < 80;
    }
    QVERIFY(redText);

    // From the raw album the raw photo goes left.
    order.addRaw(QStringLiteral("a.jpg"), QSize(400, 300), Qt::red);
    // A red raw counterpart is added and the order is reopened as the raw album.
    order.open(PHOTO_RAW);
    m_canvas->showImage(photo(400, 300, Qt::red), a.GetImageName(), QRect(), PHOTO_RAW, false, 0);
    // Showing a new photo ends comparison mode.
    QCOMPARE(m_canvas->mode(), 0);
    m_canvas->showCompare(ImageData::getInstance()->getCurrentImage().GetCompareImagePath());
    QTRY_COMPARE(m_canvas->mode(), 2);
    const QImage both = m_canvas->grab().toImage();
    // From the raw album the red raw photo fills the left half, and the green finished photo fills
    // the right half.
    QCOMPARE(qRed(both.pixel(200, 150)), 255);
    QCOMPARE(qGreen(both.pixel(600, 150)), QColor(Qt::green).green());
}

void tst_ImageEditer::gridComparison()
{
    ViewOrder order(m_sandbox->path());
    QList<QString> paths;
    for (int i = 0; i < 5; ++i)
        paths.append(order.addFinished(QStringLiteral("p%1.jpg").arg(i), QSize(300, 300), Qt::yellow));
    // With five photos on 900 x 900 the grid is 3 x 3, with cells of 300.
    m_canvas->resize(900, 900);
    m_canvas->showImage(photo(100, 100), QStringLiteral("p0.jpg"), QRect(), PHOTO_FINE, false, 0);
    m_canvas->showCompare(paths);
    // The list is sized to the request before any picture has arrived.
    QCOMPARE(m_canvas->compareImages().size(), 5);
    // The loads finish in any order; every cell is checked below.
    for (int i = 0; i < 5; ++i)
        QTRY_VERIFY(!m_canvas->compareImages().at(i).isNull());
    QCOMPARE(m_canvas->mode(), 2);
    const QImage shot = m_canvas->grab().toImage();
    // 3 x 3 cells of 300: photos in the first five, the rest black, grid lines between.
    QCOMPARE(shot.pixel(150 + 600, 150), QColor(Qt::yellow).rgb());
    QCOMPARE(shot.pixel(150 + 300, 150 + 300), QColor(Qt::yellow).rgb());
    QCOMPARE(shot.pixel(150 + 600, 150 + 300), QColor(Qt::black).rgb());
    QCOMPARE(shot.pixel(150, 150 + 600), QColor(Qt::black).rgb());
    // These points lie on the cell borders at x 600 and at y 300, which are drawn dark grey.
    QCOMPARE(shot.pixel(600, 750), QColor(Qt::darkGray).rgb());
    QCOMPARE(shot.pixel(750, 300), QColor(Qt::darkGray).rgb());
}

void tst_ImageEditer::lateCompareResultsAreIgnored()
{
    m_canvas->showImage(photo(100, 100), QStringLiteral("a.jpg"), QRect(), PHOTO_FINE, false, 0);
    const QString missing = m_sandbox->filePath(QStringLiteral("none.jpg"));
    // Three missing files give a list of three entries that never load.
    m_canvas->showCompare(QList<QString> { missing, missing, missing });
    // Index 4 is out of range for three entries, so this result is ignored and the list keeps its
    // size.
    m_canvas->onFinishLoadCmpImage(photo(10, 10), 4);
    QCOMPARE(m_canvas->compareImages().size(), 3);
    // Index 1 is in range, so its picture is stored and the canvas is in comparison mode.
    m_canvas->onFinishLoadCmpImage(photo(10, 10), 1);
    QCOMPARE(m_canvas->mode(), 2);
    QVERIFY(!m_canvas->compareImages().at(1).isNull());
}

void tst_ImageEditer::comparisonOfAPhotoNoLongerShownIsDropped_data()
{
    QTest::addColumn<bool>("grid");
    QTest::newRow("counterpart") << false;
    QTest::newRow("grid of selected photos") << true;
}

void tst_ImageEditer::comparisonOfAPhotoNoLongerShownIsDropped()
{
    QFETCH(bool, grid);
    ViewOrder order(m_sandbox->path());
    const QString raw = order.addRaw(QStringLiteral("a.jpg"), QSize(400, 300), Qt::red);
    order.addFinished(QStringLiteral("a.jpg"), QSize(400, 300), Qt::green);
    order.open(PHOTO_FINE);
    m_canvas->resize(800, 300);
    m_canvas->showImage(photo(400, 300, Qt::green), QStringLiteral("a.jpg"), QRect(), PHOTO_FINE, false, 0);
    if (grid)
        m_canvas->showCompare(QList<QString> { raw, raw });
    else
        m_canvas->showCompare(raw);
    // The next photo is shown before the compare pictures arrive; they belong to the photo left.
    m_canvas->showImage(photo(400, 300, Qt::blue), QStringLiteral("b.jpg"), QRect(), PHOTO_FINE, false, 0);
    if (grid)
        m_canvas->onFinishLoadCmpImage(photo(400, 300, Qt::red), 0);
    else
        m_canvas->onFinishLoad(photo(400, 300, Qt::red));
    // The late result must not start comparison mode, and the canvas must keep showing the blue
    // b.jpg.
    QCOMPARE(m_canvas->mode(), 0);
    QCOMPARE(m_canvas->shownPath(), QStringLiteral("b.jpg"));
    QCOMPARE(m_canvas->grab().toImage().pixel(400, 150), QColor(Qt::blue).rgb());
    // The loads still running end without a trace either.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);
    QCOMPARE(m_canvas->mode(), 0);

    // A comparison asked for the photo on screen still arrives.
    if (grid)
        m_canvas->showCompare(QList<QString> { raw, raw });
    else
        m_canvas->showCompare(raw);
    QTRY_COMPARE(m_canvas->mode(), 2);
}

void tst_ImageEditer::loaderNeverOutlivesTheCanvas()
{
    ViewOrder order(m_sandbox->path());
    // A 3000 x 2000 file gives a load long enough to still be running when the next request comes.
    const QString big = order.addFinished(QStringLiteral("big.jpg"), QSize(3000, 2000));
    order.open(PHOTO_FINE);
    m_canvas->showImage(photo(100, 100), QStringLiteral("big.jpg"), QRect(), PHOTO_FINE, false, 0);
    // An earlier loader's late picture never replaces a later comparison.
    m_canvas->showCompare(big);
    // The second request replaces the first, and its missing file gives a null slot.
    m_canvas->showCompare(m_sandbox->filePath(QStringLiteral("none.jpg")));
    QTRY_COMPARE(m_canvas->mode(), 2);
    // After 300 ms the big file's result has had time to arrive, and it must not fill the newer
    // comparison's slot.
    QTest::qWait(300);
    QVERIFY(m_canvas->compareImages().at(0).isNull());
    // The canvas goes while its loader still reads: it waits, nothing arrives afterwards.
    m_canvas->showCompare(big);
    // The second request for the same file comes while the first load is still reading.
    m_canvas->showCompare(big);
    delete m_canvas;
    // Set to null so cleanup's delete does nothing.
    m_canvas = nullptr;
    // The event loop runs briefly, so anything still queued for the deleted canvas would be
    // processed inside this test.
    QTest::qWait(50);
}

QTEST_MAIN(tst_ImageEditer)
#include "tst_imageediter.moc"
