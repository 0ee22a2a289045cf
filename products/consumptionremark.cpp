#include "products/consumptionremark.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "products/productslogging.h"

#include "ui_consumptionremark.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace
{
const QString statementKey = QStringLiteral("consumption_statement");
} // namespace

ConsumptionRemark::ConsumptionRemark(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ConsumptionRemark)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("选片系统"));
    setWindowFlags(Qt::Dialog);
    // Each query opens a window of its own, without parent; nothing else would free it.
    setAttribute(Qt::WA_DeleteOnClose);
}

ConsumptionRemark::~ConsumptionRemark()
{
    delete ui;
}

void ConsumptionRemark::refreshRemark(QMap<QString, QString> orderParas)
{
    paras = orderParas;
    ui->te->setPlaceholderText(QStringLiteral("请输入消费说明"));
    // The statement is plain text: shown as such, so what is stored again is what was read.
    ui->te->setPlainText(paras.value(statementKey));
}

QByteArray ConsumptionRemark::queryBody()
{
    return orderFields();
}

QMap<QString, QString> ConsumptionRemark::remarkParas(const QString &statement)
{
    return {
        { QStringLiteral("token"), Config::token },
        { QStringLiteral("order_photo_id"), Config::order_id },
        { QStringLiteral("shopid"), Config::shop_id },
        { QStringLiteral("companyid"), Config::super_id },
        { QStringLiteral("order_sample_infoid"), Config::order_sample_infoid },
        { statementKey, statement },
    };
}

ConsumptionRemark *ConsumptionRemark::openFromReply(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(
        reply, QStringLiteral("查询消费说明错误："), QStringLiteral("getconsumption_statement reply:"));
    if (!answer.ok())
        return nullptr;
    auto *window = new ConsumptionRemark(nullptr);
    window->refreshRemark(remarkParas(FormPost::text(answer.object, statementKey)));
    window->show();
    return window;
}

void ConsumptionRemark::on_pb_submit_clicked()
{
    if (isSubmitting)
        return;
    // The window outlives a change of order; it stores to the order it was opened for.
    const QString order = paras.value(QStringLiteral("order_photo_id"));
    if (order.isEmpty()) {
        MessageBox::information(
            nullptr, QStringLiteral("警告"), QStringLiteral("没有打开的订单，无法提交消费说明"));
        return;
    }
    isSubmitting = true;
    const QByteArray body
        = FormBody::withToken()
              .add("order_photo_id", order)
              .add("shopid", paras.value(QStringLiteral("shopid")))
              .add("companyid", paras.value(QStringLiteral("companyid")))
              .add("order_sample_infoid", paras.value(QStringLiteral("order_sample_infoid")))
              .add("consumption_statement", ui->te->toPlainText());
    delete manager;
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &ConsumptionRemark::queryConsumRemarkCallBack);
    FormPost::send(
        manager, Config::url_consumremark_post, body, QStringLiteral("update_consumption_statement"));
    // The window stays until the statement's answer is in, so that it is handled and not sent again.
    PostGuard::hold(this, manager);
}

void ConsumptionRemark::queryConsumRemarkCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(
        reply, QStringLiteral("提交消费说明错误："), QStringLiteral("update_consumption_statement reply:"));
    isSubmitting = false;
    if (answer.ok())
        close();
}
