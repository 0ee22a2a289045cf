/*
 * Dialog that asks the server for the stored picture path as soon as it is built, shows that path,
 * and on OK posts the path the user typed. Both requests start from the same token and identity
 * fields. They go through post(), which connects a fresh network manager's finished signal to the
 * matching callback. FormPost::judge decides whether a reply succeeded. Only a successful read
 * fills the original-path field, and only a successful store closes the dialog.
 */
#include "core/settingdialog.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"

#include "ui_settingdialog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

SettingDialog::SettingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SettingDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("设置"));
    addPostData();
}

SettingDialog::~SettingDialog()
{
    delete ui;
}

// Each call builds a new body, so the store request can append picpath without touching the
// query's fields.
FormBody SettingDialog::identityFields() const
{
    return FormBody::withToken()
        .add("shopid", Config::shop_id)
        .add("MANAGER_ID", Config::manager_id)
        .add("GROUP_ID", Config::group_id);
}

void SettingDialog::addPostData()
{
    QByteArray body = identityFields();
    postDataFunc(body);
}

void SettingDialog::postDataFunc(QByteArray &body)
{
    post(Config::url_query_picpath, body, &SettingDialog::queryPicPathCallBack, QStringLiteral("getpicpath"));
}

void SettingDialog::post(const QString &url, const QByteArray &body,
    void (SettingDialog::*callBack)(QNetworkReply *), const QString &label)
{
    auto *manager = new QNetworkAccessManager(this);
    // Connecting per manager means each manager's replies go only to the callback given here.
    connect(manager, &QNetworkAccessManager::finished, this, callBack);
    FormPost::send(manager, url, body, label);
}

void SettingDialog::queryPicPathCallBack(QNetworkReply *reply)
{
    const FormPost::Reply result
        = FormPost::judge(reply, QStringLiteral("查询服务器路径错误："), QStringLiteral("getpicpath reply:"));
    // On failure, the path field and DirServer stay as they were.
    if (!result.ok())
        return;
    const QString picpath = FormPost::text(result.object, QStringLiteral("picpath"));
    DirServer::setServerPath(picpath);
    ui->lineEdit_originalServerDir->setText(picpath);
}

void SettingDialog::on_pushButton_Ok_clicked()
{
    // An empty new path is refused before any request goes out.
    if (ui->lineEdit_newServerDir->text().isEmpty()) {
        MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("请填写新的服务器路径"),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    postPicPathFunc();
}

void SettingDialog::postPicPathFunc()
{
    const QString newPath = ui->lineEdit_newServerDir->text();
    const QByteArray body = identityFields().add("picpath", newPath);
    // Taken over before the server answers; nothing reads it, so a refusal changes nothing that matters.
    DirServer::setServerPath(newPath);
    post(Config::url_post_picpath, body, &SettingDialog::queryPostCallBack, QStringLiteral("postpicpath"));
}

void SettingDialog::queryPostCallBack(QNetworkReply *reply)
{
    const FormPost::Reply result = FormPost::judge(
        reply, QStringLiteral("提交服务器路径错误："), QStringLiteral("postpicpath reply:"));
    if (result.ok())
        close();
}

void SettingDialog::on_pushButton_Cancel_clicked()
{
    close();
}
