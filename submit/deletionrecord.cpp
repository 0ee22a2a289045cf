#include "submit/deletionrecord.h"

#include "core/config.h"
#include "core/formpost.h"
#include "submit/resultbody.h"
#include "submit/submitlogging.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

DeletionRecord::DeletionRecord()
    : manager(new QNetworkAccessManager(this))
{
    connect(manager, &QNetworkAccessManager::finished, this, &DeletionRecord::queryDelImgLogCallBack);
}

DeletionRecord *DeletionRecord::send()
{
    auto *record = new DeletionRecord;
    // The address carries the token as well; the server reads it from the body.
    FormPost::send(
        record->manager, Config::url_del_img, ResultBody::orderQuery(), QStringLiteral("del img log"));
    return record;
}

void DeletionRecord::queryDelImgLogCallBack(QNetworkReply *reply)
{
    reply->deleteLater();
    deleteLater();
    // Nobody waits for this answer, so a failure is only written down.
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcSubmit).noquote()
            << "deletion record not delivered:" << FormPost::maskedUrl(reply->errorString());
        return;
    }
    const QJsonObject object = FormPost::object(reply->readAll()).value_or(QJsonObject());
    if (!FormPost::isSuccess(object))
        qCWarning(lcSubmit).noquote()
            << "deletion record refused:" << FormPost::text(object, QStringLiteral("message"));
}
