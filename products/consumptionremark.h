#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;

namespace Ui
{
class ConsumptionRemark;
}

// The order's consumption statement (消费说明): shown as the server holds it, edited, and stored
// with 提交, after which the window closes. The order it stores to is the one it was opened for.
// The panel posts the statement query (queryBody) and hands its reply to openFromReply.
class ConsumptionRemark : public QWidget
{
    Q_OBJECT
public:
    explicit ConsumptionRemark(QWidget *parent = nullptr);
    ~ConsumptionRemark() override;

    // Keeps the order's keys and shows the map's "consumption_statement".
    void refreshRemark(QMap<QString, QString> paras);

    // The statement query of the open order, for Config::url_consumremark_req.
    static QByteArray queryBody();
    // The six keys a window is opened with: the open order's and the statement.
    static QMap<QString, QString> remarkParas(const QString &statement);
    // Judges a statement query reply (its boxes included) and on success shows a new window with
    // the statement; returns it, or null when none opened.
    static ConsumptionRemark *openFromReply(QNetworkReply *reply);

public slots:
    void on_pb_submit_clicked();
    void queryConsumRemarkCallBack(QNetworkReply *reply);

private:
    Ui::ConsumptionRemark *ui;
    QNetworkAccessManager *manager = nullptr;
    QMap<QString, QString> paras;
    bool isSubmitting = false;
};
