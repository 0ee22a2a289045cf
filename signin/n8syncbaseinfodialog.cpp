/*
 * Drives a sync of staff or product lists into the stores' N8 folders. A sync button sets syncType
 * and posts a request for the shop's data. If the reply is still the pending one, it hands the
 * records and stores to a fresh N8thread, whose queued reports move the progress bar and finally
 * restore the buttons. requestBusy, pendingReply and runId make sure only the current request and
 * run change the dialog.
 */
#include "signin/n8syncbaseinfodialog.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "signin/n8thread.h"
#include "signin/signinlogging.h"
#include "ui_n8syncbaseinfodialog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace
{
const QString networkError = QStringLiteral("网络请求错误");
}

N8SyncBaseInfoDialog::N8SyncBaseInfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::N8SyncBaseInfoDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("同步员工/产品信息到N8系统"));
    ui->pb_retry->hide();
    ui->pb_cancel->hide();
    ui->progressBar->setMaximum(10);
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &N8SyncBaseInfoDialog::query_shopdatas);
    // A worker exists from the start, so the destructor always has one to stop.
    worker = new N8thread(this, this);
}

N8SyncBaseInfoDialog::~N8SyncBaseInfoDialog()
{
    // A reply still on its way must not reach a dialog being torn down.
    disconnect(manager, nullptr, this, nullptr);
    // The worker is a child of this dialog and is destroyed with it; waiting first ensures its
    // thread has ended, since destroying a running QThread aborts the program.
    worker->stopThread();
    worker->quit();
    worker->wait();
    delete manager;
    delete ui;
}

void N8SyncBaseInfoDialog::resetWorker()
{
    // The worker writes into shares and reports to this dialog; it never outlives a run.
    if (worker) {
        worker->stopThread();
        worker->quit();
        worker->wait();
        delete worker;
    }
    worker = new N8thread(this, this);
}

void N8SyncBaseInfoDialog::on_pb_syncpeo_clicked()
{
    syncType = 0;
    req_datas();
}

void N8SyncBaseInfoDialog::on_pb_syncpro_clicked()
{
    syncType = 1;
    req_datas();
}

void N8SyncBaseInfoDialog::on_pb_retry_clicked()
{
    if (lastError == networkError)
        req_datas();
}

void N8SyncBaseInfoDialog::req_datas()
{
    // A second click while a request or run is in flight does nothing.
    if (requestBusy)
        return;
    requestBusy = true;
    // One step is for the server's reply, one for the finished XML and one per store. With three
    // stores the maximum is 5: the reply makes it 1, the XML 2, the first two stores 3 and 4, and
    // the last store's report sets the full 5.
    const int maximum = 2 + stores.size();
    ui->progressBar->setMaximum(maximum);
    ui->progressBar->setValue(0);
    qCDebug(lcSignin) << "可以使用的分店数量" << stores.size();
    qCDebug(lcSignin) << "进度条的最大值" << maximum;

    const QString url = syncType == 0 ? Config::url_shopallpeo : Config::url_shopallpro;
    ui->lb_message->setText(
        syncType == 0 ? QStringLiteral("正在获取员工信息...") : QStringLiteral("正在获取产品信息..."));
    ui->pb_syncpeo->hide();
    ui->pb_syncpro->hide();
    ui->pb_retry->hide();
    ui->pb_cancel->show();
    const QByteArray body = FormBody::withToken().add("shopid", shopId).add("uid", Config::uid);
    // Kept so a reply can be matched to this request; the QPointer turns null if the reply is
    // deleted.
    pendingReply = FormPost::send(manager, url, body, QStringLiteral("N8 shop staff"));
}

void N8SyncBaseInfoDialog::requestFailed(const QString &message)
{
    ui->pb_retry->show();
    ui->lb_message->setText(message);
    lastError = networkError;
    requestBusy = false;
}

void N8SyncBaseInfoDialog::query_shopdatas(QNetworkReply *reply)
{
    // A cancelled request's reply writes nothing.
    if (reply != pendingReply) {
        reply->deleteLater();
        return;
    }
    // Cleared before handling, so cancel finds nothing to abort once the answer is in.
    pendingReply = nullptr;
    const FormPost::Reply answer = FormPost::judge(reply, QString(), QStringLiteral("n8 datas:"));
    switch (answer.outcome) {
    case FormPost::Outcome::TransferError:
        requestFailed(QStringLiteral("网络请求错误！"));
        return;
    case FormPost::Outcome::NotAnObject:
        requestFailed(
            answer.parsedJson ? QStringLiteral("数据格式错误101！") : QStringLiteral("数据格式错误100！"));
        return;
    case FormPost::Outcome::Failed:
        requestFailed(FormPost::text(answer.object, QStringLiteral("message")));
        return;
    case FormPost::Outcome::Success:
        break;
    }
    ui->progressBar->setValue(ui->progressBar->value() + 1);
    // Each run gets a new worker, and runId is raised so reports still queued from an earlier run
    // are dropped by slt_threademit.
    resetWorker();
    writtenStores.clear();
    worker->mode = QStringLiteral("xml");
    worker->records
        = answer.object.value(syncType == 0 ? QStringLiteral("persons") : QStringLiteral("goods")).toArray();
    worker->dataType = syncType;
    worker->stores = stores;
    worker->runId = ++runId;
    worker->start();
}

void N8SyncBaseInfoDialog::slt_threademit(QJsonObject objc)
{
    // Reports of a cancelled or replaced run may still be queued.
    if (objc.value(QStringLiteral("run")).toInt() != runId || !requestBusy)
        return;
    const QString type = FormPost::text(objc, QStringLiteral("type"));
    const bool storeDone
        = type == QStringLiteral("门店数据导入成功") || type == QStringLiteral("全部导入成功");
    // A store counts as written only when its report says written is 1; failed stores are reported
    // too but not listed.
    if (storeDone && FormPost::text(objc, QStringLiteral("written")) == QStringLiteral("1"))
        writtenStores.append(FormPost::text(objc, QStringLiteral("store")));

    if (type == QStringLiteral("数据配置完成")) {
        ui->progressBar->setValue(ui->progressBar->value() + 1);
    } else if (type == QStringLiteral("门店数据导入成功")) {
        ui->progressBar->setValue(ui->progressBar->value() + 1);
        ui->lb_message->setText(FormPost::text(objc, QStringLiteral("msg")));
    } else if (type == QStringLiteral("全部导入成功")) {
        ui->progressBar->setValue(ui->progressBar->maximum());
        ui->lb_message->setText(FormPost::text(objc, QStringLiteral("msg")));
        // Every failure of the run is told, not only the last store's.
        const QString failures = FormPost::text(objc, QStringLiteral("failures"));
        if (!failures.isEmpty())
            MessageBox::information(nullptr, QStringLiteral("温馨提示"), failures);
        // The worker has sent its last report, so it is replaced now and the dialog is free for
        // the next sync.
        resetWorker();
        requestBusy = false;
        const QString what = syncType == 0 ? QStringLiteral("员工") : QStringLiteral("产品");
        if (writtenStores.isEmpty())
            ui->lb_message->setText(QStringLiteral("没有门店的") + what + QStringLiteral("数据导入N8成功！"));
        else
            ui->lb_message->setText(writtenStores.join(QLatin1Char(',')) + QStringLiteral(" 门店的") + what
                + QStringLiteral("数据导入N8成功！"));
        ui->pb_cancel->hide();
        ui->pb_retry->hide();
        ui->pb_syncpeo->show();
        ui->pb_syncpro->show();
    }
}

void N8SyncBaseInfoDialog::on_pb_cancel_clicked()
{
    // pendingReply is cleared before abort() because abort emits finished at once; query_shopdatas
    // then sees a reply that is not the pending one and only deletes it.
    if (pendingReply) {
        QNetworkReply *reply = pendingReply;
        pendingReply = nullptr;
        reply->abort();
    }
    // resetWorker waits for the thread to end; reports it queued before that find requestBusy
    // false and are dropped.
    resetWorker();
    requestBusy = false;
    showChoosing();
}

void N8SyncBaseInfoDialog::showChoosing()
{
    ui->progressBar->setValue(0);
    ui->lb_message->setText(QStringLiteral("请点击需要同步的数据类型"));
    ui->pb_cancel->hide();
    ui->pb_retry->hide();
    ui->pb_syncpeo->show();
    ui->pb_syncpro->show();
}
