/*
 * Signs the user in through a web page in a QWebView and, on success, hands over to the order
 * desk. The page reports its answer as JSON in its title, which getTile reads: code "1" stores the
 * uid, collects the shops, closes this window and opens SearchOrder; anything else steps the page
 * back and shows the reply's message. Each construction also asks the server for an update, and an
 * accepted answer starts checkUpdate.exe and exits. The mouse handlers drag the frameless window
 * and offer a refresh menu.
 */
#include "signin/weblogin.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "resources/resources.h"
#include "signin/searchorder.h"
#include "signin/signinlogging.h"
#include "ui_weblogin.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEventLoopLocker>
#include <QJsonDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QWebSettings>

WebLogin::WebLogin(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::WebLogin)
{
    initResources();
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    // The version label stays hidden until the page has loaded past 10 percent (webloadProgress).
    ui->label->hide();
    ui->label->setText(QStringLiteral("当前版本：") + Config::version);
    loadSignInPage();
    connect(ui->webView, &QWebView::urlChanged, this, &WebLogin::getUrl);
    connect(ui->webView, &QWebView::titleChanged, this, &WebLogin::getTile);
    connect(ui->webView, &QWebView::loadProgress, this, &WebLogin::webloadProgress);
    // Runs on every construction; if its reply names a bare file, the program exits once the user
    // answers.
    checkUpdate();
}

WebLogin::~WebLogin()
{
    // The page stops loading as the web view goes and still reports progress; not to this window any more.
    disconnect(ui->webView, nullptr, this, nullptr);
    delete ui;
}

void WebLogin::loadSignInPage()
{
    ui->webView->load(QUrl(Config::url_host + QStringLiteral("/user/public/win_weixin_loginform/")));
    ui->webView->show();
}

void WebLogin::getUrl(const QUrl &url)
{
    // The URL is logged only through FormPost::maskedUrl.
    qCDebug(lcSignin).noquote() << "url=" << FormPost::maskedUrl(url.toString());
}

void WebLogin::webloadProgress(int progress)
{
    // Progress runs from 0 to 100; once shown, the label is not hidden again by this code.
    if (progress > 10)
        ui->label->show();
}

void WebLogin::getTile(QString title)
{
    // An empty title, as while a page starts loading, is neither an answer nor an error.
    if (title.isEmpty())
        return;
    qCDebug(lcSignin) << "title=" << title;
    // A title that is not JSON gives an empty object, so its "code" will not read "1" and the user
    // is warned and sent back a page.
    const QJsonObject reply = QJsonDocument::fromJson(title.toLocal8Bit()).object();
    const QString code = FormPost::text(reply, QStringLiteral("code"));
    qCDebug(lcSignin) << "code=" << code;
    if (code != QLatin1String("1")) {
        ui->webView->back();
        MessageBox::information(
            this, QStringLiteral("警告"), FormPost::text(reply, QStringLiteral("message")));
        return;
    }
    Config::uid = FormPost::text(reply, QStringLiteral("uid"));
    // Appended to whatever the list already holds.
    shopList += Shops::listFromReply(reply);
    // Holds the application's quit lock until this function returns, so closing what may be the
    // last window does not end the program before the desk is open.
    QEventLoopLocker keepRunning;
    close();
    SearchOrder::openAfterSignIn(shopList);
}

void WebLogin::refreshWeb()
{
    // Clears the web engine's memory caches before the sign-in page is loaded again.
    QWebSettings::clearMemoryCaches();
    loadSignInPage();
}

void WebLogin::on_pushButton_clicked()
{
    close();
}

void WebLogin::checkUpdate()
{
    // The form carries the program type, a "test" flag only when url_base is the test server's
    // "/index.php?" address, the current version and the token; netSuccessInfo brings the reply to
    // httpCheckUpdateJson.
    FormBody body;
    body.add("type", QStringLiteral("qvzChoosePhoto"));
    if (Config::url_base == Config::testServerUrl + QStringLiteral("/index.php?"))
        body.add("test", QStringLiteral("1"));
    body.add("number", Config::version).addToken();
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_check_update, body, true);
    connect(request, &HttpRequest::netSuccessInfo, this, &WebLogin::httpCheckUpdateJson);
}

bool WebLogin::isBareFileName(const QString &name)
{
    // Refuses empty names, "." and "..", and any name with a slash, backslash, colon or NUL, so
    // the joined path stays in the working folder: "new.zip" passes, "..\\x.zip" and "C:x.zip" do
    // not.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

void WebLogin::httpCheckUpdateJson(QJsonObject jsonInfo)
{
    // A failed reply or a refused name returns without exiting, so sign-in goes on.
    if (!FormPost::isSuccess(jsonInfo))
        return;
    const QJsonObject app = jsonInfo.value(QStringLiteral("data")).toObject();
    qCDebug(lcSignin).noquote() << "appJson==" << FormPost::masked(app);
    // Reads one text field of the reply's "data" object.
    const auto text = [&app](const char *key) { return FormPost::text(app, QLatin1String(key)); };
    const QString fileName = text("file_name");
    // The server's file name becomes a path on this computer: only a plain name in the working folder.
    if (!isBareFileName(fileName)) {
        qCWarning(lcSignin) << "update refused: not a bare file name:" << fileName;
        return;
    }
    const QString localPath = QDir::currentPath() + QLatin1Char('/') + fileName;
    qCDebug(lcSignin) << "current Path:" << localPath;
    // Cancel is the default button.
    const QMessageBox::StandardButton answer
        = MessageBox::information(this, QStringLiteral("选片系统温馨提示"),
            QStringLiteral("升级需要关闭程序"), QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        // The updater replaces the program once it has ended; nothing here kills other processes.
        QProcess::startDetached(QStringLiteral("checkUpdate.exe"),
            { text("application_name"), text("number"), text("time"), fileName, text("path"), localPath,
                text("file_size") });
    }
    // Reached after either answer, so Cancel ends the program as Yes does.
    QCoreApplication::exit(0);
}

void WebLogin::mousePressEvent(QMouseEvent *event)
{
    // event->ignore() lets the press go on to the parent as well.
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        lastMousePos = event->globalPos();
        event->ignore();
    } else if (event->button() == Qt::RightButton) {
        // The menu deletes itself once closed, so each right click makes a new one.
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction *refresh = menu->addAction(QStringLiteral("刷新"));
        connect(refresh, &QAction::triggered, this, &WebLogin::refreshWeb);
        menu->popup(QCursor::pos());
    }
}

void WebLogin::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging) {
        // Moves by the distance since the last event: a press at (100,100) and a move to (110,105)
        // shift the window by (10,5).
        move(pos() + event->globalPos() - lastMousePos);
        lastMousePos = event->globalPos();
    }
    event->ignore();
}

void WebLogin::mouseReleaseEvent(QMouseEvent *event)
{
    // Every release ends a drag, whichever button it was.
    dragging = false;
    event->ignore();
}
