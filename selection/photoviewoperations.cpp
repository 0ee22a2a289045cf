// The viewer's operations on the current photo: crop, turns and their save, the upright pass,
// the retouch requirement, comparison, deleting by key and the delete notices, full screen, the
// room template with its drag preview, and adding the photo to the product panel.

#include "selection/photoview.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/messagebox.h"
#include "core/movicedialog.h"
#include "core/progresswindow.h"
#include "core/tipdialog.h"
#include "photos/fullscreenview.h"
#include "photos/imagedata.h"
#include "photos/imageediter.h"
#include "photos/imageoperation.h"
#include "photos/openglwidget.h"
#include "photos/thumbnailthread.h"
#include "selection/addfrontdlg.h"
#include "selection/finishedphoto.h"
#include "selection/selectionlogging.h"

#include "ui_photoview.h"

#include <QKeyEvent>
#include <QThreadPool>

namespace
{
const char *const kAssignedPhoto = "照片已指定制作，无法移至汰片";
// The crop thumbnail beside the photo's crop, as the sheets and the uploader read it.
const int kCropThumbSize = 88;

// A photo without crop: the default crop of a photo value.
QRect noCrop()
{
    return Image().GetTrimrc();
}

bool isFinishedAlbum()
{
    return ImageData::getInstance()->getType() == PHOTO_FINE;
}
} // namespace

// ---- crop -----------------------------------------------------------------------------------

void PhotoView::on_BottomButton_Clip_clicked()
{
    if (Config::isLocked || !isFinishedAlbum() || refusedWhileLoading())
        return;
    showLeftImage();
    trimDlg.setModal(true);
    trimDlg.move(mapToGlobal(QPoint(ui->imagescroll->width() + 15, int(ui->imagescroll->height() * 0.4))));
    trimDlg.show();
}

void PhotoView::onReceiveClipSize(int width, int height, bool isEllipse)
{
    if (!currentOnCanvas() || Config::isLocked)
        return;
    setBottomButtonEnable(3);
    viewState = 2;
    showCanvas();
    // A size below 1 has no aspect: it is only the chooser's "取消裁剪", whose cancel follows at
    // once and removes the crop.
    if (width < 1 || height < 1)
        return;
    if (isEllipse)
        imageEditer->startCircleClip(width, height);
    else
        imageEditer->startClip(width, height);
}

void PhotoView::on_BottomButton_CommitClip_clicked()
{
    if (viewState != 2 || !currentOnCanvas())
        return;
    // Entered by a size without aspect: there is no frame to commit.
    if (imageEditer->mode() != 1 && imageEditer->mode() != 4) {
        showLeftImage();
        return;
    }
    const QRect crop = imageEditer->getClipRectToThousand();
    const bool ellipse = imageEditer->isEllipse();
    const QString name = currentName;
    FinishedPhoto::edit(name, [crop, ellipse](Image &photo) { photo.setClipRect(crop, ellipse); });
    showLeftImage();
    emit sendClipChanged(name);
    emit updateProductThumb();
    QThreadPool::globalInstance()->start(
        new ThumbnailThread(ImageData::getInstance()->getFineImage(name, SELE_ALL), this, kCropThumbSize));
}

void PhotoView::on_BottomButton_CancelClip_clicked()
{
    if (viewState != 2 || !currentOnCanvas())
        return;
    const QString name = currentName;
    FinishedPhoto::edit(name, [](Image &photo) { photo.setClipRect(noCrop(), false); });
    const QString thumb = DirServer::getClipThumbPath() + name;
    if (FileOperation::isFileExist(thumb) && DirServer::isCopyInOrder(DirServer::getOrderPath(), thumb))
        FileOperation::removeFile(thumb);
    showLeftImage();
    emit sendClipChanged(name);
    emit updateProductThumb();
}

// ---- turns ----------------------------------------------------------------------------------

void PhotoView::on_BottomButton_RotateClockWise_clicked()
{
    if (viewState != 0 || refusedWhileLoading())
        return;
    imageEditer->rotateClockWise();
    lastTurn = 0;
}

void PhotoView::on_BottomButton_RotateAntiClockWise_clicked()
{
    if (viewState != 0 || refusedWhileLoading())
        return;
    imageEditer->rotateAntiClockWise();
    lastTurn = 1;
}

void PhotoView::on_rotateSaveBtn_clicked()
{
    if (Config::isLocked || !rotatingName.isEmpty() || refusedWhileLoading())
        return;
    // A whole number of turns leaves the photo as it is: nothing is rewritten.
    if (imageEditer->roll_angle() % 360 == 0)
        return;
    rotatingName = currentName;
    ui->rotateSaveBtn->setText(QStringLiteral("处理中..."));
    ui->rotateSaveBtn->setEnabled(false);
    // The canvas pins the files of the photo it shows before the job leaves for the pool, and
    // writes each through a checked temporary file.
    imageEditer->saveRotation(lastTurn);
}

void PhotoView::rotateImgFinishSlot()
{
    const QString turned = rotatingName;
    rotatingName.clear();
    ui->rotateSaveBtn->setText(QStringLiteral("旋转保存"));
    ui->rotateSaveBtn->setEnabled(true);
    showImage();
    // The album panel redraws the row of the photo that was turned, if it is still the current one.
    ImageData *library = ImageData::getInstance();
    if (!turned.isEmpty() && library->getCurrentImage().GetImageName() == turned)
        emit sendUpdateRotateImg(library->getCurrentIndex());
}

// ---- make all upright ------------------------------------------------------------------------

void PhotoView::on_BottomButton_AllPhotoForward_clicked()
{
    if (Config::isLocked || !isFinishedAlbum() || uprightDone < uprightTotal)
        return;
    const QList<Image> &photos = ImageData::getInstance()->getImagelist(SELE_ALL);
    if (photos.isEmpty())
        return;
    uprightNames.clear();
    uprightLeft.clear();
    for (const Image &photo : photos)
        uprightNames.append(photo.GetImageName());
    uprightDone = 0;
    uprightTotal = uprightNames.size();
    progressWindow->show();
    progressWindow->setValue(uprightTotal, 0);
    // The job takes its own copy of the album as it stands now.
    QThreadPool::globalInstance()->start(new ThumbnailThread(10, this));
}

void PhotoView::phototoupOneFinishSlot(bool ischange, QPixmap pic)
{
    if (uprightDone >= uprightTotal)
        return;
    const int row = uprightDone;
    const QString reported = ThumbnailThread::replyFileName();
    // The album panel's row is a position: it is refreshed only while that row still shows the
    // photo the report is about.
    const QList<Image> &photos = ImageData::getInstance()->getImagelist(SELE_ALL);
    const bool rowShowsIt = isFinishedAlbum() && row < photos.size()
        && photos.at(row).GetImageName() == uprightNames.value(row)
        && (reported.isEmpty() || reported == uprightNames.value(row));
    if (ischange && rowShowsIt)
        emit sendUpdateThumbIconOneRefresh(row, pic);
    const QString note = ThumbnailThread::replyNote();
    if (!note.isEmpty())
        uprightLeft.append(
            (reported.isEmpty() ? uprightNames.value(row) : reported) + QStringLiteral("：") + note);
    ++uprightDone;
    progressWindow->setValue(uprightTotal, uprightDone);
    if (uprightDone == uprightTotal) {
        progressWindow->hide();
        showImage();
        // One word for the whole pass: the photos left as they were, and why.
        if (!uprightLeft.isEmpty())
            MessageBox::information(this, QStringLiteral("警告"),
                QStringLiteral("以下照片保持原样：\n") + uprightLeft.join(QLatin1Char('\n')));
    }
}

// ---- retouch requirement -----------------------------------------------------------------------

void PhotoView::on_BottomButton_Remark_clicked()
{
    if (!currentOnCanvas() || Config::isLocked || !isFinishedAlbum())
        return;
    auto *editor = new addFrontDlg(nullptr);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &addFrontDlg::sendNeedMessage, this, &PhotoView::receiveNeedMessage);
    // The editor holds the application while it is open: one at a time, for this photo.
    remarkName = currentName;
    editor->show();
    editor->setData(shownImage, currentName);
}

void PhotoView::receiveNeedMessage()
{
    emit sendRemarkChanged(remarkName);
}

// ---- comparison ----------------------------------------------------------------------------------

void PhotoView::showComparePic()
{
    if (!currentOnCanvas() || viewState != 0)
        return;
    viewState = 1;
    showCanvas();
    imageEditer->showCompare(photoOnScreen().GetCompareImagePath());
    setBottomButtonEnable(5);
}

void PhotoView::showComparePic(QStringList paths)
{
    if (!currentOnCanvas() || (viewState != 0 && viewState != 1))
        return;
    viewState = 1;
    showCanvas();
    imageEditer->showCompare(QList<QString>(paths));
    setBottomButtonEnable(5);
}

// ---- deleting by key and the delete notices --------------------------------------------------

void PhotoView::keyPressEvent(QKeyEvent *event)
{
    // The viewer keeps every key to itself; only the delete shortcut acts.
    event->accept();
    if (!Config::matchesShortcut(8, int(event->modifiers()), event->key()))
        return;
    // The photo on screen is the one deleted, wherever the library's position stands; while
    // another photo's picture still stands in for it, nothing is.
    if (refusedWhileLoading())
        return;
    const Image current = photoOnScreen();
    if (current.GetImageName().isEmpty())
        return;
    if (current.GetPicType() == PHOTO_DESIGN) {
        deleteDesignImage();
        return;
    }
    if (currentType == PHOTO_RAW && !Config::isDelOrigin) {
        MessageBox::information(
            nullptr, QStringLiteral("警告"), QStringLiteral("无权限删除，请和后台管理员联系"));
        return;
    }
    if (Config::isLocked)
        return;
    switch (ImageData::getInstance()->getType()) {
    case PHOTO_FINE:
        // The slideshow waits from the press until the notice has gone: the photo pressed is
        // the photo moved, and no step runs under the question or the notice.
        pauseSlideshow();
        if (Config::isDelWarn
            && MessageBox::question(
                   this, QStringLiteral("提示"), QStringLiteral("确定要将选中的照片移至 汰片 吗？"))
                != QMessageBox::Yes) {
            resumeSlideshow();
            return;
        }
        deleteFineImage(current.GetImageName());
        break;
    case PHOTO_RAW:
        deleteOringinalImage();
        break;
    default:
        break;
    }
}

void PhotoView::showCryLabel(bool)
{
    showDeleteNotice(&PhotoView::stopGif);
}

void PhotoView::showCryLabelNew(QStringList)
{
    showDeleteNotice(&PhotoView::stopGifNew);
}

void PhotoView::showDeleteNotice(void (PhotoView::*onEnd)())
{
    const QString text = QStringLiteral("删除成功");
    if (Config::delete_style.isNull() || Config::delete_style == QLatin1String("0")) {
        MoviceDialog::tip = text;
        auto *notice = new MoviceDialog(nullptr);
        notice->setObjectName(QStringLiteral("deleteNotice"));
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setWindowModality(Qt::ApplicationModal);
        notice->move(mapToGlobal(QPoint(width() / 2 - 110, height() / 2)));
        connect(notice, &TimedNotice::finishTipDailog, this, onEnd);
        notice->show();
        return;
    }
    TipDialog::tip = text;
    auto *notice = new TipDialog(this);
    notice->setObjectName(QStringLiteral("deleteNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowModality(Qt::ApplicationModal);
    notice->setFixedSize(ui->imagescroll->width() + 10, ui->imagescroll->height() + 20);
    notice->setStyleSheet(QStringLiteral("background-color: #80000000"));
    connect(notice, &TimedNotice::finishTipDailog, this, onEnd);
    notice->show();
    notice->startAnima();
}

void PhotoView::showAssignedNotice()
{
    TipDialog::tip = QString::fromUtf8(kAssignedPhoto);
    auto *notice = new TipDialog(this);
    notice->setObjectName(QStringLiteral("assignedNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowModality(Qt::ApplicationModal);
    notice->setFixedSize(ui->imagescroll->width() + 10, ui->imagescroll->height() + 20);
    notice->setStyleSheet(QStringLiteral("background-color: #80000000"));
    connect(notice, &TimedNotice::finishTipDailog, this, &PhotoView::stopGif);
    notice->show();
    notice->startAnima();
}

void PhotoView::stopGif()
{
    resumeSlideshow();
}

void PhotoView::stopGifNew()
{
    emit sendAnimalStopDeleteIMG();
}

void PhotoView::finishTipDailog() { }

void PhotoView::deleteFineImage(const QString &name)
{
    ImageData *library = ImageData::getInstance();
    // The question may have run an event loop: the photo pressed is looked up again by its name.
    if (Config::isLocked || !library->moveToName(name)) {
        resumeSlideshow();
        return;
    }
    // A photo in use is refused before anything is announced: "删除成功" never precedes a refusal.
    if (!library->currentElement()->getProductId().isEmpty()) {
        showAssignedNotice();
        return;
    }
    const QStringList moved = library->fineImageToDeleted({ name });
    if (moved.isEmpty()) {
        // The library has said why the photo stayed; nothing is announced.
        resumeSlideshow();
        return;
    }
    emit sendDeleteImage(moved);
    // The library leaves its position just before a photo it took out: one step on shows the
    // photo that followed, or the first after the last.
    library->iteratorMoveNext();
    // A show that started on the moved photo ends when it is back at the photo in its place.
    if (slideStart == name)
        slideStart = library->getCurrentImage().GetImageName();
    showImage();
    // Said once the photo is in 汰片; the paused slideshow goes on when the notice has gone.
    showCryLabel(true);
}

void PhotoView::deleteOringinalImage()
{
    if (Config::isLocked || !Config::isDelOrigin)
        return;
    const QString name = currentName;
    if (MessageBox::question(nullptr, QString(), QStringLiteral("是否删除照片？\n（注意：删除后无法恢复！）"))
        != QMessageBox::Yes)
        return;
    ImageData *library = ImageData::getInstance();
    // The question ran an event loop: the photo on screen must still be the one asked about.
    if (currentName != name || !library->moveToName(name))
        return;
    const QStringList deleted = library->deleteRawImage({ name });
    emit sendDeleteImage(deleted);
    if (!deleted.isEmpty())
        library->iteratorMoveNext();
    showImage();
}

void PhotoView::deleteDesignImage()
{
    if (Config::isLocked || !Config::is_del_design_photo)
        return;
    ImageData *library = ImageData::getInstance();
    const QString name = currentName;
    if (Config::is_del_design_prompt
        && MessageBox::question(
               this, QStringLiteral("提示"), QStringLiteral("确定要删除吗？\n（注意：删除后无法恢复！）"))
            != QMessageBox::Yes)
        return;
    if (currentName != name || !library->moveToName(name))
        return;
    const QStringList moved = library->deleteDesignImage({ name });
    if (!moved.isEmpty()) {
        MoviceDialog::tip = QStringLiteral("删除完成");
        auto *notice = new MoviceDialog(this);
        notice->setObjectName(QStringLiteral("designDeletedNotice"));
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->setWindowModality(Qt::ApplicationModal);
        notice->move(width() / 2 - 110, height() / 2);
        connect(notice, &TimedNotice::finishTipDailog, this, &PhotoView::finishTipDailog);
        notice->show();
        emit sendDeleteImage(moved);
        library->iteratorMoveNext();
    }
    showImage();
}

// ---- full screen --------------------------------------------------------------------------------

void PhotoView::showFullScreenPhotoView()
{
    if (!ImageData::getInstance()->currentElement()) {
        shownImage = QImage();
        return;
    }
    if (!currentOnCanvas())
        return;
    auto *full = new FullScreenView(nullptr);
    full->setAttribute(Qt::WA_DeleteOnClose);
    connect(full, &FullScreenView::updateView, this, &PhotoView::onUpdate);
    full->showFullScreen();
}

void PhotoView::onUpdate(QStringList deletedImageNames)
{
    showImage();
    qCDebug(lcSelection) << "发送全屏关闭，被删除的照片为" << deletedImageNames;
    emit sendUpdateMiddleRefresh(deletedImageNames);
}

// ---- room template and drag preview --------------------------------------------------------------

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

// ---- add to product -----------------------------------------------------------------------------

void PhotoView::on_pb_proadd_clicked()
{
    if (Config::isLocked)
        return;
    if (!isFinishedAlbum()) {
        MessageBox::information(nullptr, QStringLiteral("温馨提示"), QStringLiteral("只能添加成品到产品中"));
        return;
    }
    const Image photo = photoOnScreen();
    if (!currentOnCanvas() || photo.GetPicType() != PHOTO_FINE)
        return;
    emit sendProAddImg({ photo.GetImageName() });
}

void PhotoView::slt_moreMenu_Click(QAction *action)
{
    if (action == allForwardAction)
        on_BottomButton_AllPhotoForward_clicked();
    else if (action == proAddAction)
        on_pb_proadd_clicked();
}
