/*
 * Runs the sign-in dialog. On construction it fills the fields from the account file and the
 * credential store, and it asks the server whether a newer version exists. A click on OK checks
 * both fields and posts them. The reply either returns the dialog to idle, or stores uid and the
 * shops, remembers the account and hands over to SearchOrder. sentUserName and sentPassword link
 * the post to its reply, and the mouse handlers let the frameless window be dragged.
 */
#include "signin/login.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "resources/resources.h"
#include "signin/accountfile.h"
#include "signin/credentialstore.h"
#include "signin/searchorder.h"
#include "signin/signinlogging.h"
#include "ui_login.h"

#include <QDesktopServices>
#include <QEventLoopLocker>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QSslSocket>

Login::Login(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Login)
{
    initResources();
    ui->setupUi(this);
    Config::isOpenN8 = true;
    setWindowFlags(Qt::FramelessWindowHint);

    // primaryScreen can be null when no screen is attached; Config keeps its earlier size then.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        Config::ScreenWidth = desktop.width();
        Config::ScreenHeight = desktop.height();
    }

    ui->lb_version->setText(QStringLiteral("影楼软件-选片系统 ") + Config::version);
    ui->lb_version->setStyleSheet(QStringLiteral("color: white"));

    connect(ui->okButton, &QPushButton::clicked, this, &Login::clickLogin);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &Login::finishedSlot);

    ui->ceshiLb->setVisible(
        !Config::testServerMarker.isEmpty() && Config::url_base.contains(Config::testServerMarker));
    ui->ceshiLb->setStyleSheet(QStringLiteral("color: white"));

    ui->label_pic->setPixmap(QPixmap(QStringLiteral(":/login/Image/Login/login_bg.png")));
    ui->label_name->setPixmap(QPixmap(QStringLiteral(":/login/Image/Login/user_icon.png")));
    ui->label_pw->setPixmap(QPixmap(QStringLiteral(":/login/Image/Login/pass_icon.png")));

    writeUserInfo();
    checkUpdate();
}

Login::~Login()
{
    delete manager;
    delete ui;
}

QString Login::returnAccountPath()
{
    return AccountFile::path();
}

void Login::writeUserInfo()
{
    const AccountFile::Content account = AccountFile::read(returnAccountPath());
    // A file with neither a name nor a password leaves the fields as the form defines them.
    if (account.userName.isEmpty() && account.legacyPassword.isEmpty())
        return;
    ui->username->setText(account.userName);
    // An old file's password wins over the credential store, which is then not asked at all; the
    // box is ticked only when a name came with it.
    if (!account.legacyPassword.isEmpty()) {
        ui->password->setText(account.legacyPassword);
        ui->checkBox->setChecked(!account.userName.isEmpty());
        return;
    }
    if (account.userName.isEmpty())
        return;
    const QString userName = account.userName;
    // The lambda captures the name that was asked for, so a late answer can be compared with the
    // field as it is then.
    CredentialStore::current()->readPassword(userName, this, [this, userName](const QString &password) {
        // The store may answer late; never overwrite what the employee has typed meanwhile.
        if (password.isEmpty() || ui->username->text() != userName || !ui->password->text().isEmpty())
            return;
        ui->password->setText(password);
        ui->checkBox->setChecked(true);
    });
}

void Login::clickLogin()
{
    if (ui->username->text().isEmpty()) {
        MessageBox::information(
            this, QStringLiteral("警告"), QStringLiteral("未输入用户名"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (ui->password->text().isEmpty()) {
        MessageBox::information(
            this, QStringLiteral("警告"), QStringLiteral("未输入密码"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    loginPost();
}

void Login::loginPost()
{
    // The button stays disabled until backToIdle or the window closes, so only one sign-in is on
    // its way at a time.
    ui->okButton->setEnabled(false);
    setWindowTitle(QStringLiteral("正在登录..."));
    sentUserName = ui->username->text();
    sentPassword = ui->password->text();
    // Unlike most requests the sign-in starts with the user name and carries the token last.
    const QByteArray body = FormBody()
                                .add("username", sentUserName)
                                .add("password", sentPassword)
                                .add("version", Config::version)
                                .addToken();
    FormPost::send(manager, Config::url_login_new, body, QStringLiteral("login"));
}

void Login::backToIdle()
{
    ui->okButton->setEnabled(true);
    setWindowTitle(QStringLiteral("登录"));
}

void Login::finishedSlot(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(reply, QString(), QStringLiteral("login Json:"));
    // Only a refusal by the server clears the password; after a transfer error or an unreadable
    // answer the employee can simply try again.
    if (answer.outcome == FormPost::Outcome::Failed)
        ui->password->clear();
    if (!answer.ok()) {
        backToIdle();
        return;
    }

    Config::uid = FormPost::text(answer.object, QStringLiteral("uid"));
    shopList += Shops::listFromReply(answer.object);
    rememberAccount();

    // Between this window closing and the desk showing, no window is visible; keep the program running.
    QEventLoopLocker keepRunning;
    close();
    SearchOrder::openAfterSignIn(shopList);
}

void Login::rememberAccount()
{
    if (!AccountFile::write(returnAccountPath(), sentUserName))
        qCDebug(lcSignin) << "the account file could not be written";
    // A ticked box saves the sent password under the sent name; an unticked one removes any entry
    // of that name, so signing in with the box unticked forgets it.
    if (ui->checkBox->isChecked())
        CredentialStore::current()->writePassword(sentUserName, sentPassword);
    else
        CredentialStore::current()->removePassword(sentUserName);
}

void Login::on_pushButton_clicked()
{
    close();
}

void Login::checkUpdate()
{
    qCDebug(lcSignin) << "sslversion: " << QSslSocket::sslLibraryVersionString()
                      << manager->supportedSchemes() << QSslSocket::supportsSsl();
    FormBody body;
    body.add("type", QStringLiteral("qvzChoosePhoto")).add("systemtype", QStringLiteral("mac"));
    // The test flag goes along only when url_base is exactly the test server address followed by
    // /index.php?.
    if (Config::url_base == Config::testServerUrl + QStringLiteral("/index.php?"))
        body.add("test", QStringLiteral("1"));
    body.add("number", Config::version).addToken();
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_check_update, body, true);
    connect(request, &HttpRequest::netSuccessInfo, this, &Login::httpCheckUpdateJson);
}

void Login::httpCheckUpdateJson(QJsonObject jsonInfo)
{
    if (!FormPost::isSuccess(jsonInfo))
        return;
    const QJsonObject reply = jsonInfo.value(QStringLiteral("data")).toObject();
    const QUrl page(FormPost::text(reply, QStringLiteral("path")));
    // The server only ever points at a download page; anything else is not handed to the desktop.
    const bool webPage = page.isValid() && !page.host().isEmpty()
        && (page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https"));
    if (!webPage) {
        qCWarning(lcSignin).noquote()
            << "开打网页失败: not a web address:" << FormPost::masked(page.toString());
        return;
    }
    if (QDesktopServices::openUrl(page))
        qCDebug(lcSignin) << "开打网页成功";
    else
        qCDebug(lcSignin) << "开打网页失败";
}

void Login::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        // The press point is kept in global coordinates, so moving the window does not shift the
        // reference.
        lastMousePos = event->globalPos();
    }
    // Ignoring the event lets it propagate further to the parent widget, if any.
    event->ignore();
}

void Login::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging) {
        // The window moves by the pointer's change since the last event: at pos (100, 100), a
        // press at (500, 400) and a move to (510, 395) put it at (110, 95).
        move(pos() + event->globalPos() - lastMousePos);
        lastMousePos = event->globalPos();
    }
    event->ignore();
}

void Login::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends dragging, not only that of the left button.
    dragging = false;
    event->ignore();
}
