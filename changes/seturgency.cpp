#include "changes/seturgency.h"

#include "changes/changeslogging.h"
#include "changes/goodslookup.h"
#include "changes/tablecells.h"
#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "core/slottext.h"
#include "core/unconfirmedchanges.h"
#include "photos/productdata.h"
#include "ui_seturgency.h"

#include <QCloseEvent>
#include <QJsonArray>
#include <QNetworkReply>
#include <QShortcut>

namespace
{
const QString restingTitle = QStringLiteral("设置加急");
const UnconfirmedChanges::Kind urgency = UnconfirmedChanges::Kind::Urgency;

QString text(const QJsonObject &object, const char *key)
{
    return FormPost::text(object, QLatin1String(key));
}

// The urgency window reads its goods list itself: the parse operations of the goods record
// do not keep "goodamount" apart, nor read the sent flag of a package line this way.
Product urgencyLine(const QJsonObject &object, bool withAmountAndSent)
{
    Product line;
    line.goodid = text(object, "goodid");
    line.number = text(object, "number");
    if (withAmountAndSent)
        line.urgencyAmount = text(object, "goodamount");
    line.goodname = text(object, "goodname");
    line.goodsizename = text(object, "goodsizename");
    line.goodtype = text(object, "goodtype");
    line.costing = text(object, "costing");
    line.weight = text(object, "weight");
    line.id = text(object, "id");
    line.descr = text(object, "descr");
    line.isurgent = text(object, "isurgent");
    line.goodpnumber = text(object, "goodpnumber");
    line.remarks = text(object, "remarks");
    if (withAmountAndSent) {
        const QString sent = text(object, "sendtofactorytime");
        line.isSent = sent != QLatin1String("0");
        qCDebug(lcChanges) << "sendtofactorytime==" << sent << line.isSent;
    }
    line.setPicpathText(text(object, "picpath"));
    // The delivery address is read as the goods record reads it; nothing else of that parse is kept.
    Product parsed;
    parsed.analysis_goods1(object);
    line.orderaddress = parsed.orderaddress;
    return line;
}

QList<Product> urgencyLines(const QJsonArray &array, bool withAmountAndSent)
{
    QList<Product> lines;
    for (const QJsonValue &value : array)
        lines.append(urgencyLine(value.toObject(), withAmountAndSent));
    return lines;
}

enum Column { Urgent, Number, Name, Type, Amount, Pages, Requirement };
} // namespace

// The form places the date field and its label by pixels; both grow to their whole text (a day and a
// period), the label to the left of the field, the invisible button over the field with it.
void SetUrgency::fitDateField()
{
    QLineEdit *field = ui->lineEdit;
    // 10: the field's frame and text margins.
    field->resize(qMax(field->width(), slotTextWidth(field->font()) + 10), field->height());
    ui->pushButton->resize(field->width() + 30, ui->pushButton->height());
    QLabel *label = ui->label;
    const int labelWidth = qMax(label->width(), label->sizeHint().width());
    label->setGeometry(
        field->x() - labelWidth, label->y(), labelWidth, qMax(label->height(), label->sizeHint().height()));
}

SetUrgency::SetUrgency(QWidget *parent)
    : QWidget(parent)
    , returnShortcut(nullptr)
    , ui(new Ui::SetUrgency)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog);
    // The shared goods list holds this window's lines until it closes: nothing else may act on it.
    setWindowModality(Qt::ApplicationModal);
    ui->label_time->hide();
    ui->comboBox->hide();
    ui->pushButton->setStyleSheet(QStringLiteral("QPushButton{border-radius:5px;border-width:0px;}"));
    fitDateField();

    QTableWidget *table = ui->tableWidget;
    const QStringList headings { QStringLiteral("加急"), QStringLiteral("编号"), QStringLiteral("名称"),
        QStringLiteral("类别"), QStringLiteral("数量"), QStringLiteral("P数"), QStringLiteral("制作要求") };
    setUpTable(table, headings, { 40, 80, 150, 80, 80, 60, 220 }, 0);
    setWindowTitle(restingTitle);

    labelAllUrgencyButton();
    for (QWidget *label : { static_cast<QWidget *>(ui->label), static_cast<QWidget *>(ui->label_time) }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(palette);
    }
    // Until the window's own goods are in, its buttons would act on the product panel's list.
    ui->allUrgencyButton->setEnabled(false);
    ui->confirmButton->setEnabled(false);

    // Opened while an urgency post of the order is yet to be told, the window's first goods read is
    // the lookup that may tell; 确定 waits for it.
    const quint64 goodsRead = queryProducts();
    if (UnconfirmedChanges::isOpen(urgency))
        urgencyLookup = goodsRead;
    postQueryOrderInfo();

    returnShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this);
    returnShortcut->setContext(Qt::WindowShortcut);
    connect(returnShortcut, &QShortcut::activated, this, &SetUrgency::on_confirmButton_clicked);
}

SetUrgency::~SetUrgency()
{
    delete ui;
}

void SetUrgency::post(const QString &url, const QByteArray &body, const QString &label,
    void (SetUrgency::*handler)(QNetworkReply *))
{
    manager = postFromWindow(this, url, body, label, handler);
}

int SetUrgency::urgencyState()
{
    int urgent = 0;
    urgentIds.clear();
    for (const Product &line : qAsConst(ProductData::m_products)) {
        if (line.isurgent != QLatin1String("1"))
            continue;
        ++urgent;
        if (urgent == 1)
            urgentIds = line.id;
        else
            urgentIds += QLatin1Char(',') + line.id;
    }
    if (urgent == 0) {
        urgentIds.clear();
        qCDebug(lcChanges) << "urgentID_nil" << urgentIds;
        return 0;
    }
    if (urgent == ProductData::m_products.size()) {
        qCDebug(lcChanges) << "urgentID_all" << urgentIds;
        return 1;
    }
    qCDebug(lcChanges) << "urgentID_some" << urgentIds;
    return 2;
}

void SetUrgency::labelAllUrgencyButton()
{
    ui->allUrgencyButton->setText(
        urgencyState() == 1 ? QStringLiteral("取消加急") : QStringLiteral("全套加急"));
}

quint64 SetUrgency::queryProducts()
{
    const QByteArray body = orderFields();
    post(Config::url_query_change_product, body, QStringLiteral("urgent req prods"),
        &SetUrgency::queryCallBack);
    return UnconfirmedChanges::stampLookup(manager);
}

void SetUrgency::queryCallBack(QNetworkReply *reply)
{
    const quint64 stamp = UnconfirmedChanges::stampOf(reply);
    const bool lookup = urgencyLookup != 0 && stamp == urgencyLookup;
    if (lookup)
        urgencyLookup = 0;
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询产品信息错误："), QStringLiteral("prod Json:"));
    // While an urgency post is yet to be told only the package lines the server sends show what it
    // holds, and only from a read sent after the post: 确定 does not send over marks it may not hold.
    const bool told = UnconfirmedChanges::isOpen(urgency)
        ? GoodsLookup::listsPackage(answer) && UnconfirmedChanges::settle(urgency, stamp)
        : answer.ok();
    if (told) {
        const QJsonObject order = answer.object.value(QStringLiteral("order")).toObject();
        const QList<Product> package
            = urgencyLines(order.value(QStringLiteral("ordergoods0")).toArray(), true);
        // The taken-out and added lists are read the same way and not used here.
        urgencyLines(order.value(QStringLiteral("ordergoods1")).toArray(), false);
        urgencyLines(order.value(QStringLiteral("ordergoods2")).toArray(), false);
        if (!package.isEmpty())
            refreshTable(package);
        labelAllUrgencyButton();
        goodsLoaded = true;
        ui->allUrgencyButton->setEnabled(true);
    }
    if (!lookup) {
        enableConfirm();
        return;
    }
    setPosting(false);
    ui->allUrgencyButton->setEnabled(goodsLoaded);
    if (!told)
        askAboutLostUrgency();
}

void SetUrgency::askAboutLostUrgency()
{
    // Not now, 确定 stays usable: its next press looks the goods up again before it sends anything.
    // Sending anyway goes to the send step without the lookup; the urgency stays unknown until a
    // post goes out, so a send the window's own checks refuse leaves it for the next lookup.
    UnconfirmedChanges::askCannotTell(
        this, QStringLiteral("加急信息"), [this] { lookUpLostUrgency(); },
        [this] {
            // Without lines of its own the window has nothing to send yet: it reads them.
            if (goodsLoaded)
                confirm(false);
            else
                queryProducts();
        });
}

void SetUrgency::refreshTable(QList<Product> list)
{
    ProductData::m_products = list;
    QTableWidget *table = ui->tableWidget;
    table->setRowCount(list.size());
    for (int row = 0; row < list.size(); ++row) {
        const Product &line = list.at(row);
        auto *check = new QTableWidgetItem(QString());
        check->setCheckState(line.isurgent == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        check->setTextAlignment(Qt::AlignCenter);
        if (line.isSent)
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, Urgent, check);
        fillRow(table, row, Number,
            { line.number, line.goodname, line.goodtype, line.urgencyAmount, line.goodpnumber, line.descr },
            { Name, Requirement });
    }
}

void SetUrgency::on_tableWidget_itemClicked(QTableWidgetItem *item)
{
    const int row = item->row();
    if (row < 0 || row >= ProductData::m_products.size())
        return;
    Product &line = ProductData::m_products[row];
    if (line.isSent || item->column() != Urgent)
        return;
    line.isurgent = item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    labelAllUrgencyButton();
}

void SetUrgency::on_allUrgencyButton_clicked()
{
    const int state = urgencyState();
    qCDebug(lcChanges) << "urgengcy state:" << state;
    const bool mark = state != 1;
    ui->allUrgencyButton->setText(mark ? QStringLiteral("取消加急") : QStringLiteral("全套加急"));
    for (Product &line : ProductData::m_products) {
        if (!line.isSent)
            line.isurgent = mark ? QStringLiteral("1") : QStringLiteral("0");
    }
    refreshTable(QList<Product>(ProductData::m_products));
}

void SetUrgency::on_pushButton_clicked()
{
    scheduleDialog
        = new ScheduleDialog(true, Config::url_query_jiaji_monthSchedule, Config::url_query_jiaji_daySchedule,
            urgentDate, urgentTimeTxt, urgentTimeId, QStringLiteral("最大取件量"), nullptr);
    scheduleDialog->setModal(true);
    scheduleDialog->setAttribute(Qt::WA_DeleteOnClose);
    scheduleDialog->show();
    scheduleDialog->activateWindow();
    connect(scheduleDialog, &ScheduleDialog::selectedScehduleSgnl, this, &SetUrgency::selJiajiSchedule);
}

void SetUrgency::selJiajiSchedule(TimeSchedule schedule)
{
    slotPicked = true;
    urgentDate = schedule.date;
    urgentTimeTxt = schedule.timeTxt;
    urgentTimeId = schedule.timeId;
    showHeldSlot();
    if (schedule.date.isEmpty() && schedule.timeId.isEmpty()) {
        // Clearing the slot withdraws the urgency of every line, sent lines too.
        for (Product &line : ProductData::m_products)
            line.isurgent = QStringLiteral("0");
        refreshTable(QList<Product>(ProductData::m_products));
        labelAllUrgencyButton();
    }
    if (scheduleDialog)
        scheduleDialog->close();
}

void SetUrgency::showHeldSlot()
{
    ui->lineEdit->setText(urgentDate + QLatin1Char(' ') + urgentTimeTxt);
}

void SetUrgency::postQueryOrderInfo()
{
    slotPicked = false;
    post(Config::url_query_printinfo, orderFieldsWithUid(), QStringLiteral("urgent req orders"),
        &SetUrgency::queryOrderInfoCallBack);
}

void SetUrgency::queryOrderInfoCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询订单信息错误："), QStringLiteral("urgent order Json:"));
    // A detail without the order says nothing of the slot held: the one shown stays.
    if (!answer.ok() || !answer.object.value(QStringLiteral("order")).isObject())
        return;
    // The order's stored slot is only a preset: a slot picked while it was on its way stands.
    if (slotPicked) {
        qCDebug(lcChanges) << "stored urgent slot not shown: a slot was picked meanwhile";
        return;
    }
    const QJsonObject order = answer.object.value(QStringLiteral("order")).toObject();
    const QJsonObject area = order.value(QStringLiteral("urgentdatearea")).toObject();
    urgentDate = text(order, "isurgenttime");
    urgentTimeTxt = text(area, "timeTxt");
    urgentTimeId = text(area, "timeId");
    showHeldSlot();
}

void SetUrgency::setPosting(bool posting)
{
    isPosting = posting;
    setWindowTitle(posting ? QStringLiteral("正在上传...") : restingTitle);
    enableConfirm();
}

void SetUrgency::enableConfirm()
{
    // With an urgency post yet to be told, 确定 looks the goods up, lines of its own or not.
    ui->confirmButton->setEnabled(
        !isPosting && urgencyLookup == 0 && (goodsLoaded || UnconfirmedChanges::isOpen(urgency)));
}

void SetUrgency::on_confirmButton_clicked()
{
    confirm(true);
}

void SetUrgency::confirm(bool lookUpFirst)
{
    // The Return key comes here too: it must not send a second post while one is on its way.
    if (!ui->confirmButton->isEnabled())
        return;
    // An urgency post of the order whose answer was lost, from this window or one before it, may
    // be on the server: what it holds is looked up, the urgency is not sent blind.
    if (lookUpFirst && UnconfirmedChanges::isOpen(urgency)) {
        lookUpLostUrgency();
        return;
    }
    const int state = urgencyState();
    if (urgentIds.isEmpty() && !urgentTimeTxt.isEmpty()) {
        qCDebug(lcChanges) << "urgent" << urgentIds << "time" << urgentTimeTxt;
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("请选择要加急的产品"),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (state != 0 && (ui->lineEdit->text().isEmpty() || urgentTimeTxt.isEmpty())) {
        MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("请选择加急日期和时间段"),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    setPosting(true);
    FormBody body = FormBody::withToken();
    body.add("isall", urgencyState() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    ProductData::product_urgentdate = urgentDate;
    ProductData::product_urgentTime = urgentTimeTxt;
    body.add("order_photo_id", Config::order_id)
        .add("shopid", Config::shop_id)
        .add("urgentdate", urgentDate)
        .add("ids", urgentIds)
        .add("companyid", Config::super_id)
        .add("uid", Config::manager_id)
        .add("order_sample_infoid", Config::order_sample_infoid)
        .add("urgentdateareaid", urgentTimeId);
    urgencyBody = body;
    UnconfirmedChanges::goingOut(urgency);
    post(Config::url_post_urgency_2, body, QStringLiteral("post urgent info"),
        &SetUrgency::queryPostUrgencyCallBack);
    PostGuard::hold(this, manager);
}

void SetUrgency::queryPostUrgencyCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer = FormPost::judge(
        reply, QStringLiteral("提交加急信息错误："), QStringLiteral("post urgent info Json:"));
    if (answer.parsedJson && answer.outcome != FormPost::Outcome::NotAnObject)
        qCDebug(lcChanges) << "urgenttimecode" << FormPost::text(answer.object, QStringLiteral("code"));
    if (UnconfirmedChanges::afterAnswer(answer, urgency, urgencyBody)) {
        lookUpLostUrgency();
        return;
    }
    if (answer.ok())
        close();
    setPosting(false);
}

void SetUrgency::lookUpLostUrgency()
{
    // The server may have stored the urgency although its answer was lost: the window shows the
    // marks and the slot it holds before the urgency can be sent again, and waits until then.
    setPosting(true);
    // Marks changed now would be replaced by those the server sends.
    ui->allUrgencyButton->setEnabled(false);
    urgencyLookup = queryProducts();
    postQueryOrderInfo();
}

void SetUrgency::closeEvent(QCloseEvent *event)
{
    emit refreshOriTable();
    event->accept();
}

void SetUrgency::on_newDate(QString date)
{
    if (!date.isEmpty())
        postQueryShopTimeField(date);
    ui->lineEdit->setText(date);
}

void SetUrgency::postQueryShopTimeField(QString date)
{
    const QByteArray body
        = FormBody::withToken().add("shopid", Config::shop_id).add("getphotodateforarea", date);
    post(Config::url_query_shoptimefield, body, QStringLiteral("shop time field"),
        &SetUrgency::queryPostShopTimeFieldCallBack);
}

void SetUrgency::queryPostShopTimeFieldCallBack(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcChanges) << "error" << reply->error();
        FormPost::showTransferError(reply, true);
        return;
    }
    // This list is used whatever its "code" says.
    const std::optional<QJsonObject> object = FormPost::object(reply->readAll());
    if (!object)
        return;
    qCDebug(lcChanges).noquote() << "timefieldobj" << FormPost::masked(*object);
    shopTimeFields.clear();
    ui->comboBox->clear();
    const QJsonArray fields = object->value(QStringLiteral("getphotoarea")).toArray();
    for (const QJsonValue &value : fields) {
        shoptimefield field;
        field.timeTxt = text(value.toObject(), "timeTxt");
        field.timeId = text(value.toObject(), "timeId");
        shopTimeFields.append(field);
        ui->comboBox->addItem(field.timeTxt);
    }
    if (!urgentTimeTxt.isEmpty())
        ui->comboBox->setCurrentText(urgentTimeTxt);
}

QString SetUrgency::getCurrentTimeID()
{
    if (ui->lineEdit->text().isEmpty())
        return QString();
    const int index = ui->comboBox->currentIndex();
    return index >= 0 && index < shopTimeFields.size() ? shopTimeFields.at(index).timeId : QString();
}
