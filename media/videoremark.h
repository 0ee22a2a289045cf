#pragma once

#include <QString>
#include <QWidget>

class QByteArray;
class QNetworkAccessManager;
class QNetworkReply;

namespace Ui
{
class VideoRemark;
}

// The studio server's text remark on one video of the open order, read when the window opens and
// saved by 确定. The video is bound by name and remark type when the window is filled.
class VideoRemark : public QWidget
{
    Q_OBJECT
public:
    explicit VideoRemark(QWidget *parent = nullptr);
    ~VideoRemark() override;

    // The video's file name (extension lower-cased) and its list: 1 trial-shoot, 2 retouched.
    void setData(QString videoName, int type);
    void requestRemark();
    void postRemark();

private slots:
    void queryVideoRemarkReply(QNetworkReply *reply);
    void postVideoRemarkReply(QNetworkReply *reply);
    void on_pushButton_clicked();

private:
    // Each request gets a manager of its own, owned by the window, so a reply never outlives it.
    void post(const QString &url, const QByteArray &body, void (VideoRemark::*replySlot)(QNetworkReply *),
        const QString &label);

    QNetworkAccessManager *manager;
    QString videoName;
    int remarkType = 0;
    Ui::VideoRemark *ui;
};
