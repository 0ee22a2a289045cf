/*
 * Declares the dialog that writes a shop's staff or products into its stores' N8 folders; the
 * owner fills shopId and stores before a sync button is used.
 */
#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

class N8thread;
class QNetworkAccessManager;
class QNetworkReply;

namespace Ui
{
class N8SyncBaseInfoDialog;
}

// Fetches the shop's staff or products and has them written as N8 XML into every reachable store.
class N8SyncBaseInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit N8SyncBaseInfoDialog(QWidget *parent = nullptr);
    ~N8SyncBaseInfoDialog() override;

    QString shopId;
    // Objects with name and n8path; their count sets the progress range, and each store gets the
    // XML.
    QJsonArray stores;

public slots:
    void on_pb_syncpeo_clicked();
    void on_pb_syncpro_clicked();
    void on_pb_retry_clicked();
    void on_pb_cancel_clicked();
    void query_shopdatas(QNetworkReply *reply);
    void slt_threademit(QJsonObject objc);

private:
    void req_datas();
    void requestFailed(const QString &message);
    void resetWorker();
    void showChoosing();

    QNetworkAccessManager *manager;
    int syncType = 0;
    QString lastError;
    N8thread *worker = nullptr;
    bool requestBusy = false;
    Ui::N8SyncBaseInfoDialog *ui;
    QPointer<QNetworkReply> pendingReply;
    // Raised for each run and compared with the run field of every report.
    int runId = 0;
    QStringList writtenStores;
};
