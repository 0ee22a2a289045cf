/*
 * Loads and saves the remark of one named video for the open order. setData binds the video and
 * its type and queries the server at once; the reply fills the text box unless the user has
 * already begun editing. The save button posts the box's text together with the order, shop, type
 * and super ids, and a successful answer confirms and closes the window. Both requests go through
 * post, which wires each reply to the slot meant for it.
 */
#include "media/videoremark.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "media/medialogging.h"

#include "ui_videoremark.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace
{
const QString FailurePrefix = QStringLiteral("照片备注获取异常：");
}

VideoRemark::VideoRemark(QWidget *parent)
    : QWidget(parent)
    , manager(new QNetworkAccessManager(this))
    , ui(new Ui::VideoRemark)
{
    ui->setupUi(this);
}

VideoRemark::~VideoRemark()
{
    delete manager;
    delete ui;
}

void VideoRemark::setData(QString name, int type)
{
    // The title is set before the query, so the window names its video while the reply is still
    // pending.
    setWindowTitle(QStringLiteral("备注：") + name);
    videoName = name;
    remarkType = type;
    requestRemark();
}

void VideoRemark::post(const QString &url, const QByteArray &body,
    void (VideoRemark::*replySlot)(QNetworkReply *), const QString &label)
{
    // Every call replaces the member with a fresh manager, so each request's finished signal
    // reaches only the slot given for that request.
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, replySlot);
    // A remark is the customer's own words: its requests and replies stay out of the log.
    FormPost::send(manager, url, body, label);
}

void VideoRemark::requestRemark()
{
    qCDebug(lcMedia) << "type:" << remarkType;
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", Config::order_id)
                                .add("shopid", Config::shop_id)
                                .add("type", QString::number(remarkType))
                                .add("superid", Config::super_id)
                                .add("videoname", videoName);
    post(Config::url_query_video, body, &VideoRemark::queryVideoRemarkReply,
        QStringLiteral("queryvideoremark"));
}

void VideoRemark::queryVideoRemarkReply(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(reply, FailurePrefix, QString(), true);
    // A failed or rejected reply leaves the text box as it is.
    if (!answer.ok())
        return;
    // The user may have begun typing while the query was under way; what they typed wins.
    if (ui->textEdit->document()->isModified()) {
        qCDebug(lcMedia) << "remark of" << videoName << "arrived after editing began; kept the typed text";
        return;
    }
    const QJsonObject remark = answer.object.value(QStringLiteral("remark")).toObject();
    // Shown as the plain text it is saved as, so markup in a remark is neither run nor lost.
    ui->textEdit->setPlainText(FormPost::text(remark, QStringLiteral("content")));
    // Clearing the modified flag after loading means only edits the user makes afterwards count as
    // typing when a later reply arrives.
    ui->textEdit->document()->setModified(false);
}

void VideoRemark::on_pushButton_clicked()
{
    // Text made only of spaces is not empty, so it passes this check and is posted.
    if (ui->textEdit->toPlainText().isEmpty()) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("请输入视频备注"),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    postRemark();
}

void VideoRemark::postRemark()
{
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", Config::order_id)
                                .add("shopid", Config::shop_id)
                                .add("videoname", videoName)
                                .add("content", ui->textEdit->toPlainText())
                                .add("type", QString::number(remarkType))
                                .add("superid", Config::super_id);
    post(Config::url_post_video, body, &VideoRemark::postVideoRemarkReply, QStringLiteral("postvideoremark"));
}

void VideoRemark::postVideoRemarkReply(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(reply, FailurePrefix, QString(), true);
    if (!answer.ok())
        return;
    MessageBox::information(
        nullptr, QStringLiteral("提醒"), QStringLiteral("备注修改成功"), QMessageBox::Ok, QMessageBox::Ok);
    // Closing only after the server confirms keeps the typed text on screen when saving fails.
    close();
}
