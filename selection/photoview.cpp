#include "selection/photoview.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "photos/imagedata.h"
#include "photos/imageediter.h"
#include "photos/imageoperation.h"
#include "photos/openglwidget.h"
#include "photos/thumbnailthread.h"
#include "selection/selectionlogging.h"

#include "ui_photoview.h"

#include <QLabel>
#include <QThreadPool>

namespace
{
const char *const kBlankButton = "QPushButton{background-color:rgba(255, 255, 255, 0);border-style: solid;"
                                 "border-width: 0px;}";
const char *const kPlaceholderButton = "QPushButton{background-color:rgba(255, 255, 255, 0);}";

int scaled(int pixels)
{
    return static_cast<int>(pixels * Config::scaleDpi);
}
} // namespace

PhotoView::PhotoView(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PhotoView)
{
    ui->setupUi(this);
    ui->w_btom->setFixedHeight(scaled(40));
    const QList<QPushButton *> buttons = ui->w_btom->findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setMinimumHeight(scaled(30));
    ui->pushButton_PhotoMode->setMinimumWidth(scaled(55));
    for (QPushButton *button : { ui->BottomButton_PlaySpeed, ui->BottomButton_Play_Stop,
             ui->BottomButton_Clip, ui->BottomButton_CancelClip, ui->BottomButton_CommitClip })
        button->setMinimumWidth(scaled(40));
    for (QPushButton *button :
        { ui->BottomButton_Pre, ui->BottomButton_Next, ui->BottomButton_ScaleBig, ui->BottomButton_ScaleSmall,
            ui->BottomButton_RotateAntiClockWise, ui->BottomButton_RotateClockWise, ui->pb_more })
        button->setMinimumWidth(scaled(30));
    for (QPushButton *button :
        { ui->rotateSaveBtn, ui->BottomButton_AllPhotoForward, ui->BottomButton_Remark, ui->pb_proadd })
        button->setMinimumWidth(scaled(70));

    imageEditer = new ImageEditer(ui->imagescroll);
    imageEditer->setAlignment(Qt::AlignCenter);
    ui->imagescroll->setWidget(imageEditer);
    ui->familyscroll->hide();

    setMouseTracking(true);
    setBottomButtonEnable(0);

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
    delete ui;
}

void PhotoView::showImage()
{
    ui->BottomButton_AllPhotoForward->setVisible(ImageData::getInstance()->getType() == PHOTO_FINE);
    if (ImageData::getInstance()->getImagelist(SELE_ALL).isEmpty())
        return;
    fullSizeShown = false;
    currentName = ImageData::getInstance()->getCurrentImage().GetImageName();
    ++loadToken;
    switch (Config::show_mode) {
    case 0:
        showSmallThenBig();
        break;
    case 1:
        showBigPhoto();
        break;
    case 4:
        showSmallThenMid();
        break;
    default:
        break;
    }
}

void PhotoView::showSmallThenBig()
{
    showSmallPhoto();
    queueLoad(ImageData::getInstance()->getCurrentImage().GetBigImagePath(), true);
}

void PhotoView::showSmallThenMid()
{
    showSmallPhoto();
    const Image current = ImageData::getInstance()->getCurrentImage();
    // An order opened for the first time has no middle previews until its listing has made them;
    // the photo itself stands in, so the first photo is not left blank.
    if (FileOperation::isFileExist(current.GetMiddleImagePath()))
        queueLoad(current.GetMiddleImagePath(), false);
    else
        queueLoad(current.GetBigImagePath(), true);
}

void PhotoView::showBigPhoto()
{
    const QString path = ImageData::getInstance()->getCurrentImage().GetBigImagePath();
    qCDebug(lcSelection) << "大图路径： " << path;
    queueLoad(path, true);
}

void PhotoView::showSmallPhoto()
{
    const QString path = ImageData::getInstance()->getCurrentImage().GetImagePath();
    shownImage = ImageOperation::loadImage(FileOperation::existingPath(path), QSize());
    showLeftImage();
}

void PhotoView::queueLoad(const QString &path, bool isOriginal)
{
    QThreadPool::globalInstance()->start(new ThumbnailThread(this, path, isOriginal, false, loadToken));
}

void PhotoView::loadFinished(QImage img, QString imgPath, bool isOriginal, int token)
{
    // Results of earlier photos, or of another file, arrive late and are dropped.
    if (token != loadToken || img.isNull() || FileOperation::getFileName(imgPath) != currentName)
        return;
    shownImage = img;
    showLeftImage();
    fullSizeShown = isOriginal;
}

void PhotoView::showLeftImage()
{
    if (!isShownImage())
        return;
    const Image current = ImageData::getInstance()->getCurrentImage();
    imageEditer->showImage(shownImage, current.GetImageName(), current.GetTrimrc(), current.GetPicType(),
        current.isEllipse(), 0);
    viewState = 0;
    showCanvas();
    setBottomButtonEnable(1);
}

void PhotoView::showCanvas()
{
    ui->familyscroll->hide();
    ui->imagescroll->show();
}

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

void PhotoView::stopTimerAcitve()
{
    ui->BottomButton_Play_Stop->setText(QStringLiteral("播放"));
    playTimer.stop();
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

// The rejection notice before a move of the album panel comes with the moves themselves.
void PhotoView::showCryLabelNew(QStringList) { }

void PhotoView::showComparePic()
{
    if (!isShownImage() || viewState != 0)
        return;
    viewState = 1;
    showCanvas();
    imageEditer->showCompare(ImageData::getInstance()->getCurrentImage().GetCompareImagePath());
    setBottomButtonEnable(5);
}

void PhotoView::showComparePic(QStringList paths)
{
    if (!isShownImage() || (viewState != 0 && viewState != 1))
        return;
    viewState = 1;
    showCanvas();
    imageEditer->showCompare(QList<QString>(paths));
    setBottomButtonEnable(5);
}

void PhotoView::showFamilyPic(QString &path)
{
    if (!glWidget) {
        glWidget = new OpenGlWidget(nullptr);
        glWidget->setAcceptDrops(true);
        ui->familyscroll->setWidget(glWidget);
        ui->familyscroll->setAlignment(Qt::AlignCenter);
    }
    viewState = 3;
    ui->familyscroll->show();
    ui->imagescroll->hide();
    glWidget->showFamilyModelImage(path);
}

void PhotoView::setImageEditerDragIndex(bool isdrag, QString &path)
{
    // Only a preview on screen can take a dropped photo.
    if (!glWidget)
        return;
    QImage image = ImageOperation::loadImage(FileOperation::existingPath(path), QSize());
    if (image.isNull())
        return;
    glWidget->setIsDrag(isdrag);
    glWidget->receivePhoto(image);
}
