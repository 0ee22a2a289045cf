#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QNetworkReply>
#include <QStringList>

class UploadRequest;
class UploadTransport;

namespace Ui
{
class UpLoadPrpgressDialog;
}

// A simpler uploader of the same files as UploadPhotoListDialog: one bar counting files, stopping
// at the first failure until the user sends that file again. Nothing opens it; the list uploader
// is the one in use.
class UpLoadPrpgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpLoadPrpgressDialog(QWidget *parent = nullptr);
    ~UpLoadPrpgressDialog() override;

    // The bar's maximum and value; reaching the maximum closes the window.
    void setValue(int max, int value);
    void startUpload(QString path);

signals:
    void upLoadSuccess();
    void upLoad2Success(QJsonObject obj);

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();
    void slot_requestFinished();
    void upLoadError(QNetworkReply::NetworkError code);
    void uploadProcess(qint64 bytesReceived, qint64 bytesTotal);

private:
    void showFailure();

    int totalCount = 0;
    int currentIndex = 0;
    QStringList fileList;
    Ui::UpLoadPrpgressDialog *ui;
    UploadTransport *manager;
    UploadRequest *currentReply = nullptr;
};
