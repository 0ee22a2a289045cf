#include "delivery/setexpressaddress.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "core/sizefit.h"
#include "delivery/deliverytable.h"
#include "delivery/settingemsdialog.h"
#include "ui_setexpressaddress.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>

#include <utility>

namespace
{
const QString titleDefault = QStringLiteral("设为默认");
const QString titleEdit = QStringLiteral("编辑");
const QString titleDelete = QStringLiteral("删除");

// The text keys of an address record, in the order they are read.
const char *const addressKeys[] = { "id", "order_photo_id", "name", "phone", "postcode", "address",
    "provinceid", "cityid", "countyid", "province", "city", "county", "ison" };

bool isNone(const QString &regionId)
{
    return regionId.isEmpty() || regionId == QLatin1String("0");
}

QMap<QString, QString> readAddress(const QJsonObject &element)
{
    QMap<QString, QString> record;
    for (const char *key : addressKeys)
        record.insert(QLatin1String(key), FormPost::text(element, QLatin1String(key)));
    const QJsonValue inUse = element.value(QStringLiteral("is_use"));
    record.insert(QStringLiteral("is_use"), QString::number(inUse.isDouble() ? int(inUse.toDouble()) : 0));
    return record;
}

bool isEditable(const QMap<QString, QString> &record)
{
    return record.value(QStringLiteral("is_use")) == QLatin1String("0");
}

bool isDefault(const QMap<QString, QString> &record)
{
    return record.value(QStringLiteral("ison")) == QLatin1String("1");
}

QStandardItem *actionItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setForeground(QColor(30, 144, 255));
    return item;
}
} // namespace

SetExpressAddress::SetExpressAddress(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SetExpressAddress)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    initData();
}

SetExpressAddress::~SetExpressAddress()
{
    // Children outlive this part of the object; none of their signals may reach it any more.
    const QList<QObject *> carriers = findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly);
    for (QObject *carrier : carriers) {
        if (qobject_cast<HttpRequest *>(carrier) || qobject_cast<QNetworkAccessManager *>(carrier))
            carrier->disconnect(this);
    }
    delete ui;
}

void SetExpressAddress::initData()
{
    isBusy = false;
    setTabHeader();
    getProvinceInfo();
}

void SetExpressAddress::setTabHeader()
{
    columns = columnDefinitions({ { "选择", 40 }, { "设为默认", 60 }, { "收件人姓名", 150 },
        { "收件人电话", 150 }, { "邮编", 150 }, { "地址", 200 }, { "编辑", 100 }, { "删除", 100 } });
    model = new QStandardItemModel(this);
    setUpTable(ui->tableView, model, columns);
    connect(ui->tableView, &QTableView::clicked, this, &SetExpressAddress::tabSelectRow);
    // On a studio laptop's screen the columns take only what their texts need; on any screen the
    // window grows (within the screen) to the table's whole width, so that 编辑 and 删除 show.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && isSmallScreen(screen->geometry().width()))
        letColumnsGiveWay(ui->tableView);
    auto *refit = new QTimer(this);
    refit->setSingleShot(true);
    refit->setInterval(0);
    connect(refit, &QTimer::timeout, this, &SetExpressAddress::fitWindowToTable);
    connect(
        ui->tableView->horizontalHeader(), &QHeaderView::sectionResized, refit, qOverload<>(&QTimer::start));
}

void SetExpressAddress::fitWindowToTable()
{
    const QMargins outer = ui->gridLayout->contentsMargins();
    const QMargins inner = ui->verticalLayout->contentsMargins();
    const int needed
        = wholeTableWidth(ui->tableView) + outer.left() + outer.right() + inner.left() + inner.right();
    if (width() >= needed)
        return;
    resize(needed, height());
    keepWithinScreen(this);
}

void SetExpressAddress::setData()
{
    // Goods names are the shop's own texts: shown as text inside the rich-text heading.
    ui->lb_title->setTextFormat(Qt::RichText);
    ui->lb_title->setWordWrap(true);
    ui->lb_title->setText(QStringLiteral("<html><head/><body><p>为 <span style=\" color:#ff0000;\">")
        + goodsNames.join(QLatin1Char(',')).toHtmlEscaped()
        + QStringLiteral("</span>，选择快递信息。</p></body></html>"));
}

void SetExpressAddress::refreshExpData()
{
    getProvinceInfo();
}

void SetExpressAddress::getProvinceInfo()
{
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        connect(manager, &QNetworkAccessManager::finished, this, &SetExpressAddress::getProvinceCallBack);
    }
    // Every load reads what the server holds: one sent after a lost answer tells what became of it.
    latestLoadStamp = UnconfirmedChanges::lookupStamp();
    latestLoad
        = FormPost::send(manager, Config::url_query_emsinfo, orderFields(), QStringLiteral("req province"));
}

void SetExpressAddress::getProvinceCallBack(QNetworkReply *reply)
{
    // An older load answering late would bring back addresses the newer one no longer has.
    if (reply != latestLoad) {
        reply->deleteLater();
        return;
    }
    latestLoad = nullptr;
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询快递信息错误："), QStringLiteral("req province:"));
    const std::optional<QJsonArray> held = answer.listAt({ QStringLiteral("orderaddress_list") });
    const bool checking = UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressBook);
    const bool told
        = held && UnconfirmedChanges::settleEvery(UnconfirmedChanges::Kind::AddressBook, latestLoadStamp);
    // A reply without the addresses cannot tell what a lost change left: the list shown stays.
    if (answer.ok() && (held || !checking)) {
        expDatas.clear();
        const QJsonArray list = held.value_or(QJsonArray());
        for (const QJsonValue &element : list)
            expDatas.append(readAddress(element.toObject()));
        refreshExpList();
    }
    if (checking && !told)
        askAboutBookChange();
}

void SetExpressAddress::askAboutBookChange()
{
    // Not now, the next 设为默认 or 删除 reads the addresses again before it sends anything.
    UnconfirmedChanges::askCannotTell(
        this, QStringLiteral("快递地址"), [this] { getProvinceInfo(); },
        [this] {
            // After a load no press asked for a change: nothing goes, and nothing is forgotten.
            if (askedBookChange && !refusedWhileBusy())
                sendBookChange(*std::exchange(askedBookChange, std::nullopt));
        });
}

void SetExpressAddress::refreshExpList()
{
    model->removeRows(0, model->rowCount());
    // The picked address keeps its tick through a reload; gone, the first default is picked.
    selectRow = -1;
    for (int n = 0; n < expDatas.size() && !selectedAddressId.isEmpty(); ++n) {
        if (expDatas.at(n).value(QStringLiteral("id")) == selectedAddressId) {
            selectRow = n;
            break;
        }
    }
    for (int n = 0; n < expDatas.size() && selectRow < 0; ++n) {
        if (isDefault(expDatas.at(n)))
            selectRow = n;
    }
    selectedAddressId = selectRow < 0 ? QString() : expDatas.at(selectRow).value(QStringLiteral("id"));

    for (int n = 0; n < expDatas.size(); ++n) {
        const QMap<QString, QString> &record = expDatas.at(n);
        const bool editable = isEditable(record);
        QList<QStandardItem *> cells;
        cells << markItem(n == selectRow) << markItem(isDefault(record))
              << new QStandardItem(record.value(QStringLiteral("name")))
              << new QStandardItem(record.value(QStringLiteral("phone")))
              << new QStandardItem(record.value(QStringLiteral("postcode")))
              << new QStandardItem(record.value(QStringLiteral("province"))
                     + record.value(QStringLiteral("city")) + record.value(QStringLiteral("county"))
                     + record.value(QStringLiteral("address")))
              << actionItem(editable ? titleEdit : QString())
              << actionItem(editable ? titleDelete : QString());
        model->appendRow(cells);
    }
}

void SetExpressAddress::redrawPickColumn()
{
    for (int n = 0; n < expDatas.size(); ++n)
        model->setItem(n, 0, markItem(n == selectRow));
}

void SetExpressAddress::redrawDefaultColumn()
{
    for (int n = 0; n < expDatas.size(); ++n)
        model->setItem(n, 1, markItem(isDefault(expDatas.at(n))));
}

void SetExpressAddress::showNotice(const QString &title, const QString &text)
{
    MessageBox::information(this, title, text);
}

bool SetExpressAddress::refusedWhileBusy()
{
    if (isBusy)
        showNotice(QStringLiteral("温馨提示"), QStringLiteral("正在提交数据，请稍后..."));
    return isBusy;
}

void SetExpressAddress::tabSelectRow(const QModelIndex &index)
{
    if (refusedWhileBusy())
        return;
    const int row = index.row();
    if (row < 0 || row >= expDatas.size())
        return;
    // A copy: an editor or a box may let a reload replace the list meanwhile.
    const QMap<QString, QString> record = expDatas.at(row);
    const QString title = columnTitle(columns, index.column());

    if (title == titleDefault) {
        askForBookChange({ false, record.value(QStringLiteral("id")) });
        return;
    }
    if (title == titleEdit) {
        if (!isEditable(record))
            return;
        SettingEMSDialog *editor = newEditor();
        editor->id = record.value(QStringLiteral("id"));
        editor->name = record.value(QStringLiteral("name"));
        editor->phone = record.value(QStringLiteral("phone"));
        editor->postcode = record.value(QStringLiteral("postcode"));
        editor->address = record.value(QStringLiteral("address"));
        if (!isNone(record.value(QStringLiteral("provinceid"))))
            editor->provinceid = record.value(QStringLiteral("provinceid"));
        if (!isNone(record.value(QStringLiteral("cityid"))))
            editor->cityid = record.value(QStringLiteral("cityid"));
        if (!isNone(record.value(QStringLiteral("countyid"))))
            editor->countyid = record.value(QStringLiteral("countyid"));
        editor->show();
        editor->setData();
        return;
    }
    if (title == titleDelete) {
        if (isEditable(record))
            askForBookChange({ true, record.value(QStringLiteral("id")) });
        return;
    }
    selectRow = row;
    selectedAddressId = record.value(QStringLiteral("id"));
    redrawPickColumn();
}

void SetExpressAddress::askForBookChange(const BookChange &change)
{
    askedBookChange = change;
    // A default or a deletion whose answer was lost, in this book or one before it: the addresses
    // are read first, never a change sent blind.
    if (UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressBook)) {
        getProvinceInfo();
        return;
    }
    sendBookChange(change);
}

void SetExpressAddress::sendBookChange(const BookChange &change)
{
    if (!change.deletion) {
        defaultAddressId = change.addressId;
        isBusy = true;
        setAddressDefault();
        return;
    }
    FormBody body = FormBody::withToken();
    body.add("id", change.addressId)
        .add("order_photo_id", Config::order_id)
        .add("shopid", Config::shop_id)
        .add("companyid", Config::super_id)
        .add("uid", Config::manager_id);
    sendChange(Config::url_exp_deletepost, body, UnconfirmedChanges::Kind::AddressBook,
        bookChangeSubject(change), &SetExpressAddress::deleteAddressCallBack,
        &SetExpressAddress::getProvinceInfo);
}

void SetExpressAddress::setAddressDefault()
{
    FormBody body = FormBody::withToken();
    body.add("shopid", Config::shop_id)
        .add("companyid", Config::super_id)
        .add("order_photo_id", Config::order_id)
        .add("orderid", Config::orderOneId)
        .add("id", defaultAddressId)
        .add("uid", Config::manager_id);
    postWhileBusy(Config::url_exp_defaultpost, body, UnconfirmedChanges::Kind::AddressBook,
        bookChangeSubject({ false, defaultAddressId }), &SetExpressAddress::setAddressDefaultCallBack,
        &SetExpressAddress::getProvinceInfo);
}

HttpRequest *SetExpressAddress::sendChange(const QString &url, const QByteArray &body,
    UnconfirmedChanges::Kind kind, const QString &subject, void (SetExpressAddress::*slot)(QJsonObject),
    void (SetExpressAddress::*lookUp)())
{
    HttpRequest *request = HttpRequest::startNetRequest(url, body, false);
    request->setParent(this);
    PostGuard::hold(this, request);
    connect(request, &HttpRequest::netErrorInfo, this, &SetExpressAddress::netErrorInfo);
    // Tracked as going out, so that what was unknown of an earlier change of the kind and subject is
    // for this post's answer to tell. Told before the reply's own boxes, so that a load they let through
    // reads nothing as unknown. After a lost answer the change may be on the server all the same:
    // what it holds is read, not undone.
    UnconfirmedChanges::track(
        this, request, kind, body, subject, QVariant(), [this, lookUp] { (this->*lookUp)(); });
    connect(request, &HttpRequest::netSuccessInfo, this, slot);
    return request;
}

HttpRequest *SetExpressAddress::postWhileBusy(const QString &url, const QByteArray &body,
    UnconfirmedChanges::Kind kind, const QString &subject, void (SetExpressAddress::*slot)(QJsonObject),
    void (SetExpressAddress::*lookUp)())
{
    HttpRequest *request = sendChange(url, body, kind, subject, slot, lookUp);
    busyRequest = request;
    // A reply that is JSON but not an object reaches neither slot; the request ends all the same.
    connect(request, &QObject::destroyed, this, [this](QObject *gone) {
        if (gone == busyRequest)
            endBusy();
    });
    return request;
}

void SetExpressAddress::endBusy()
{
    isBusy = false;
    busyRequest = nullptr;
}

void SetExpressAddress::netErrorInfo(QString errStr)
{
    Q_UNUSED(errStr)
    if (sender() == busyRequest)
        endBusy();
}

void SetExpressAddress::setAddressDefaultCallBack(QJsonObject obj)
{
    endBusy();
    const QString message = FormPost::text(obj, QStringLiteral("message"));
    if (!FormPost::isSuccess(obj)) {
        showNotice(QStringLiteral("警告"), message);
        return;
    }
    for (QMap<QString, QString> &record : expDatas) {
        const bool target = record.value(QStringLiteral("id")) == defaultAddressId;
        record.insert(QStringLiteral("ison"), target ? QStringLiteral("1") : QStringLiteral("0"));
    }
    redrawDefaultColumn();
    MessageBox::information(this, QStringLiteral("温馨提示"), message, QMessageBox::Ok, QMessageBox::Ok);
}

void SetExpressAddress::deleteAddressCallBack(QJsonObject obj)
{
    const QString message = FormPost::text(obj, QStringLiteral("message"));
    if (!FormPost::isSuccess(obj)) {
        showNotice(QStringLiteral("警告"), message);
        return;
    }
    getProvinceInfo();
    MessageBox::information(this, QStringLiteral("温馨提示"), message, QMessageBox::Ok, QMessageBox::Ok);
}

SettingEMSDialog *SetExpressAddress::newEditor()
{
    auto *editor = new SettingEMSDialog(this);
    connect(editor, &SettingEMSDialog::submitsuccess, this, &SetExpressAddress::refreshExpData);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The editor goes with the book: whatever closes the book waits for the editor's post to be
    // answered, so that the employee is told what became of the address.
    PostGuard::hold(this, PostGuard::of(editor));
    return editor;
}

void SetExpressAddress::on_pb_addexp_clicked()
{
    // While an assignment is on its way, whose success closes the book, no editor is opened: a new
    // address typed meanwhile would go with the book.
    if (refusedWhileBusy())
        return;
    newEditor()->show();
}

bool SetExpressAddress::mayAssign()
{
    if (selectRow < 0 || selectRow >= expDatas.size()) {
        showNotice(QStringLiteral("警告"), QStringLiteral("请选择快递信息"));
        return false;
    }
    if (isBusy) {
        showNotice(QStringLiteral("警告"), QStringLiteral("提交中，请勿重复提交..."));
        return false;
    }
    return true;
}

void SetExpressAddress::on_pb_submit_clicked()
{
    if (!mayAssign())
        return;
    // An assignment whose answer was lost, from this book or one before it, is looked up first; so is
    // one of these lines once told elsewhere, until a book of theirs has shown it.
    if (UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::AddressAssignment) || ownAssignmentTold()) {
        lookUpAssignment();
        return;
    }
    sendAssignment();
}

QString SetExpressAddress::assignmentSubject() const
{
    // The same lines are the same assignment, whatever order they were ticked in.
    QStringList lines = goodsIds;
    lines.sort();
    return lines.join(QLatin1Char(','));
}

QList<UnconfirmedChanges::Change> SetExpressAddress::toldAssignmentsOfTheseLines() const
{
    const QString subject = assignmentSubject();
    QList<UnconfirmedChanges::Change> told;
    for (const UnconfirmedChanges::Change &change :
        UnconfirmedChanges::settledUnshown(UnconfirmedChanges::Kind::AddressAssignment)) {
        if (change.subject == subject)
            told.append(change);
    }
    return told;
}

void SetExpressAddress::endToldAssignmentsOfTheseLines()
{
    for (const UnconfirmedChanges::Change &change : toldAssignmentsOfTheseLines())
        UnconfirmedChanges::shown(change);
}

QString SetExpressAddress::bookChangeSubject(const BookChange &change)
{
    // The order has one default: a later default tells what became of an earlier one, whichever
    // address it named. A deletion is of its own address.
    return change.deletion ? QStringLiteral("delete ") + change.addressId : QStringLiteral("default");
}

void SetExpressAddress::sendAssignment()
{
    // What was unknown or told of the lines' earlier assignment is for this post's answer to tell.
    endToldAssignmentsOfTheseLines();
    isBusy = true;
    FormBody body = FormBody::withToken();
    body.add("shopid", Config::shop_id)
        .add("companyid", Config::super_id)
        .add("order_photo_id", Config::order_id)
        .add("orderid", Config::orderOneId)
        .add("order_address_id", expDatas.at(selectRow).value(QStringLiteral("id")))
        .add("ordergoodsids", goodsIds.join(QLatin1Char(',')));
    postWhileBusy(Config::url_exp_proaddexppost, body, UnconfirmedChanges::Kind::AddressAssignment,
        assignmentSubject(), &SetExpressAddress::setProExpAddress, &SetExpressAddress::lookUpAssignment);
    FormPost::logRequest(QStringLiteral("为产品添加地址提交"), Config::url_exp_proaddexppost, body);
}

void SetExpressAddress::lookUpAssignment()
{
    // Busy until the goods are in: the book takes no other change meanwhile.
    isBusy = true;
    assignmentLookupStamp = UnconfirmedChanges::lookupStamp();
    lookingUpOwnAssignment
        = UnconfirmedChanges::isOpen(UnconfirmedChanges::Kind::AddressAssignment, assignmentSubject())
        || ownAssignmentTold();
    QNetworkAccessManager *lookup = postFromWindow(this, Config::url_query_change_product, orderFields(),
        QStringLiteral("prod info"), &SetExpressAddress::assignmentLookupCallBack);
    PostGuard::hold(this, lookup);
}

void SetExpressAddress::assignmentLookupCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询产品信息错误："), QStringLiteral("prod info:"));
    endBusy();
    const UnconfirmedChanges::Kind kind = UnconfirmedChanges::Kind::AddressAssignment;
    // The goods tell where every assignment lost before the read went, whichever book sent it.
    if (!answer.listAt({ QStringLiteral("order"), QStringLiteral("ordergoods3") })
        || !UnconfirmedChanges::settleEvery(kind, assignmentLookupStamp)) {
        askAboutAssignment();
        return;
    }
    // Another book's assignment told, the press goes on with this book's own lines. This book's own,
    // even when another read of the goods told it meanwhile, is never sent a second time from here.
    if (!lookingUpOwnAssignment) {
        if (mayAssign())
            sendAssignment();
        return;
    }
    showOwnAssignmentTold();
}

bool SetExpressAddress::ownAssignmentTold() const
{
    return !toldAssignmentsOfTheseLines().isEmpty();
}

void SetExpressAddress::showOwnAssignmentTold()
{
    endToldAssignmentsOfTheseLines();
    // The employee checks the lines before assigning again.
    emit emit_reloadpro();
    MessageBox::information(this, QStringLiteral("温馨提示"),
        QStringLiteral("服务器未及时应答，已重新读取产品的快递信息，请核对。"), QMessageBox::Ok,
        QMessageBox::Ok);
    PostGuard::done(this, QDialog::Rejected);
}

void SetExpressAddress::askAboutAssignment()
{
    // Not now, the next 确定 reads the goods again before it sends anything. Sent anyway, 确定's
    // own checks still hold: a refused press sends nothing and leaves the assignment unknown.
    UnconfirmedChanges::askCannotTell(
        this, QStringLiteral("产品的快递地址"), [this] { lookUpAssignment(); },
        [this] {
            // Told by another window's read while the question was up, the assignment is shown, not
            // sent again.
            if (ownAssignmentTold())
                showOwnAssignmentTold();
            else if (mayAssign())
                sendAssignment();
        });
}

void SetExpressAddress::setProExpAddress(QJsonObject obj)
{
    endBusy();
    const QString message = FormPost::text(obj, QStringLiteral("message"));
    if (!FormPost::isSuccess(obj)) {
        showNotice(QStringLiteral("警告"), message);
        return;
    }
    emit emit_reloadpro();
    MessageBox::information(this, QStringLiteral("温馨提示"), message, QMessageBox::Ok, QMessageBox::Ok);
    // A deletion still on its way is answered here before the book goes.
    PostGuard::done(this, QDialog::Accepted);
}
