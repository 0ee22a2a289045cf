/*
 * Drives a full-screen photo viewer over a sandbox of five finished photos, a.jpg to e.jpg. It
 * sends the viewer key releases, wheel notches and mouse moves, then checks the shared ImageData
 * position, the canvas, the labels and the files in 成品, 汰片 and 设计汰片. init builds a fresh sandbox
 * and album for every test and resets the display, repeat, lock, delete-style, speed and shortcut
 * settings; cleanup tears them down again. Notice lifetimes are set short so the QTRY waits end
 * soon. updateView is spied on to see which names the viewer reports as removed.
 */
#include "photos/fullscreenview.h"

#include "core/config.h"
#include "core/movicedialog.h"
#include "core/tipdialog.h"
#include "photos/animimageview.h"
#include "photos/imagedata.h"
#include "testutils.h"
#include "vieworder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace
{
// The one ImageData instance the viewer reads its photo lists and position from; tests set its
// position before opening the viewer.
ImageData *library()
{
    return ImageData::getInstance();
}

QString currentName()
{
    return library()->getCurrentImage().GetImageName();
}

// Shortcuts are sent as key releases only, so every step here relies on the viewer acting on the
// release.
void release(QWidget *viewer, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(viewer, &event);
}

// A delta of 120 is one wheel notch; positive values zoom in and negative ones zoom out.
void wheel(QWidget *canvas, int delta)
{
    QWheelEvent event(QPointF(10, 10), QPointF(canvas->mapToGlobal(QPoint(10, 10))), QPoint(),
        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &event);
}
} // namespace

class tst_FullScreenView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stepsThroughTheShortcutTable();
    void keyOfTwoEntriesRunsBoth();
    void latePicturesAreDropped();
    void originalArrivesInTheBackground();
    void wheelFetchesTheOriginalThenZooms();
    void slideshowStopsAtTheEnd();
    void slideshowWithRepeatWrapsOnce();
    void countsFollowThePosition();
    void rejectMovesBeforeTheNotice();
    void slideshowTickUnderTheNoticeLeavesThePressedPhotoMoved_data();
    void slideshowTickUnderTheNoticeLeavesThePressedPhotoMoved();
    void nameTakenInRejectedAnnouncesNoSuccess();
    void rejectingTheLastOfAFilteredListCloses();
    void designDeletionPausesTheSlideshow();
    void usedPhotoStays_data();
    void usedPhotoStays();
    void failedMoveIsNotReported();
    void rejectingTheLastShowsTheNewLast();
    void rejectingTheFirstShowsTheNext();
    void rejectingTheOnlyPhotoCloses();
    void deletingTheLastDesignPhotoShowsTheFirst();
    void lockedOrderIgnoresDelete();
    void escapeReportsOnce();

private:
    // Shows the viewer at 800 x 600; the notice position checked in
    // deletingTheLastDesignPhotoShowsTheFirst is worked out from this size.
    FullScreenView *openViewer();

    TestSandbox *m_sandbox = nullptr;
    ViewOrder *m_order = nullptr;
    FullScreenView *m_viewer = nullptr;
    // The shortcut table as it was before any test, written back by init so that changes such as
    // keyOfTwoEntriesRunsBoth's do not carry over.
    ShortcutKey m_keys[16];
};

void tst_FullScreenView::initTestCase()
{
    for (int i = 0; i < 16; ++i)
        m_keys[i] = Config::shotCutKey[i];
}

void tst_FullScreenView::init()
{
    m_sandbox = new TestSandbox;
    m_order = new ViewOrder(m_sandbox->path());
    // Each photo gets a different colour so that pictures on the canvas can be told apart.
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan };
    for (int i = 0; i < 5; ++i)
        m_order->addFinished(QStringLiteral("%1.jpg").arg(QChar('a' + i)), QSize(120, 80), colours[i]);
    // Opening the finished album puts the position on a.jpg, where the viewer starts.
    m_order->open(PHOTO_FINE);
    Config::show_mode = 0;
    Config::fullscreenshow_repeat = false;
    Config::isLocked = false;
    Config::delete_style = QStringLiteral("0");
    Config::play_speed = 20;
    FullScreenView::lastOneNoticeMs = 100;
    MoviceDialog::last = 20;
    TipDialog::last = 20;
    for (int i = 0; i < 16; ++i)
        Config::shotCutKey[i] = m_keys[i];
}

void tst_FullScreenView::cleanup()
{
    delete m_viewer;
    m_viewer = nullptr;
    // Background loads are waited for after the viewer is gone and before the album and sandbox
    // are deleted, so that none is left running against removed files.
    QThreadPool::globalInstance()->waitForDone();
    delete m_order;
    m_order = nullptr;
    delete m_sandbox;
    m_sandbox = nullptr;
}

FullScreenView *tst_FullScreenView::openViewer()
{
    m_viewer = new FullScreenView();
    m_viewer->resize(800, 600);
    m_viewer->show();
    return m_viewer;
}

void tst_FullScreenView::stepsThroughTheShortcutTable()
{
    openViewer();
    // isValid is a class-wide flag: it is set once the viewer opens, and Escape or closing on an
    // empty list clears it.
    QVERIFY(FullScreenView::isValid);
    QCOMPARE(m_viewer->canvas()->imageName(), QStringLiteral("a.jpg"));
    release(m_viewer, Qt::Key_Right);
    QCOMPARE(currentName(), QStringLiteral("b.jpg"));
    QCOMPARE(m_viewer->canvas()->imageName(), QStringLiteral("b.jpg"));
    // From b.jpg, Left goes to a.jpg and then back round to e.jpg.
    release(m_viewer, Qt::Key_Left);
    release(m_viewer, Qt::Key_Left);
    QCOMPARE(currentName(), QStringLiteral("e.jpg"));
    // Up jumps to the first photo and Down jumps to the last.
    release(m_viewer, Qt::Key_Up);
    QCOMPARE(currentName(), QStringLiteral("a.jpg"));
    release(m_viewer, Qt::Key_Down);
    QCOMPARE(currentName(), QStringLiteral("e.jpg"));
    // At the end: the notice, and no wrap without the repeat setting.
    release(m_viewer, Qt::Key_Right);
    QCOMPARE(currentName(), QStringLiteral("e.jpg"));
    QVERIFY(!m_viewer->endNoticeLabel()->isVisible());
    // A key the table does not hold does nothing; modifiers held with a plain entry still match.
    release(m_viewer, Qt::Key_A);
    QCOMPARE(currentName(), QStringLiteral("e.jpg"));
    release(m_viewer, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(currentName(), QStringLiteral("a.jpg"));
}

void tst_FullScreenView::keyOfTwoEntriesRunsBoth()
{
    // Entry 13 is given the Right key too, so Right matches two entries; both run, and from a.jpg
    // the viewer ends on e.jpg.
    Config::shotCutKey[13] = { 0, Qt::Key_Right };
    openViewer();
    release(m_viewer, Qt::Key_Right);
    QCOMPARE(currentName(), QStringLiteral("e.jpg"));
}

void tst_FullScreenView::latePicturesAreDropped()
{
    openViewer();
    // A result is taken only with the current token, the current photo's path and a non-null
    // picture; each of the first three calls fails one of these.
    const int token = m_viewer->currentLoadToken();
    const QString bPath = m_sandbox->filePath(QStringLiteral("成品/b.jpg"));
    QImage big(640, 480, QImage::Format_RGB32);
    big.fill(Qt::magenta);
    m_viewer->loadFinished(big, m_sandbox->filePath(QStringLiteral("成品/a.jpg")), true, token - 1);
    m_viewer->loadFinished(big, bPath, true, token);
    m_viewer->loadFinished(QImage(), m_sandbox->filePath(QStringLiteral("成品/a.jpg")), true, token);
    QVERIFY(m_viewer->canvas()->sourceImage().size() != big.size());
    m_viewer->loadFinished(big, m_sandbox->filePath(QStringLiteral("成品/a.jpg")), true, token);
    // The call that passes all three puts the 640 x 480 picture on the canvas, flagged as the
    // original.
    QCOMPARE(m_viewer->canvas()->sourceImage().size(), big.size());
    QVERIFY(m_viewer->showsOriginal());
}

void tst_FullScreenView::originalArrivesInTheBackground()
{
    // a.jpg is written again at 1200 x 800, so its full-size picture can be recognised by its
    // size.
    m_order->addFinished(QStringLiteral("a.jpg"), QSize(1200, 800), Qt::red);
    openViewer();
    // Right after opening, the original is not shown yet; it arrives from a background load.
    QVERIFY(!m_viewer->showsOriginal());
    QTRY_VERIFY(m_viewer->showsOriginal());
    QCOMPARE(m_viewer->canvas()->sourceImage().size(), QSize(1200, 800));

    Config::show_mode = 1;
    release(m_viewer, Qt::Key_Right);
    // In show mode 1 the original flag drops as soon as the viewer steps on, and b.jpg's picture
    // shows once its load arrives.
    QVERIFY(!m_viewer->showsOriginal());
    QTRY_COMPARE(m_viewer->canvas()->imageName(), QStringLiteral("b.jpg"));
    QVERIFY(m_viewer->showsOriginal());
}

void tst_FullScreenView::wheelFetchesTheOriginalThenZooms()
{
    Config::show_mode = 4;
    openViewer();
    // In show mode 4 no original is fetched by itself, even after waiting.
    QTest::qWait(100);
    QVERIFY(!m_viewer->showsOriginal());
    // The first notch only fetches the original and leaves the zoom at level 0.
    wheel(m_viewer->canvas(), 120);
    QTRY_VERIFY(m_viewer->showsOriginal());
    QCOMPARE(m_viewer->zoomLevel(), 0);
    wheel(m_viewer->canvas(), 120);
    // A second notch gives 125%, one step of 1.25.
    QCOMPARE(m_viewer->scaleNumberLabel()->text(), QStringLiteral("125%"));
    QCOMPARE(m_viewer->canvas()->scaleLevel(), 1);
    for (int i = 0; i < 9; ++i)
        wheel(m_viewer->canvas(), 120);
    // Nine more notches would reach level 10, but the level stops at 7: 1.25^7 ≈ 4.768 is shown as
    // 476%.
    QCOMPARE(m_viewer->scaleNumberLabel()->text(), QStringLiteral("476%"));
    QCOMPARE(m_viewer->canvas()->scaleLevel(), 7);
    for (int i = 0; i < 9; ++i)
        wheel(m_viewer->canvas(), -120);
    // Zooming out also stops, at level 0 and 100%, although nine notches would pass below it.
    QCOMPARE(m_viewer->scaleNumberLabel()->text(), QStringLiteral("100%"));
    QCOMPARE(m_viewer->zoomLevel(), 0);
}

void tst_FullScreenView::slideshowStopsAtTheEnd()
{
    // Starting on c.jpg with play_speed 20, the show reaches e.jpg and stops there without
    // wrapping.
    library()->setIterator(2, SELE_ALL);
    openViewer();
    release(m_viewer, Qt::Key_Space);
    QVERIFY(m_viewer->slideshowRunning());
    QTRY_VERIFY(!m_viewer->slideshowRunning());
    QCOMPARE(currentName(), QStringLiteral("e.jpg"));
    QTRY_VERIFY(!m_viewer->endNoticeLabel()->isVisible());
    // Waiting longer confirms that no further step happens once the show has stopped.
    QTest::qWait(100);
    QCOMPARE(currentName(), QStringLiteral("e.jpg"));
}

void tst_FullScreenView::slideshowWithRepeatWrapsOnce()
{
    Config::fullscreenshow_repeat = true;
    // Starting on e.jpg with repeat on, the show wraps to a.jpg and then stops rather than going
    // round again.
    library()->setIterator(4, SELE_ALL);
    openViewer();
    release(m_viewer, Qt::Key_Space);
    QTRY_VERIFY(!m_viewer->slideshowRunning());
    QTRY_COMPARE(currentName(), QStringLiteral("a.jpg"));
    QTest::qWait(100);
    QVERIFY(!m_viewer->slideshowRunning());
    QCOMPARE(currentName(), QStringLiteral("a.jpg"));
}

void tst_FullScreenView::countsFollowThePosition()
{
    // One file in 汰片 makes the third count 1: position 2 of 5 finished photos, 1 rejected.
    m_order->write(m_sandbox->filePath(QStringLiteral("汰片/x.jpg")), "x");
    library()->setIterator(1, SELE_ALL);
    openViewer();
    QCOMPARE(m_viewer->countsText(), QStringLiteral("2/5/1"));
    // A mouse move 10 pixels from the bottom of the 600-high viewer shows the position label; a
    // move at y 500 hides it.
    m_viewer->receiveMouseMove(100, 590);
    QVERIFY(m_viewer->positionLabel()->isVisible());
    QCOMPARE(m_viewer->positionLabel()->text(), QStringLiteral("2/5/1"));
    m_viewer->receiveMouseMove(100, 500);
    QVERIFY(!m_viewer->positionLabel()->isVisible());
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(m_viewer, &shift);
    QVERIFY(m_viewer->shiftCountLabel()->isVisible());
    release(m_viewer, Qt::Key_Shift);
    QVERIFY(!m_viewer->shiftCountLabel()->isVisible());
}

void tst_FullScreenView::rejectMovesBeforeTheNotice()
{
    library()->setIterator(1, SELE_ALL);
    openViewer();
    // By the time the viewer is closed, updateView has fired once, listing b.jpg alone.
    QSignalSpy reported(m_viewer, &FullScreenView::updateView);
    release(m_viewer, Qt::Key_Delete);
    // "删除成功" tells of a move that has happened; the photo stays on screen under the notice.
    QCOMPARE(MoviceDialog::tip, QStringLiteral("删除成功"));
    QCOMPARE(topLevels<MoviceDialog>().size(), 1);
    QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("汰片/b.jpg"))));
    QVERIFY(!QFileInfo::exists(m_sandbox->filePath(QStringLiteral("成品/b.jpg"))));
    QCOMPARE(m_viewer->canvas()->imageName(), QStringLiteral("b.jpg"));
    // Only after the notice has gone do the position and the canvas move on to c.jpg.
    QTRY_VERIFY(topLevels<MoviceDialog>().isEmpty());
    QCOMPARE(currentName(), QStringLiteral("c.jpg"));
    QCOMPARE(m_viewer->canvas()->imageName(), QStringLiteral("c.jpg"));
    m_viewer->close();
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.first().first().toStringList(), QStringList { QStringLiteral("b.jpg") });
}

void tst_FullScreenView::slideshowTickUnderTheNoticeLeavesThePressedPhotoMoved_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("strip notice") << QStringLiteral("0");
    QTest::newRow("dialog notice") << QStringLiteral("1");
}

// The slideshow's next step falls due while the notice is up: the photo on screen at the press is
// the one that goes to 汰片, and the show goes on from the photo that followed it.
void tst_FullScreenView::slideshowTickUnderTheNoticeLeavesThePressedPhotoMoved()
{
    QFETCH(QString, style);
    Config::delete_style = style;
    // The ticks are given by hand; the interval is long enough never to fire by itself.
    Config::play_speed = 600000;
    openViewer();
    release(m_viewer, Qt::Key_Space);
    QVERIFY(m_viewer->slideshowRunning());
    release(m_viewer, Qt::Key_Delete);
    // Whether Delete paused the show is read before any tick; if it did not, one tick is sent by
    // hand under the notice, and the checks below show which photo was moved.
    const bool pausedUnderTheNotice = !m_viewer->slideshowRunning();
    if (m_viewer->slideshowRunning())
        m_viewer->onTimer();
    QTRY_VERIFY(topLevels<TimedNotice>().isEmpty());
    QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("汰片/a.jpg"))));
    QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("成品/b.jpg"))));
    QVERIFY(pausedUnderTheNotice);
    // removedNames holds a.jpg alone, and after the notice the show runs again from b.jpg.
    QCOMPARE(m_viewer->removedNames(), QStringList { QStringLiteral("a.jpg") });
    QCOMPARE(currentName(), QStringLiteral("b.jpg"));
    QCOMPARE(m_viewer->canvas()->imageName(), QStringLiteral("b.jpg"));
    QVERIFY(m_viewer->slideshowRunning());
}

void tst_FullScreenView::nameTakenInRejectedAnnouncesNoSuccess()
{
    ScriptedMessageBoxes boxes;
    // A different b.jpg already in 汰片 blocks the move.
    m_order->write(m_sandbox->filePath(QStringLiteral("汰片/b.jpg")), "the rejected b");
    library()->setIterator(1, SELE_ALL);
    openViewer();
    const QByteArray finished = ViewOrder::bytes(m_sandbox->filePath(QStringLiteral("成品/b.jpg")));
    release(m_viewer, Qt::Key_Delete);
    // No timed notice appears; instead a single message box names the clash, and both files keep
    // their bytes.
    QVERIFY(topLevels<TimedNotice>().isEmpty());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().text, QStringLiteral("成品b.jpg移至汰片失败，汰片中已有同名照片"));
    QCOMPARE(ViewOrder::bytes(m_sandbox->filePath(QStringLiteral("成品/b.jpg"))), finished);
    QCOMPARE(
        ViewOrder::bytes(m_sandbox->filePath(QStringLiteral("汰片/b.jpg"))), QByteArray("the rejected b"));
    QVERIFY(m_viewer->removedNames().isEmpty());
}

// The viewer opened on a filtered list (未选) closes when that list is empty, whatever the whole
// finished album still holds.
void tst_FullScreenView::rejectingTheLastOfAFilteredListCloses()
{
    // The unused list holds e.jpg only and the viewer opens on it, while the finished album keeps
    // all five photos.
    library()->setMyUnUsedimages({ library()->getImagelist(SELE_ALL).at(4) });
    library()->setType(PHOTO_FINE, SELE_UNUSED);
    openViewer();
    QCOMPARE(currentName(), QStringLiteral("e.jpg"));
    QSignalSpy reported(m_viewer, &FullScreenView::updateView);
    release(m_viewer, Qt::Key_Delete);
    QTRY_COMPARE(reported.size(), 1);
    QCOMPARE(reported.first().first().toStringList(), QStringList { QStringLiteral("e.jpg") });
    QVERIFY(!m_viewer->isVisible());
    // The unused list is emptied again, because init does not reset it.
    library()->setMyUnUsedimages({});
}

void tst_FullScreenView::designDeletionPausesTheSlideshow()
{
    for (const char *name : { "d1.jpg", "d2.jpg", "d3.jpg" })
        m_order->addDesign(QString::fromLatin1(name), QSize(60, 40));
    m_order->open(PHOTO_DESIGN);
    Config::is_del_design_photo = true;
    Config::is_del_design_prompt = false;
    Config::play_speed = 600000;
    openViewer();
    release(m_viewer, Qt::Key_Space);
    release(m_viewer, Qt::Key_Delete);
    QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("设计汰片/d1.jpg"))));
    // The move happens at the press, the position moves on to d2.jpg at once, and the show is
    // paused.
    QCOMPARE(currentName(), QStringLiteral("d2.jpg"));
    QVERIFY(!m_viewer->slideshowRunning());
    // The notice is drawn inside the viewer.
    QTRY_VERIFY(m_viewer->findChildren<MoviceDialog *>().isEmpty());
    QVERIFY(m_viewer->slideshowRunning());
    // init leaves is_del_design_photo alone, so the test puts it back itself.
    Config::is_del_design_photo = false;
}

void tst_FullScreenView::usedPhotoStays_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("strip notice") << QStringLiteral("0");
    QTest::newRow("dialog notice") << QStringLiteral("1");
}

void tst_FullScreenView::usedPhotoStays()
{
    QFETCH(QString, style);
    Config::delete_style = style;
    library()->setIterator(1, SELE_ALL);
    // With a product id set on b.jpg, Delete leaves it in 成品 and reports no removal, in either
    // notice style.
    library()->currentElement()->setProductId(QStringLiteral("用1"));
    openViewer();
    release(m_viewer, Qt::Key_Delete);
    QTest::qWait(300);
    QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("成品/b.jpg"))));
    QCOMPARE(currentName(), QStringLiteral("b.jpg"));
    QVERIFY(m_viewer->removedNames().isEmpty());
}

void tst_FullScreenView::failedMoveIsNotReported()
{
    ScriptedMessageBoxes boxes;
    // A file where the rejected album's folder should be: the move cannot happen.
    m_order->write(m_sandbox->filePath(QStringLiteral("汰片")), "in the way");
    library()->setIterator(1, SELE_ALL);
    openViewer();
    release(m_viewer, Qt::Key_Delete);
    // One message box tells of the failure, yet the viewer still moves on to c.jpg, and b.jpg is
    // not listed as removed.
    QTRY_COMPARE(boxes.shown().size(), 1);
    QTRY_COMPARE(currentName(), QStringLiteral("c.jpg"));
    QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("成品/b.jpg"))));
    QVERIFY(m_viewer->removedNames().isEmpty());
}

void tst_FullScreenView::rejectingTheLastShowsTheNewLast()
{
    library()->setIterator(4, SELE_ALL);
    openViewer();
    release(m_viewer, Qt::Key_Delete);
    QTRY_VERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("汰片/e.jpg"))));
    // The viewer steps on when the notice has gone.
    QTRY_VERIFY(topLevels<TimedNotice>().isEmpty());
    // With e.jpg gone the last photo is d.jpg, and the viewer shows it.
    QCOMPARE(currentName(), QStringLiteral("d.jpg"));
    QCOMPARE(m_viewer->canvas()->imageName(), QStringLiteral("d.jpg"));
    QCOMPARE(m_viewer->removedNames(), QStringList { QStringLiteral("e.jpg") });
}

void tst_FullScreenView::rejectingTheFirstShowsTheNext()
{
    library()->setIterator(0, SELE_ALL);
    openViewer();
    release(m_viewer, Qt::Key_Delete);
    QTRY_VERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("汰片/a.jpg"))));
    // The viewer steps on when the notice has gone.
    QTRY_VERIFY(topLevels<TimedNotice>().isEmpty());
    // The photo that followed it, not the last one with "已经是最后一张了".
    QCOMPARE(currentName(), QStringLiteral("b.jpg"));
    QCOMPARE(m_viewer->canvas()->imageName(), QStringLiteral("b.jpg"));
    QVERIFY(!m_viewer->endNoticeLabel()->isVisible());
    QCOMPARE(m_viewer->removedNames(), QStringList { QStringLiteral("a.jpg") });
}

void tst_FullScreenView::rejectingTheOnlyPhotoCloses()
{
    // The shared sandbox is replaced by one holding a single photo before any viewer is opened.
    delete m_order;
    delete m_sandbox;
    m_sandbox = new TestSandbox;
    m_order = new ViewOrder(m_sandbox->path());
    m_order->addFinished(QStringLiteral("only.jpg"), QSize(60, 40));
    m_order->open(PHOTO_FINE);
    openViewer();
    QSignalSpy reported(m_viewer, &FullScreenView::updateView);
    release(m_viewer, Qt::Key_Delete);
    QTRY_COMPARE(reported.size(), 1);
    QCOMPARE(reported.first().first().toStringList(), QStringList { QStringLiteral("only.jpg") });
    // Rejecting the only photo reports it, hides the viewer and clears isValid.
    QVERIFY(!m_viewer->isVisible());
    QVERIFY(!FullScreenView::isValid);
}

void tst_FullScreenView::deletingTheLastDesignPhotoShowsTheFirst()
{
    for (const char *name : { "d1.jpg", "d2.jpg", "d3.jpg" })
        m_order->addDesign(QString::fromLatin1(name), QSize(60, 40));
    m_order->open(PHOTO_DESIGN);
    library()->setIterator(2, SELE_ALL);
    Config::is_del_design_photo = true;
    Config::is_del_design_prompt = false;
    openViewer();
    QSignalSpy reported(m_viewer, &FullScreenView::updateView);
    release(m_viewer, Qt::Key_Delete);
    // Design deletion moves d3.jpg at once and wraps to d1.jpg rather than stepping back to
    // d2.jpg.
    QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("设计汰片/d3.jpg"))));
    QCOMPARE(currentName(), QStringLiteral("d1.jpg"));
    QCOMPARE(m_viewer->canvas()->imageName(), QStringLiteral("d1.jpg"));
    const QList<MoviceDialog *> notices = m_viewer->findChildren<MoviceDialog *>();
    QCOMPARE(notices.size(), 1);
    // The notice is a child of the viewer placed at (800/2 - 110, 600/2) = (290, 300).
    QCOMPARE(notices.first()->geometry().topLeft(), QPoint(800 / 2 - 110, 600 / 2));
    m_viewer->close();
    QCOMPARE(reported.first().first().toStringList(), QStringList { QStringLiteral("d3.jpg") });

    // With the question answered No nothing is deleted.
    ScriptedMessageBoxes boxes;
    boxes.answerNext(QMessageBox::No);
    Config::is_del_design_prompt = true;
    // A fresh viewer opens on d1.jpg, the current photo after the first part.
    delete m_viewer;
    openViewer();
    release(m_viewer, Qt::Key_Delete);
    // The single question box, titled 提示 and answered No, leaves d1.jpg current and nothing
    // removed.
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("提示"));
    QCOMPARE(currentName(), QStringLiteral("d1.jpg"));
    QVERIFY(m_viewer->removedNames().isEmpty());
    Config::is_del_design_photo = false;
}

void tst_FullScreenView::lockedOrderIgnoresDelete()
{
    Config::isLocked = true;
    openViewer();
    release(m_viewer, Qt::Key_Delete);
    QTest::qWait(100);
    QVERIFY(QFileInfo::exists(m_sandbox->filePath(QStringLiteral("成品/a.jpg"))));
    // A locked order shows no TipDialog either, and the photo stays in 成品.
    QVERIFY(m_viewer->findChildren<TipDialog *>().isEmpty());
    Config::isLocked = false;
}

void tst_FullScreenView::escapeReportsOnce()
{
    openViewer();
    QSignalSpy reported(m_viewer, &FullScreenView::updateView);
    release(m_viewer, Qt::Key_Escape);
    // Escape hides the viewer and clears isValid at once; the later close must not emit updateView
    // a second time.
    QVERIFY(!FullScreenView::isValid);
    QVERIFY(!m_viewer->isVisible());
    m_viewer->close();
    QCOMPARE(reported.size(), 1);
}

QTEST_MAIN(tst_FullScreenView)
#include "tst_fullscreenview.moc"
