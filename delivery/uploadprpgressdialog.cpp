/*
 * Runs a one-bar uploader that sends the order's fine images one after another through
 * UploadRequest. The constructor counts marks and crops and fills the summary, or switches to a
 * confirm-only state when the photo folder is missing or no photo is chosen. The main button's
 * text decides what a click does. Each finished reply either advances currentIndex and starts the
 * next file, or stops on that file until the user presses the button again.
 */
#include "delivery/uploadprpgressdialog.h"

#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "delivery/deliverylogging.h"
#include "delivery/uploadrequest.h"
#include "delivery/uploadtransport.h"
#include "photos/imagedata.h"
#include "ui_uploadprpgressdialog.h"

#include <QDir>

namespace
{
// Counts only *.jpg files directly inside the folder; a folder that does not exist counts as zero
// rather than failing.
int jpgCount(const QString &folder)
{
    if (!FileOperation::isDirExist(folder))
        return 0;
    return QDir(FileOperation::existingPath(folder))
        .entryList({ QStringLiteral("*.jpg") }, QDir::Files)
        .size();
}
} // namespace

UpLoadPrpgressDialog::UpLoadPrpgressDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::UpLoadPrpgressDialog)
{
    ui->setupUi(this);
    Qt::WindowFlags flags = windowFlags();
    // Takes away the title bar's close and help buttons; pushButton_2 stays hidden unless the
    // confirm-only state shows it.
    flags &= ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
    setWindowTitle(QStringLiteral("上传照片"));
    manager = new UploadTransport(this);
    ui->pushButton_2->hide();

    const int marks = jpgCount(DirServer::getMarkerPath());
    const int crops = jpgCount(DirServer::getClipThumbPath());
    // Turns the dialog into a yes/no question: it hides the bar, renames the main button to "确定",
    // which on_pushButton_clicked treats as going on, and shows the second button, which only
    // closes.
    const auto confirmOnly = [this](const QString &text) {
        ui->progressBar->hide();
        ui->label->setText(text);
        ui->pushButton->setText(QStringLiteral("确定"));
        ui->pushButton_2->show();
    };
    // Without the photo folder nothing is loaded, so fileList stays empty and totalCount stays
    // zero.
    if (!FileOperation::isDirExist(DirServer::getFineImagePath())) {
        confirmOnly(QStringLiteral("未找到照片存储路径，确定要继续提交吗？"));
        return;
    }
    fileList = ImageData::getInstance()->getFine100Image();
    totalCount = fileList.size();
    setValue(totalCount, 0);
    // The finished count is derived by subtraction: for example, 20 files with 3 marks and 2 crops
    // show 15 finished.
    ui->label_3->setText(QStringLiteral("照片总计:") + QString::number(totalCount)
        + QStringLiteral("张,成品:") + QString::number(totalCount - marks - crops)
        + QStringLiteral("张,标注:") + QString::number(marks) + QStringLiteral("张,裁剪:")
        + QString::number(crops) + QStringLiteral("张"));
    if (totalCount == 0)
        confirmOnly(QStringLiteral("订单未选择照片，确定要继续提交吗？"));
}

UpLoadPrpgressDialog::~UpLoadPrpgressDialog()
{
    // Detaches this dialog from a request still running, so no reply slot is called on a destroyed
    // dialog; a null request is ignored.
    UploadRequest::abandon(currentReply, this);
    currentReply = nullptr;
    delete ui;
}

void UpLoadPrpgressDialog::setValue(int max, int value)
{
    ui->progressBar->setMaximum(max);
    ui->progressBar->setValue(value);
    ui->label->setText(QString::number(value) + QLatin1Char('/') + QString::number(max));
    // Reaching the maximum closes the window, so after the last file's reply the window closes
    // before upLoadSuccess is emitted.
    if (value == ui->progressBar->maximum())
        close();
}

void UpLoadPrpgressDialog::on_pushButton_2_clicked()
{
    close();
}

void UpLoadPrpgressDialog::on_pushButton_clicked()
{
    const QString text = ui->pushButton->text();
    // The text doubles as state: "确定" appears only in the confirm-only state, and while "正在上传" is
    // shown a click matches nothing, so a second request cannot start.
    if (text == QStringLiteral("确定")) {
        emit upLoadSuccess();
        close();
    } else if ((text == QStringLiteral("开始上传") || text == QStringLiteral("重新上传"))
        && currentIndex < fileList.size()) {
        startUpload(fileList.at(currentIndex));
    }
}

void UpLoadPrpgressDialog::startUpload(QString path)
{
    ui->pushButton->setText(QStringLiteral("正在上传"));
    ui->label_2->hide();
    // A file that cannot be read fails its request without anything being posted.
    currentReply = UploadRequest::post(manager, path, currentIndex);
    connect(currentReply, &UploadRequest::errorOccurred, this, &UpLoadPrpgressDialog::upLoadError);
    connect(currentReply, &UploadRequest::uploadProgress, this, &UpLoadPrpgressDialog::uploadProcess);
    connect(currentReply, &UploadRequest::finished, this, &UpLoadPrpgressDialog::slot_requestFinished);
}

void UpLoadPrpgressDialog::uploadProcess(qint64 bytesReceived, qint64 bytesTotal)
{
    qCDebug(lcDelivery) << "上传进度===" << bytesReceived << bytesTotal;
}

void UpLoadPrpgressDialog::upLoadError(QNetworkReply::NetworkError code)
{
    // A failed request emits errorOccurred and then finished, so showFailure runs twice and sets
    // the same text both times.
    showFailure();
    qCDebug(lcDelivery) << "上传失败===" << code;
}

void UpLoadPrpgressDialog::showFailure()
{
    // currentIndex is zero-based, so the label shows the file's one-based position.
    ui->label_2->setText(
        QStringLiteral("第") + QString::number(currentIndex + 1) + QStringLiteral("上传失败"));
    ui->label_2->show();
    ui->pushButton->setText(QStringLiteral("重新上传"));
}

void UpLoadPrpgressDialog::slot_requestFinished()
{
    UploadRequest *reply = currentReply;
    currentReply = nullptr;
    if (!reply)
        return;
    // The request is deleted later, not now, because this slot runs from that request's own
    // finished signal.
    reply->deleteLater();
    // A file counts as sent only when the reply says so, as in the list uploader; an HTTP error
    // with a JSON body is still a failure.
    if (!UploadRequest::succeeded(reply->error(), reply->httpStatus(), reply->readAll())) {
        qCDebug(lcDelivery).noquote() << "上传失败:" << reply->errorString();
        showFailure();
        return;
    }
    // Only a successful reply moves on; a failed one leaves currentIndex on the same file, so the
    // retry sends it again.
    ++currentIndex;
    setValue(totalCount, currentIndex);
    if (currentIndex < totalCount)
        startUpload(fileList.at(currentIndex));
    else
        emit upLoadSuccess();
}
