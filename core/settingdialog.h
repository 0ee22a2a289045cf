#pragma once

#include <QByteArray>
#include <QDialog>

#include "core/formbody.h"

class QNetworkReply;

namespace Ui
{
class SettingDialog;
}

// Shows the studio's picture storage path on the server and stores a new one there.
class SettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingDialog(QWidget *parent = nullptr);
    ~SettingDialog() override;

private slots:
    void on_pushButton_Ok_clicked();
    void on_pushButton_Cancel_clicked();
    void queryPicPathCallBack(QNetworkReply *reply);
    void queryPostCallBack(QNetworkReply *reply);

private:
    void addPostData();
    void postDataFunc(QByteArray &body);
    void postPicPathFunc();
    // One manager per request, owned by the dialog.
    void post(const QString &url, const QByteArray &body, void (SettingDialog::*callBack)(QNetworkReply *),
        const QString &label);
    // The four fields both requests begin with.
    FormBody identityFields() const;

    Ui::SettingDialog *ui;
};
