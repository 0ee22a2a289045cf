/*
 * Runs the album exchange with the N8 program as a chain of form posts and their callbacks. N8选版
 * records run type 1, looks up the folder info and starts the N8 process behind a cancellable
 * overlay. When that process ends normally, or when 同步N8选版 is pressed (run type 2), the info is
 * looked up again, the result folder is resolved and read, and the layout is posted to the sync
 * address. n8SyncPending sits between the process end and the lookup's reply.
 */
#include "selection/photooperation.h"

#include "core/config.h"
#include "core/formpost.h"
#include "core/fullscreenloading.h"
#include "core/messagebox.h"
#include "selection/n8exchange.h"
#include "selection/selectionlogging.h"

#include <QNetworkReply>
#include <QProcess>

// The album exchange with the N8 program: N8选版 exports the goods and starts the program on the
// order; its end, or 同步N8选版, reads the layout back and posts it. The file work is N8Exchange's.
namespace
{
const QString InfoFailure = QStringLiteral("查询选版信息错误：");
const QString InfoLog = QStringLiteral("N8选版信息");
const QString SyncLog = QStringLiteral("N8选版同步");

// Both helpers do nothing when the panel has no overlay, so every step may call them whatever came
// before.
void setOverlayMessage(QWidget *panel, const QString &message)
{
    if (FullScreenLoading *overlay = FullScreenLoading::getInstance(panel))
        overlay->setMessage(message);
}

void dismissOverlay(QWidget *panel)
{
    if (FullScreenLoading *overlay = FullScreenLoading::getInstance(panel))
        overlay->dismiss();
}
} // namespace

void PhotoOperation::clickN8Photo()
{
    // The run type is only read back once the sync post succeeds; it is what sumbitSampleReslut
    // carries.
    n8RunType = 1;
    getN8Info();
}

void PhotoOperation::getN8Info()
{
    sendForm(Config::url_query_n8info, N8Exchange::infoBody(), InfoLog, &PhotoOperation::queryN8InfoCallBack);
}

void PhotoOperation::queryN8InfoCallBack(QNetworkReply *reply)
{
    const FormPost::Reply judged = FormPost::judge(reply, InfoFailure, InfoLog);
    if (!judged.ok())
        return;
    // One connection however often N8选版 is pressed: one end of the program, one reaction.
    connect(n8Process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        &PhotoOperation::N8finished, Qt::UniqueConnection);
    // When the launch fails, no wait screen stays up for a program that never started.
    if (m_n8Exchange->launch(N8FolderInfo::fromReply(judged.object), n8Process))
        FullScreenLoading::showCancellable(this, QStringLiteral("等待N8回传数据..."), QStringLiteral("关闭"));
    else
        dismissOverlay(this);
}

void PhotoOperation::N8finished(int exitCode)
{
    qCDebug(lcSelection) << "N8 ended with" << exitCode;
    // The flag is set just below and cleared first thing in the lookup's reply, so a finish signal
    // while that lookup is out starts no second one.
    if (n8SyncPending)
        return;
    // A program that crashed may have marked the folder finished before it laid anything out:
    // nothing is fetched, and 同步N8选版 stays for a later try.
    if (n8Process->exitStatus() == QProcess::CrashExit) {
        qCWarning(lcSelection) << "N8 crashed";
        dismissOverlay(this);
        MessageBox::information(this, QStringLiteral("提醒"),
            QStringLiteral("N8选版程序异常退出，选版未完成"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    n8SyncPending = true;
    getSynN8Info();
}

void PhotoOperation::clickSynN8Photo()
{
    n8RunType = 2;
    getSynN8Info();
}

void PhotoOperation::getSynN8Info()
{
    setOverlayMessage(this, QStringLiteral("获取N8选版信息..."));
    sendForm(
        Config::url_query_n8info, N8Exchange::infoBody(), InfoLog, &PhotoOperation::querySynN8InfoCallBack);
}

void PhotoOperation::querySynN8InfoCallBack(QNetworkReply *reply)
{
    // Cleared before any check, so a failed lookup never blocks the next end of the program from
    // syncing.
    n8SyncPending = false;
    // A network error takes the overlay down here; judge still runs after it to report the error.
    if (reply->error() != QNetworkReply::NoError)
        dismissOverlay(this);
    else
        setOverlayMessage(this, QStringLiteral("解析N8选版信息..."));
    const FormPost::Reply judged = FormPost::judge(reply, InfoFailure, InfoLog);
    // A reply that is not an object is checked before ok() so it gets its own format message.
    if (judged.outcome == FormPost::Outcome::NotAnObject) {
        dismissOverlay(this);
        MessageBox::information(
            this, QStringLiteral("提醒"), QStringLiteral("数据格式错误"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (!judged.ok()) {
        dismissOverlay(this);
        return;
    }
    const QString folder = m_n8Exchange->resultFolder(N8FolderInfo::fromReply(judged.object));
    // An empty folder means no result to read, and the chain ends.
    if (folder.isEmpty()) {
        dismissOverlay(this);
        return;
    }
    settingPath(folder);
}

void PhotoOperation::settingPath(QString folder)
{
    N8Result result;
    if (!m_n8Exchange->readResult(folder, &result)) {
        dismissOverlay(this);
        return;
    }
    setOverlayMessage(this, QStringLiteral("提交N8选版信息..."));
    postSynN8Info(result.comments, result.yqnumber, result.remark, result.n8resultdata);
}

void PhotoOperation::postSynN8Info(QString comments, int yqnumber, QString remark, QString n8resultdata)
{
    const N8Result result { comments, yqnumber, remark, n8resultdata };
    sendForm(Config::url_query_n8syncgoods, N8Exchange::resultBody(result), SyncLog,
        &PhotoOperation::querySynN8PostInfoCallBack);
}

void PhotoOperation::querySynN8PostInfoCallBack(QNetworkReply *reply)
{
    // Every outcome below ends the chain, so the overlay goes first.
    dismissOverlay(this);
    const FormPost::Reply judged = FormPost::judge(reply, InfoFailure, SyncLog);
    if (judged.outcome == FormPost::Outcome::NotAnObject) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("返回数据格式错误"),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (!judged.ok())
        return;
    // The run this result belongs to, as it stood when the server stored it.
    const int runType = n8RunType;
    if (MessageBox::information(this, QStringLiteral("提示"), QStringLiteral("N8数据成功同步到选片系统"))
        == QMessageBox::Yes)
        emit sumbitSampleReslut(runType);
}
