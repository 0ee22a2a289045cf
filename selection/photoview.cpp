#include "selection/photoview.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "core/playspeeddialog.h"
#include "core/progresswindow.h"
#include "core/sizefit.h"
#include "core/tablesetup.h"
#include "photos/imagedata.h"
#include "photos/imageediter.h"
#include "photos/imageoperation.h"
#include "photos/picturefit.h"
#include "photos/thumbnailthread.h"
#include "photos/viewersteps.h"
#include "resources/resources.h"
#include "selection/selectionlogging.h"

#include "ui_photoview.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QResizeEvent>
#include <QScreen>
#include <QThreadPool>
#include <QWheelEvent>

namespace
{
const char *const kBlankButton = "QPushButton{background-color:rgba(255, 255, 255, 0);border-style: solid;"
                                 "border-width: 0px;}";
const char *const kPlaceholderButton = "QPushButton{background-color:rgba(255, 255, 255, 0);}";
const char *const kLastOneStyle
    = "color: white;                              font: bold 12px;                "
      "background-color: grey;        border-radius: 10px;";

} // namespace

PhotoView::PhotoView(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PhotoView)
    , trimDlg(nullptr)
{
    initResources();
    ui->setupUi(this);
    ui->w_btom->setFixedHeight(scaledPixels(40));
    const QList<QPushButton *> buttons = ui->w_btom->findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setMinimumHeight(scaledPixels(30));
    ui->pushButton_PhotoMode->setMinimumWidth(scaledPixels(55));
    for (QPushButton *button : { ui->BottomButton_PlaySpeed, ui->BottomButton_Play_Stop,
             ui->BottomButton_Clip, ui->BottomButton_CancelClip, ui->BottomButton_CommitClip })
        button->setMinimumWidth(scaledPixels(40));
    for (QPushButton *button :
        { ui->BottomButton_Pre, ui->BottomButton_Next, ui->BottomButton_ScaleBig, ui->BottomButton_ScaleSmall,
            ui->BottomButton_RotateAntiClockWise, ui->BottomButton_RotateClockWise, ui->pb_more })
        button->setMinimumWidth(scaledPixels(30));
    for (QPushButton *button :
        { ui->rotateSaveBtn, ui->BottomButton_AllPhotoForward, ui->BottomButton_Remark, ui->pb_proadd })
        button->setMinimumWidth(scaledPixels(70));

    moreMenu = new QMenu(this);
    allForwardAction = moreMenu->addAction(QStringLiteral("全部转正"));
    proAddAction = moreMenu->addAction(QStringLiteral("加入产品"));
    ui->pb_more->setMenu(moreMenu);
    const QScreen *screen = QGuiApplication::primaryScreen();
    compactBar = screen && isSmallScreen(screen->geometry().width());
    // A larger screen's bar folds the same way while its pane is narrow, so the menu is always heard.
    connect(moreMenu, &QMenu::triggered, this, &PhotoView::slt_moreMenu_Click);
    barFolded = compactBar;
    if (compactBar) {
        ui->pb_proadd->hide();
        ui->BottomButton_AllPhotoForward->hide();
    } else {
        ui->pb_more->hide();
    }

    imageEditer = new ImageEditer(ui->imagescroll);
    imageEditer->setAlignment(Qt::AlignCenter);
    ui->imagescroll->setWidget(imageEditer);
    imageEditer->installEventFilter(this);
    connect(imageEditer, &ImageEditer::rotateFinished, this, &PhotoView::rotateImgFinishSlot);
    ui->familyscroll->hide();

    connect(&playTimer, &QTimer::timeout, this, &PhotoView::onTimer);
    connect(&trimDlg, &TrimDlg::SendSelectedrcPara, this, &PhotoView::onReceiveClipSize);
    connect(&trimDlg, &TrimDlg::cancelEditPhoto, this, &PhotoView::on_BottomButton_CancelClip_clicked);

    waitLabel = new QLabel(window());
    waitLabel->setWindowFlags(waitLabel->windowFlags() | Qt::FramelessWindowHint);
    waitLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    waitMovie = new QMovie(QStringLiteral(":/Play/Image/Play/wait.png"), QByteArray(), waitLabel);
    waitLabel->setMovie(waitMovie);
    waitLabel->hide();
    setMouseTracking(true);
    setBottomButtonEnable(0);

    buildMenus();
    fitBarToTexts();

    progressWindow = new ProgressWindow(nullptr);
    progressWindow->setWindowModality(Qt::ApplicationModal);
    countLabel = new QLabel(window());
    countLabel->setWindowFlags(countLabel->windowFlags() | Qt::FramelessWindowHint);
    countLabel->setAlignment(Qt::AlignCenter);
    QFont font = countLabel->font();
    font.setPointSize(12);
    countLabel->setFont(font);
    countLabel->setStyleSheet(QStringLiteral("color: ") + Config::photoNumAlertColor);
    countLabel->hide();
}

PhotoView::~PhotoView()
{
    delete progressWindow;
    delete waitLabel.data();
    delete countLabel.data();
    delete ui;
}

void PhotoView::fitBarToTexts()
{
    // The scaled pixel sizes are least sizes: a button grows to its whole text (and its menu arrow),
    // so that a narrow pane never cuts a label; the compact bar of a small screen packs its buttons.
    const QList<QPushButton *> buttons = ui->w_btom->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        const QString shown = button->text().remove(QLatin1Char('&'));
        if (shown.isEmpty())
            continue;
        // 12: the frame and the padding either side of the text; 16 more for a menu's arrow.
        const int needed = button->fontMetrics().horizontalAdvance(shown) + 12 + (button->menu() ? 16 : 0);
        button->setMinimumWidth(qMax(button->minimumWidth(), needed));
        button->setMaximumWidth(qMax(button->maximumWidth(), needed));
    }
    if (compactBar) {
        for (QBoxLayout *row : ui->w_btom->findChildren<QBoxLayout *>())
            row->setSpacing(2);
        return;
    }
    // The pane may be as narrow as the compact bar; below the full bar's width the bar folds.
    const int foldedWidth = barWidthFolded(true);
    fullBarWidth = barWidthFolded(false);
    ui->w_btom->setMinimumWidth(foldedWidth);
    followAlbumInBar();
}

int PhotoView::barWidthFolded(bool folded)
{
    foldBar(folded);
    // The widest full bar is the one of the 成品 album, with 全部转正.
    if (!folded)
        ui->BottomButton_AllPhotoForward->show();
    QLayout *bar = ui->w_btom->layout();
    bar->invalidate();
    bar->activate();
    return bar->minimumSize().width();
}

void PhotoView::foldBar(bool folded)
{
    barFolded = folded;
    ui->pb_more->setVisible(folded);
    ui->pb_proadd->setVisible(!folded);
    if (folded)
        ui->BottomButton_AllPhotoForward->hide();
    followAlbumInBar();
}

void PhotoView::buildMenus()
{
    if (Config::bigImgShopIds.contains(Config::shop_id)) {
        ui->pushButton_PhotoMode->setText(QStringLiteral("只原图"));
        return;
    }
    modeMenu = new QMenu(this);
    midAction = modeMenu->addAction(QStringLiteral("缩略图+中图"));
    bigAction = modeMenu->addAction(QStringLiteral("缩略图+原图"));
    onlyBigAction = modeMenu->addAction(QStringLiteral("只原图"));
    ui->pushButton_PhotoMode->setMenu(modeMenu);
    connect(modeMenu, &QMenu::triggered, this, &PhotoView::on_menu_Triggered);
}

void PhotoView::on_menu_Triggered(QAction *action)
{
    if (action == midAction)
        Config::show_mode = 4;
    else if (action == bigAction)
        Config::show_mode = 0;
    else if (action == onlyBigAction)
        Config::show_mode = 1;
    emit sendTitleChange();
}

// ---- showing the current photo ------------------------------------------------------------

void PhotoView::followAlbumInBar()
{
    const bool finished = ImageData::getInstance()->getType() == PHOTO_FINE;
    if (!barFolded) {
        ui->BottomButton_AllPhotoForward->setVisible(finished);
        return;
    }
    const bool listed = moreMenu->actions().contains(allForwardAction);
    if (finished && !listed)
        moreMenu->insertAction(proAddAction, allForwardAction);
    else if (!finished && listed)
        moreMenu->removeAction(allForwardAction);
}

void PhotoView::showImage()
{
    followAlbumInBar();
    ImageData *library = ImageData::getInstance();
    // An album emptied by moves has no current photo: nothing of the last one may stay on screen
    // for the operations to act on.
    if (library->getImagelist(SELE_ALL).isEmpty() || !library->currentElement()) {
        clearShownPhoto();
        return;
    }
    // A comparison or a crop frame belongs to the photo it was started on: the next photo ends
    // it at once, also in 只原图, where no quick picture of the new photo would end it.
    if (viewState == 1 || viewState == 2)
        showLeftImage();
    fullSizeShown = false;
    shownPhoto = library->getCurrentImage();
    currentName = shownPhoto.GetImageName();
    ++loadToken;
    ViewerSteps::load(Config::show_mode,
        { [this] { showSmallThenBig(); }, [this] { showBigPhoto(); }, [this] { showSmallThenMid(); } });
}

void PhotoView::clearShownPhoto()
{
    stopTimerAcitve();
    // Loads still under way belong to a photo that is gone.
    ++loadToken;
    shownPhoto = Image();
    currentName.clear();
    canvasName.clear();
    canvasType = -1;
    PictureFit::release(shownImage);
    shownFitted = QImage();
    fullSizeShown = false;
    showWaitLabel(false);
    imageEditer->showImage(QImage(), QString(), QRect(), PHOTO_RAW, false, 0);
    viewState = 0;
    showCanvas();
    setBottomButtonEnable(0);
}

void PhotoView::showSmallThenBig()
{
    showWaitLabel(true);
    showSmallPhoto();
    queueLoad(shownPhoto.GetBigImagePath(), true);
}

void PhotoView::showSmallThenMid()
{
    showWaitLabel(true);
    showSmallPhoto();
    // An order opened for the first time has no middle previews until its listing has made them;
    // the photo itself stands in, so the first photo is not left blank.
    if (FileOperation::isFileExist(shownPhoto.GetMiddleImagePath()))
        queueLoad(shownPhoto.GetMiddleImagePath(), false);
    else
        queueLoad(shownPhoto.GetBigImagePath(), true);
}

void PhotoView::showBigPhoto()
{
    showWaitLabel(true);
    const QString path = shownPhoto.GetBigImagePath();
    qCDebug(lcSelection) << "大图路径： " << path;
    queueLoad(path, true);
}

void PhotoView::showSmallPhoto()
{
    PictureFit::release(shownImage);
    shownImage = ImageOperation::loadImage(FileOperation::existingPath(shownPhoto.GetImagePath()), QSize());
    shownFitted = QImage();
    showLeftImage();
}

void PhotoView::queueLoad(const QString &path, bool isOriginal)
{
    // One picture job at a time: while the user steps quickly, the decodes of photos already
    // passed would otherwise fill every core and starve the GUI thread; only the latest photo's
    // load waits for the running one, and the ones it replaced never start.
    if (loadsInFlight > 0) {
        waitingLoad = { path, isOriginal, loadToken };
        return;
    }
    ++loadsInFlight;
    auto *job = new ThumbnailThread(this, path, isOriginal, false, loadToken);
    // Fitting a camera-sized photo to the canvas on the GUI thread would hold it longer than a
    // step may take; the job brings it fitted.
    job->fitInto(imageEditer->size());
    QThreadPool::globalInstance()->start(job);
}

void PhotoView::loadFinished(QImage img, QString imgPath, bool isOriginal, int token)
{
    if (loadsInFlight > 0)
        --loadsInFlight;
    if (!waitingLoad.path.isEmpty() && loadsInFlight == 0) {
        const WaitingLoad next = waitingLoad;
        waitingLoad = WaitingLoad();
        // A photo left since it asked needs nothing.
        if (next.token == loadToken)
            queueLoad(next.path, next.isOriginal);
    }
    // Results of earlier photos arrive late and are dropped; the animation runs on for the newer load.
    if (token != loadToken)
        return;
    showWaitLabel(false);
    // The name as the photo has it, extension case included: a lowered ".JPG" would never match.
    if (img.isNull() || QFileInfo(imgPath).fileName() != currentName)
        return;
    PictureFit::release(shownImage);
    shownImage = img;
    shownFitted = ThumbnailThread::replyFittedPicture();
    fullSizeShown = isOriginal;
    // A comparison or a crop frame started on the quick thumbnail stays: the better picture is
    // kept for what follows, not shown over the work on screen.
    if (viewState == 1 || viewState == 2)
        return;
    showLeftImage();
}

void PhotoView::showLeftImage()
{
    if (!isShownImage())
        return;
    const Image photo = photoOnScreen();
    imageEditer->useFitted(shownImage, shownFitted);
    imageEditer->showImage(
        shownImage, photo.GetImageName(), photo.GetTrimrc(), photo.GetPicType(), photo.isEllipse(), 0);
    canvasName = photo.GetImageName();
    canvasType = photo.GetPicType();
    viewState = 0;
    showCanvas();
    setBottomButtonEnable(1);
}

bool PhotoView::currentOnCanvas() const
{
    return isShownImage() && !currentName.isEmpty() && canvasName == currentName
        && canvasType == shownPhoto.GetPicType();
}

Image PhotoView::photoOnScreen() const
{
    ImageData *library = ImageData::getInstance();
    if (library->getType() == shownPhoto.GetPicType()) {
        for (const Image &photo : library->currentTypeList()) {
            if (photo.GetImageName() == currentName)
                return photo;
        }
    }
    return shownPhoto;
}

void PhotoView::showCanvas()
{
    ui->familyscroll->hide();
    ui->imagescroll->show();
}

void PhotoView::showWaitLabel(bool show)
{
    pictureAwaited = show;
    if (!show) {
        waitMovie->stop();
        waitLabel->hide();
        return;
    }
    const QPoint place = imageEditer->mapTo(
        window(), QPoint(int(imageEditer->width() * 0.5 - 75), int(imageEditer->height() * 0.75)));
    waitLabel->setGeometry(QRect(place, QSize(150, 30)));
    waitMovie->start();
    waitLabel->show();
    waitLabel->raise();
}

// ---- the bar ---------------------------------------------------------------------------

void PhotoView::setBottomButtonEnable(int mode)
{
    const bool browsing = mode == 1;
    for (QPushButton *button : { ui->BottomButton_Play_Stop, ui->BottomButton_Pre, ui->BottomButton_Next,
             ui->BottomButton_ScaleBig, ui->BottomButton_ScaleSmall, ui->BottomButton_RotateClockWise,
             ui->BottomButton_RotateAntiClockWise })
        button->setEnabled(browsing);
    const bool finished = ImageData::getInstance()->getType() == PHOTO_FINE;
    ui->BottomButton_Clip->setEnabled(browsing && finished && !Config::isLocked);
    ui->BottomButton_Remark->setEnabled(browsing && finished && !Config::isLocked);

    // Style sheets are costly to apply; each photo shown sets the same mode again.
    if (mode == barMode)
        return;
    barMode = mode;
    for (QPushButton *button : { ui->BottomButton_CancelClip, ui->BottomButton_CommitClip }) {
        switch (mode) {
        case 1:
            button->setStyleSheet(QString::fromLatin1(kPlaceholderButton));
            button->setText(QString());
            button->setFixedSize(40, 23);
            break;
        case 3:
            button->setStyleSheet(QStringLiteral("QPushButton{}"));
            break;
        default:
            button->setStyleSheet(QString::fromLatin1(kBlankButton));
            button->setText(QString());
            break;
        }
    }
    if (mode == 3) {
        ui->BottomButton_CancelClip->setText(QStringLiteral("取消"));
        ui->BottomButton_CommitClip->setText(QStringLiteral("确认"));
    }
    // Return confirms a crop only while one is edited; otherwise the key belongs to the album
    // panel's shortcuts (restore) and must not be taken by an invisible button.
    ui->BottomButton_CommitClip->setShortcut(mode == 3 ? QKeySequence(Qt::Key_Return) : QKeySequence());
}

void PhotoView::setButtonsEnable(bool flag)
{
    ui->BottomButton_Clip->setEnabled(flag && !Config::isLocked);
    ui->BottomButton_Remark->setEnabled(flag && !Config::isLocked);
}

void PhotoView::setLocked()
{
    setButtonsEnable(!Config::isLocked);
}

// ---- navigation and slideshow ----------------------------------------------------------

void PhotoView::on_BottomButton_Next_clicked()
{
    if (!isShownImage())
        return;
    ImageData::getInstance()->iteratorMoveNext();
    showImage();
}

void PhotoView::on_BottomButton_Pre_clicked()
{
    if (!isShownImage())
        return;
    ImageData::getInstance()->iteratorMovePre();
    showImage();
}

void PhotoView::on_BottomButton_Play_Stop_clicked()
{
    if (!isShownImage())
        return;
    if (playTimer.isActive()) {
        stopTimerAcitve();
        return;
    }
    on_BottomButton_Next_clicked();
    ui->BottomButton_Play_Stop->setText(QStringLiteral("停止"));
    slideStart = ImageData::getInstance()->getCurrentImage().GetImageName();
    playTimer.start(Config::play_speed);
}

void PhotoView::onTimer()
{
    if (ImageData::getInstance()->iteratorMoveNextToEnd(slideStart)) {
        stopTimerAcitve();
        showLastOneNotice();
    }
    showImage();
}

void PhotoView::showLastOneNotice()
{
    delete lastOneLabel.data();
    lastOneLabel = showBriefWord(QStringLiteral("已经是最后一张了"), QStringLiteral("lastOneLabel"), 0.75);
}

QLabel *PhotoView::showBriefWord(const QString &text, const QString &objectName, double height)
{
    // The word goes by itself; the viewer does not wait for it in a loop of its own, which would
    // let anything run under a half-finished step.
    auto *label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setWindowFlags(label->windowFlags() | Qt::FramelessWindowHint);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QString::fromUtf8(kLastOneStyle));
    const QPoint place = imageEditer->mapTo(
        this, QPoint(int(imageEditer->width() * 0.5 - 75), int(imageEditer->height() * height)));
    label->setGeometry(QRect(place, QSize(150, 30)));
    label->show();
    label->raise();
    QTimer::singleShot(1000, label, [label] {
        label->hide();
        label->deleteLater();
    });
    return label;
}

bool PhotoView::refusedWhileLoading()
{
    if (currentOnCanvas())
        return false;
    // In 只原图 the canvas keeps the photo before until the new one has arrived: the word stands
    // where an operation's notice would, over the middle of the canvas.
    if (pictureAwaited) {
        delete loadingWord.data();
        loadingWord = showBriefWord(QStringLiteral("照片加载中，请稍候"), QStringLiteral("loadingWord"), 0.5);
    }
    return true;
}

void PhotoView::stopTimerAcitve()
{
    ui->BottomButton_Play_Stop->setText(QStringLiteral("播放"));
    playTimer.stop();
    slideshowPaused = false;
}

void PhotoView::pauseSlideshow()
{
    if (!playTimer.isActive())
        return;
    playTimer.stop();
    slideshowPaused = true;
}

void PhotoView::resumeSlideshow()
{
    // A show stopped meanwhile (by its button, another album, the end) stays stopped.
    if (!slideshowPaused)
        return;
    slideshowPaused = false;
    if (isShownImage())
        playTimer.start(Config::play_speed);
    else
        stopTimerAcitve();
}

void PhotoView::on_BottomButton_PlaySpeed_clicked()
{
    if (isShownImage() && playTimer.isActive())
        stopTimerAcitve();
    auto *speed = new PlaySpeedDialog(nullptr);
    speed->setAttribute(Qt::WA_DeleteOnClose);
    speed->show();
}

// ---- zoom, counter, events ---------------------------------------------------------------

void PhotoView::on_BottomButton_ScaleBig_clicked()
{
    if (!isShownImage())
        return;
    // A thumbnail is not enlarged: the photo itself comes first.
    if (fullSizeShown)
        imageEditer->scaleLarge();
    else
        showBigPhoto();
}

void PhotoView::on_BottomButton_ScaleSmall_clicked()
{
    if (isShownImage())
        imageEditer->scaleSmall();
}

void PhotoView::slt_photoNumLabVisible(bool visible)
{
    if (!visible) {
        countLabel->hide();
        return;
    }
    ImageData *library = ImageData::getInstance();
    countLabel->setText(QString::number(library->getCurrentIndex() + 1) + QLatin1Char('/')
        + QString::number(library->getChengPinImgs()) + QLatin1Char('/')
        + QString::number(library->getDeletedImgs()));
    countLabel->show();
    countLabel->raise();
}

void PhotoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (fullBarWidth > 0 && (ui->w_btom->width() < fullBarWidth) != barFolded)
        foldBar(!barFolded);
    const QPoint place = mapTo(window(), QPoint(event->size().width() - 100, 10));
    countLabel->setGeometry(QRect(place, QSize(100, 30)));
}

bool PhotoView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != imageEditer || viewState != 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        showFullScreenPhotoView();
        return true;
    case QEvent::Wheel:
        if (static_cast<QWheelEvent *>(event)->angleDelta().y() > 0)
            on_BottomButton_ScaleBig_clicked();
        else
            on_BottomButton_ScaleSmall_clicked();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
