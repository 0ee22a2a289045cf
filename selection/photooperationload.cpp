// The album panel's loading road: photo information, the order folder and its thumbnail folders,
// and the write-back of one photo's information.

#include "selection/photooperation.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "selection/photoinformation.h"
#include "selection/selectionlogging.h"

#include <QNetworkReply>

void PhotoOperation::sendForm(const QString &url, const QByteArray &body, const QString &label,
    void (PhotoOperation::*slot)(QNetworkReply *))
{
    QNetworkReply *reply = FormPost::send(manager, url, body, label);
    // Bound to the panel: a reply that arrives after the panel is gone is not handled. Its
    // deletion is asked for first, since a box in the slot may see the panel and its replies go.
    connect(reply, &QNetworkReply::finished, this, [this, reply, slot] {
        reply->deleteLater();
        (this->*slot)(reply);
    });
}

void PhotoOperation::getPicInfo()
{
    sendForm(Config::url_query_picinfo, orderFields(), QStringLiteral("picCut info"),
        &PhotoOperation::queryPicInfoCallBack);
}

void PhotoOperation::queryPicInfoCallBack(QNetworkReply *reply)
{
    const FormPost::Reply judged
        = FormPost::judge(reply, QStringLiteral("查询裁剪信息错误："), QStringLiteral("picCut info"));
    if (!judged.ok())
        return;
    applyPhotoInformation(PhotoInformation::fromReply(judged.object));
    getPicPath();
}

void PhotoOperation::applyPhotoInformation(const PhotoInformation &information)
{
    testVideoPaths = information.testVideoPaths;
    retouchVideoPaths = information.retouchVideoPaths;
    ImageData::changedImages = information.records;
}

void PhotoOperation::getPicPath()
{
    if (!ProductData::localOrderPath.isEmpty()) {
        confirmOrderFolder(ProductData::localOrderPath);
        startSelectImage();
        return;
    }
    sendForm(Config::url_query_orderpicpath, orderFields(), QStringLiteral("order picture path"),
        &PhotoOperation::queryCallBack);
}

void PhotoOperation::queryCallBack(QNetworkReply *reply)
{
    const FormPost::Reply judged
        = FormPost::judge(reply, QStringLiteral("获取订单路径错误："), QStringLiteral("订单路径数据："));
    if (!judged.ok())
        return;
    const QString serverPath = FormPost::text(judged.object, QStringLiteral("picpath"));
    // The first two characters stay as they are: they mark a share path (\\server\share).
    const QString slashed
        = serverPath.left(2) + QString(serverPath.mid(2)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString mapped = Config::returnPicPath(slashed);

    // The mapping refuses what would leave the share, dot parts included; what remains must name a
    // real folder.
    const bool usable
        = !mapped.isEmpty() && serverPath != QLatin1String("\\\\") && FileOperation::isDirExist(mapped);
    if (!usable) {
        const QString shown = mapped.isEmpty() ? slashed : mapped;
        MessageBox::information(nullptr, QStringLiteral("温馨提示"),
            QStringLiteral("订单路径<font color=\"blue\">") + shown.toHtmlEscaped()
                + QStringLiteral("</font>打开失败，请检查路径是否正确！"));
        return;
    }
    confirmOrderFolder(mapped);
    startSelectImage();
}

void PhotoOperation::confirmOrderFolder(const QString &folder)
{
    // Every folder name is appended to the order folder directly; without the separator the
    // thumbnail folders would be made beside the order instead of inside it.
    m_orderFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    DirServer::setOrderPath(m_orderFolder);
}

void PhotoOperation::startSelectImage()
{
    createOrderDirIfNotExist();
    showWhichType(currentType);
}

void PhotoOperation::createOrderDirIfNotExist()
{
    if (m_orderFolder.isEmpty())
        return;
    const QPair<QString, const char *> folders[] = {
        { DirServer::getOriginalImageThumbPath100(), "创建毛底缩略图目录" },
        { DirServer::getOriginalImageSmallThumbPath(), "创建毛底缩略图目录" },
        { DirServer::getOriginalImageMidThumbPath(), "创建毛底缩略图目录" },
        { DirServer::getDesignImageThumbPath100(), "创建设计缩略图目录" },
        { DirServer::getDesignImageSmallThumbPath(), "创建设计缩略图目录" },
        { DirServer::getDesignImageMidThumbPath(), "创建设计缩略图目录" },
        { DirServer::getFineImageThumbPath100(), "创建缩略图目录" },
        { DirServer::getFineImageSmallThumbPath(), "创建缩略图目录" },
        { DirServer::getFineImageMidThumbPath(), "创建缩略图目录" },
    };
    for (const auto &folder : folders) {
        if (FileOperation::isDirExist(folder.first))
            continue;
        qCDebug(lcSelection).noquote() << QString::fromUtf8(folder.second);
        // Made whether or not the log is on: a logging statement's arguments are not always run.
        const bool made = FileOperation::makeDir(folder.first);
        qCDebug(lcSelection) << made;
    }
}

void PhotoOperation::postPicInfo(QString picname, QString descr, QRect rect, bool ellipse)
{
    // A photo without crop carries the 1 x 1 rectangle at the origin; the server knows it as 0.
    const QRect sent = rect.width() <= 1 && rect.height() <= 1 ? QRect(0, 0, 0, 0) : rect;
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", Config::order_id)
                                .add("shopid", Config::shop_id)
                                .add("picname", picname)
                                .add("descr", descr)
                                .add("picx", QString::number(sent.x()))
                                .add("picy", QString::number(sent.y()))
                                .add("picwidth", QString::number(sent.width()))
                                .add("picheight", QString::number(sent.height()))
                                .add("companyid", Config::super_id)
                                .add("order_sample_infoid", Config::order_sample_infoid)
                                .add("pictype", ellipse ? QStringLiteral("1") : QStringLiteral("0"));
    sendForm(Config::url_post_picinfo, body, QStringLiteral("picture record"),
        &PhotoOperation::queryPostPicInfoCallBack);
}

void PhotoOperation::queryPostPicInfoCallBack(QNetworkReply *reply)
{
    FormPost::judge(reply, QStringLiteral("提交裁剪信息错误："), QStringLiteral("picture record"));
}

void PhotoOperation::queryCallBackLog(QNetworkReply *reply)
{
    // The move log is written and forgotten: neither a failure nor a refusal is shown. An error
    // text names the address, and the address carries the token.
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcSelection).noquote() << "move log not stored:" << FormPost::maskedUrl(reply->errorString());
        return;
    }
    reply->readAll();
}

void PhotoOperation::onClipChanged(const QString &name)
{
    // The photo the viewer changed, by name: the library's position may name another by now.
    const Image photo = ImageData::getInstance()->getFineImage(name, SELE_ALL);
    if (photo.GetImageName().isEmpty())
        return;
    postPicInfo(photo.GetImageName(), photo.GetStrneed(), photo.GetTrimrc(), photo.isEllipse());
    refreshThumb(QStringList { photo.GetImageName() });
    refreshWholeTable();
}

void PhotoOperation::onRemarkChanged(const QString &name)
{
    const Image photo = ImageData::getInstance()->getFineImage(name, SELE_ALL);
    if (photo.GetImageName().isEmpty())
        return;
    postPicInfo(photo.GetImageName(), photo.GetStrneed(), photo.GetTrimrc(), photo.isEllipse());
    refreshWholeTable();
}
