/*
 * Runs the full-screen photo viewer over the shared ImageData library: it shows the current photo,
 * fetches a larger version on the global thread pool, zooms on the wheel, steps and runs a
 * slideshow from keys, and removes photos with a notice. Each showPhoto bumps loadToken so that
 * results for earlier photos are dropped, while isOpen and the static isValid flag, shared with
 * ThumbnailThread, tell waiting jobs and posted callbacks that the view has closed. Removals pause
 * the slideshow, wait for the notice's finishTipDailog in stopGif, then step on; the names
 * actually removed are emitted once through updateView on close.
 */
#include "photos/fullscreenview.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/logging.h"
#include "core/messagebox.h"
#include "core/movicedialog.h"
#include "core/tipdialog.h"
#include "photos/animimageview.h"
#include "photos/imagedata.h"
#include "photos/imageoperation.h"
#include "photos/thumbnailthread.h"
#include "photos/viewersteps.h"
#include "ui_fullscreenview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <ctime>

// One flag for the whole process, handed to ThumbnailThread by address; set by the constructor and
// cleared on Escape, close and destruction.
std::atomic<bool> FullScreenView::isValid { false };
// How long, in milliseconds, the last-photo notice keeps the event loop turning before it hides.
int FullScreenView::lastOneNoticeMs = 3000;

namespace
{
ImageData *library()
{
    return ImageData::getInstance();
}

QLabel *floatingLabel(QWidget *parent, int pointSize)
{
    // Each label is a hidden child of parent with the given point size; callers set its text,
    // style and geometry.
    auto *label = new QLabel(parent);
    label->setFrameShape(QFrame::NoFrame);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->hide();
    return label;
}
} // namespace

FullScreenView::FullScreenView(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FullScreenView)
{
    ui->setupUi(this);
    deletedNames.clear();
    isValid = true;
    ThumbnailThread::setFullScreenFlag(&isValid);

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setWindowTitle(QString());
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget#scrollArea,#m_imagelabel {border: 0px} "));

    m_imagelabel = new AnimImageView(ui->scrollArea);
    m_imagelabel->setObjectName(QStringLiteral("m_imagelabel"));
    m_imagelabel->setAlignment(Qt::AlignCenter);
    m_imagelabel->installEventFilter(this);
    ui->scrollArea->setWidget(m_imagelabel);
    ui->scrollArea->setAlignment(Qt::AlignCenter);

    connect(m_imagelabel, &AnimImageView::sendMouseMove, this, &FullScreenView::receiveMouseMove);
    connect(&timer, &QTimer::timeout, this, &FullScreenView::onTimer);
    scaleTimer = new QTimer(this);
    scaleTimer->setSingleShot(true);
    connect(scaleTimer, &QTimer::timeout, this, &FullScreenView::timerDone);

    // Label positions come from the primary screen's size at construction, not from this widget:
    // on a 1920 x 1080 screen the last-photo notice sits at (885, 525).
    const QSize screen = QApplication::primaryScreen()->geometry().size();
    const int W = screen.width();
    const int H = screen.height();
    const QString white = QStringLiteral("color: white;");
    scaleLabel = floatingLabel(this, 18);
    scaleLabel->setStyleSheet(white);
    numLabel = floatingLabel(this, 14);
    numLabel->setStyleSheet(white);
    countLabel = floatingLabel(this, 14);
    countLabel->setGeometry(W - 150, 10, 150, 30);
    countLabel->setAlignment(Qt::AlignCenter);
    countLabel->setStyleSheet(QStringLiteral("color: ") + Config::photoNumAlertColor);
    lastOneLabel = floatingLabel(this, 12);
    lastOneLabel->setGeometry(W / 2 - 75, H / 2 - 15, 150, 30);
    lastOneLabel->setText(QStringLiteral("已经是最后一张了"));
    lastOneLabel->setAlignment(Qt::AlignCenter);
    lastOneLabel->setStyleSheet(
        QStringLiteral("color: white;                          font: bold 12px;            "
                       "background-color: grey;    border-radius: 10px;"));

    // isOpen must be true before the first showPhoto, since showSmallPhoto returns early on a
    // closed view.
    isOpen = true;
    showPhoto();
}

FullScreenView::~FullScreenView()
{
    isOpen = false;
    isValid = false;
    // The player is stopped before it is deleted; player and playlist are created without a
    // parent, so they are freed here.
    stopSound();
    delete player;
    delete playlist;
    delete ui;
}

// ---- loading --------------------------------------------------------------------------

int FullScreenView::randomTransition()
{
    // Picks a transition number from 1 to 8 for AnimImageView; the generator is reseeded from the
    // clock on each call, so calls within the same second get the same number.
    std::srand(unsigned(std::time(nullptr)));
    return std::rand() % 8 + 1;
}

void FullScreenView::showPhoto()
{
    isShownOriginalImage = false;
    // Bumping the token makes every load queued or posted for an earlier photo stale;
    // queueLoadAfterPaint and loadFinished compare against it.
    ++loadToken;
    // The configured show mode selects one of the three load paths.
    ViewerSteps::load(Config::show_mode,
        { [this] { showSmallThenBig(); }, [this] { showBigPhoto(); }, [this] { showSmallThenMid(); } });
}

void FullScreenView::queueLoad(const QString &path, bool isOriginal)
{
    // Each job carries the token current when it was queued, which loadFinished checks.
    QThreadPool::globalInstance()->start(new ThumbnailThread(this, path, isOriginal, true, loadToken));
}

void FullScreenView::showSmallPhoto()
{
    if (!isOpen)
        return;
    const Image photo = library()->getCurrentImage();
    // The small thumbnail is a 1000-pixel file: quick enough to show at once.
    const QImage small = ImageOperation::loadImage(photo.GetImagePath(), QSize());
    m_imagelabel->showImage(small, photo.GetImageName(), randomTransition());
    // loadFinished matches an arriving picture's file name against currentName.
    currentName = photo.GetImageName();
}

void FullScreenView::queueLoadAfterPaint(const QString &path, bool isOriginal)
{
    // A camera-sized decode running beside the thumbnail's first paint slows that paint down by
    // half; the job waits for the next turn of the event loop, and is not queued at all when
    // the user has stepped on meanwhile.
    const int token = loadToken;
    QTimer::singleShot(0, this, [this, path, isOriginal, token]() {
        // isOpen is checked as well, since the view may have closed before the callback runs.
        if (token == loadToken && isOpen)
            queueLoad(path, isOriginal);
    });
}

void FullScreenView::showSmallThenBig()
{
    showSmallPhoto();
    queueLoadAfterPaint(library()->getCurrentImage().GetBigImagePath(), true);
}

void FullScreenView::showSmallThenMid()
{
    showSmallPhoto();
    queueLoadAfterPaint(library()->getCurrentImage().GetMiddleImagePath(), false);
}

void FullScreenView::showBigPhoto()
{
    // The token is not bumped here, so when the wheel calls this the job still counts as the
    // current photo's load.
    const Image photo = library()->getCurrentImage();
    currentName = photo.GetImageName();
    queueLoad(photo.GetBigImagePath(), true);
}

void FullScreenView::loadFinished(QImage img, QString imgPath, bool isOriginal, int token)
{
    // Stale jobs and failed decodes are dropped; the name check also rejects a picture whose file
    // name is not that of the current photo.
    if (token != loadToken || img.isNull())
        return;
    if (FileOperation::getFileName(imgPath) != currentName)
        return;
    m_imagelabel->showImage(img, library()->getCurrentImage().GetImageName(), randomTransition());
    qCDebug(lcPhotos) << "loadFinished" << isOriginal;
    // Only an original picture lets the wheel zoom; while a middle-sized one is shown, the wheel
    // keeps asking for the original.
    isShownOriginalImage = isOriginal;
}

// ---- wheel, pointer and labels --------------------------------------------------------

bool FullScreenView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_imagelabel)
        return QWidget::eventFilter(watched, event);
    // Other events of the image label pass on unfiltered.
    if (event->type() != QEvent::Wheel)
        return false;
    qCDebug(lcPhotos) << "isShownOriginalImage" << isShownOriginalImage;
    // The first wheel turn on a smaller picture fetches the original instead of zooming and
    // consumes the event.
    if (!isShownOriginalImage) {
        showBigPhoto();
        return true;
    }
    const auto *wheel = static_cast<QWheelEvent *>(event);
    if (wheel->angleDelta().y() > 0) {
        m_imagelabel->scaleLarge();
        // scaleLevel stays within 0 to kTopZoomLevel, and the shown percent is 1.25 raised to it:
        // level 3 gives 195%.
        if (scaleLevel != ViewerSteps::kTopZoomLevel)
            ++scaleLevel;
    } else {
        m_imagelabel->scaleSmall();
        if (scaleLevel != 0)
            --scaleLevel;
    }
    showScaleNum(int(std::pow(1.25, scaleLevel) * 100));
    return true;
}

void FullScreenView::showScaleNum(int percent)
{
    scaleLabel->setText(QString::number(percent) + QLatin1Char('%'));
    scaleLabel->setGeometry(int(0.1 * width()), int(0.1 * height()), 80, 30);
    scaleLabel->show();
    // Each wheel turn restarts the single-shot timer, so the label hides one second after the last
    // turn.
    scaleTimer->start(1000);
}

void FullScreenView::timerDone()
{
    scaleLabel->hide();
}

QString FullScreenView::countsText() const
{
    // The current index is zero-based, hence the +1; the text reads position, total and the
    // library's deleted count, such as 3/120/5.
    return QStringLiteral("%1/%2/%3")
        .arg(library()->getCurrentIndex() + 1)
        .arg(library()->getFinalImageNum())
        .arg(library()->getDeletedImgs());
}

void FullScreenView::receiveMouseMove(int, int y)
{
    // The counts show while the pointer is in the bottom 50 pixels and hide elsewhere.
    if (y > height() - 50)
        showImageNum();
    else
        numLabel->hide();
}

void FullScreenView::showImageNum()
{
    numLabel->setText(countsText());
    numLabel->setGeometry(int(0.5 * width()), height() - 50, 120, 30);
    numLabel->show();
}

// ---- keys -----------------------------------------------------------------------------

void FullScreenView::keyPressEvent(QKeyEvent *event)
{
    // The counts show while Shift is held; keyReleaseEvent hides them.
    if (event->key() == Qt::Key_Shift) {
        countLabel->setText(countsText());
        countLabel->show();
    }
}

void FullScreenView::keyReleaseEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Space) {
        toggleTimer();
    } else if (key == Qt::Key_Escape) {
        // The flags clear before close so waiting jobs and posted callbacks stop; the return skips
        // the shortcut checks.
        isOpen = false;
        isValid = false;
        showMaximized();
        close();
        return;
    } else if (key == Qt::Key_Shift) {
        countLabel->hide();
    }
    // Each shortcut id is tested on its own, so a key bound to several runs all of them; removal
    // is refused while Config::isLocked is set.
    const int modifiers = int(event->modifiers());
    if (Config::matchesShortcut(14, modifiers, key))
        showPrevious();
    if (Config::matchesShortcut(15, modifiers, key))
        showNext();
    if (Config::matchesShortcut(12, modifiers, key))
        showFirst();
    if (Config::matchesShortcut(13, modifiers, key))
        showLast();
    if (Config::matchesShortcut(8, modifiers, key) && !Config::isLocked)
        deleteImage();
}

// The widget draws nothing itself; pictures are drawn by the image label.
void FullScreenView::paintEvent(QPaintEvent *) { }

// ---- stepping and slideshow -----------------------------------------------------------

void FullScreenView::showPrevious()
{
    // Each step puts the zoom counter back to 0, the 100% level.
    scaleLevel = 0;
    library()->iteratorMovePre();
    showPhoto();
}

void FullScreenView::showFirst()
{
    scaleLevel = 0;
    library()->iteratorMoveFirst();
    showPhoto();
}

bool FullScreenView::stopsAtEnd()
{
    if (!library()->isLastOne())
        return false;
    QPointer<FullScreenView> self(this);
    showLastOneLab();
    // On the last photo the notice runs first and may close the window; the step stops then, and
    // also when repeat is off.
    return !self || !Config::fullscreenshow_repeat;
}

void FullScreenView::showNext()
{
    scaleLevel = 0;
    if (stopsAtEnd())
        return;
    library()->iteratorMoveNext();
    showPhoto();
}

void FullScreenView::showLast()
{
    scaleLevel = 0;
    if (stopsAtEnd())
        return;
    library()->iteratorMoveEnd();
    showPhoto();
}

void FullScreenView::showLastOneLab()
{
    // Reaching the end stops the slideshow.
    timer.stop();
    // A second call during the notice's own event loop returns at once, so notices never nest.
    if (lastOneLabel->isVisible())
        return;
    lastOneLabel->show();
    // Keys, ticks, pictures and a close are handled meanwhile; the window may be gone after.
    QPointer<FullScreenView> self(this);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < lastOneNoticeMs) {
        // Events run in slices of at most 100 ms; the check after each slice returns at once if
        // the window was deleted.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (!self)
            return;
    }
    // A view closed meanwhile leaves the label as it is.
    if (isOpen)
        lastOneLabel->hide();
}

void FullScreenView::toggleTimer()
{
    // Config::play_speed is the slideshow interval in milliseconds.
    if (timer.isActive())
        timer.stop();
    else
        timer.start(Config::play_speed);
}

void FullScreenView::onTimer()
{
    showNextTimer();
}

void FullScreenView::showNextTimer()
{
    scaleLevel = 0;
    if (stopsAtEnd())
        return;
    showNext();
}

// ---- removing photos ------------------------------------------------------------------

void FullScreenView::deleteImage()
{
    const PHOTOTYPE album = library()->getCurrentImage().GetPicType();
    // Finished photos are moved and design photos deleted only when the configuration allows it;
    // other types are ignored.
    if (album == PHOTO_FINE)
        deleteFinishedPhoto();
    else if (album == PHOTO_DESIGN && Config::is_del_design_photo)
        deleteDesignPhoto();
}

void FullScreenView::pauseSlideshow()
{
    // Remembers whether the slideshow was running, so resumeSlideshow restarts it only then.
    slideshowPaused = timer.isActive();
    timer.stop();
}

void FullScreenView::resumeSlideshow()
{
    const bool resume = slideshowPaused;
    // Clearing first makes a second resume do nothing.
    slideshowPaused = false;
    if (resume && isOpen)
        timer.start(Config::play_speed);
}

void FullScreenView::stepOnThenResume(bool wasLast)
{
    QPointer<FullScreenView> self(this);
    const bool goOn = showAfterRemoval(wasLast);
    // showAfterRemoval can close the view or run the notice loop, during which the window may be
    // destroyed.
    if (!self)
        return;
    // A closed viewer or the end of the album ends the show.
    if (goOn)
        resumeSlideshow();
    else
        slideshowPaused = false;
}

void FullScreenView::showDeleteNotice(const QString &text)
{
    // A null or "0" style gives a parentless MoviceDialog, anything else a TipDialog covering this
    // view on a translucent background; either one reports its end to stopGif.
    if (Config::delete_style.isNull() || Config::delete_style == QLatin1String("0")) {
        MoviceDialog::tip = text;
        auto *notice = new MoviceDialog(nullptr);
        connect(notice, &MoviceDialog::finishTipDailog, this, &FullScreenView::stopGif);
        notice->setWindowModality(Qt::ApplicationModal);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->show();
    } else {
        TipDialog::tip = text;
        auto *notice = new TipDialog(this);
        connect(notice, &TipDialog::finishTipDailog, this, &FullScreenView::stopGif);
        notice->setWindowModality(Qt::ApplicationModal);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setFixedSize(width(), height());
        notice->setStyleSheet(QStringLiteral("background-color: #80000000"));
        notice->show();
        notice->startAnima();
    }
}

void FullScreenView::deleteFinishedPhoto()
{
    const Image photo = library()->getCurrentImage();
    const QString name = photo.GetImageName();
    if (name.isEmpty())
        return;
    // The photo on screen at the press is the one that moves; the slideshow waits until the
    // notice has gone, so nothing steps under it.
    pauseSlideshow();
    if (!photo.getProductId().isEmpty()) {
        // stepAfterNotice stays false, so stopGif only resumes the slideshow and the photo stays
        // current.
        showDeleteNotice(QStringLiteral("照片已指定制作，无法移至汰片"));
        return;
    }
    // Known before the move: afterwards the position of a moved first photo lies just before the
    // new first one, and a step forward lands on the first photo as it does after the last.
    const bool wasLast = library()->isLastOne();
    // The returned list holds the names actually moved.
    if (library()->fullScreenViewfineImageToDeleted(QStringList { name }).contains(name)) {
        // "删除成功" is said once the photo is in 汰片; the photo stays on screen under it.
        deletedNames.append(name);
        // stopGif steps on after the notice closes, using the end position remembered here.
        stepAfterNotice = true;
        removedWasLast = wasLast;
        showDeleteNotice(QStringLiteral("删除成功"));
        return;
    }
    // The library has said why the photo stayed; nothing is announced and the viewer steps on.
    stepOnThenResume(wasLast);
}

void FullScreenView::stopGif()
{
    // A notice that did not move a photo just resumes the slideshow.
    if (!stepAfterNotice) {
        resumeSlideshow();
        return;
    }
    // Cleared before stepping so that a later notice does not step again.
    stepAfterNotice = false;
    stepOnThenResume(removedWasLast);
}

// Returns whether the slideshow may go on: false after closing and whenever the last-photo notice
// was shown.
bool FullScreenView::showAfterRemoval(bool wasLast)
{
    scaleLevel = 0;
    // The library left the position just before a photo it took out; on a list the move emptied
    // (the whole album, or the 未选 list the viewer was opened on) there is nothing to show.
    library()->iteratorMoveNext();
    if (!library()->currentElement()) {
        close();
        return false;
    }
    // The removed photo was last: show the new last one and the end notice.
    if (wasLast) {
        library()->iteratorMoveEnd();
        showPhoto();
        showLastOneLab();
        return false;
    }
    if (library()->isLastOne()) {
        // With repeat on, the notice comes first and the photo shows only if the window survived
        // it; without repeat the photo shows first.
        if (Config::fullscreenshow_repeat) {
            QPointer<FullScreenView> self(this);
            showLastOneLab();
            if (self)
                showPhoto();
        } else {
            showPhoto();
            showLastOneLab();
        }
        return false;
    }
    showPhoto();
    return true;
}

void FullScreenView::deleteDesignPhoto()
{
    // Named at the press: the question runs an event loop, and the slideshow waits meanwhile.
    const QString name = library()->getCurrentImage().GetImageName();
    pauseSlideshow();
    // The question is asked only when configured; any answer but Yes keeps the photo and resumes
    // the slideshow.
    if (Config::is_del_design_prompt
        && MessageBox::question(
               this, QStringLiteral("提示"), QStringLiteral("确定要删除吗？\n（注意：删除后无法恢复！）"))
            != QMessageBox::Yes) {
        resumeSlideshow();
        return;
    }
    // deletedNames grows only with names the library reports as deleted.
    if (library()->deleteDesignImage(QStringList { name }).contains(name))
        deletedNames.append(name);

    MoviceDialog::tip = QStringLiteral("删除完成");
    auto *notice = new MoviceDialog(this);
    connect(notice, &MoviceDialog::finishTipDailog, this, &FullScreenView::stopGif);
    notice->setGeometry(width() / 2 - 110, height() / 2, notice->width(), notice->height());
    notice->setWindowModality(Qt::ApplicationModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();

    // Unlike finished photos, the view steps on while this notice is still up; stepAfterNotice
    // stays false, so stopGif then only resumes the slideshow.
    scaleLevel = 0;
    library()->iteratorMoveNext();
    // An emptied list closes the view.
    if (!library()->currentElement()) {
        close();
        return;
    }
    showPhoto();
}

// ---- closing --------------------------------------------------------------------------

void FullScreenView::closeEvent(QCloseEvent *event)
{
    // The view's picture jobs still waiting in the shared pool see it closed and end without
    // reading; the pool's queue is left to the other windows' jobs.
    isOpen = false;
    isValid = false;
    // Close can come more than once, from Escape and from removals; m_reported lets updateView
    // fire only for the first.
    if (!m_reported) {
        m_reported = true;
        emit updateView(deletedNames);
        deletedNames.clear();
    }
    event->accept();
}

// ---- background music -----------------------------------------------------------------

void FullScreenView::playSound()
{
    // The playlist is built first because the player takes it right away; the volume is fixed at
    // 80.
    volume = 80;
    importSongs();
    player = new QMediaPlayer();
    player->setPlaylist(playlist);
    player->setVolume(volume);
    player->play();
}

void FullScreenView::importSongs()
{
    playlist = new QMediaPlaylist();
    playlist->setPlaybackMode(QMediaPlaylist::Loop);
    const QDir folder(DirServer::getBackgroundMusicPath());
    // A missing folder still leaves an empty looping playlist for the player.
    if (!folder.exists())
        return;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const QString suffix = entry.suffix().toLower();
        // Suffixes are lowercased first, so MP3 or Wav match too.
        if (suffix == QLatin1String("mp3") || suffix == QLatin1String("wav")
            || suffix == QLatin1String("mid"))
            playlist->addMedia(QUrl::fromLocalFile(entry.absoluteFilePath()));
    }
}

void FullScreenView::stopSound()
{
    if (player)
        player->stop();
}
