#pragma once

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// Tells the server that the opened order's rejected photos were deleted by the signed-in user.
// The record lives on its own, without a parent, until its reply is in: the submission window
// usually closes before that.
class DeletionRecord : public QObject
{
    Q_OBJECT
public:
    // Posts the record for the order in Config at the time of the call.
    static DeletionRecord *send();

private slots:
    void queryDelImgLogCallBack(QNetworkReply *reply);

private:
    DeletionRecord();

    QNetworkAccessManager *manager;
};
