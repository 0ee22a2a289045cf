#include "delivery/settingemsdialog.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/httprequest.h"
#include "core/messagebox.h"
#include "core/postguard.h"
#include "core/unconfirmedchanges.h"
#include "delivery/deliverylogging.h"
#include "ui_settingemsdialog.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QNetworkReply>

namespace
{
const QString placeholder = QStringLiteral("请选择");

bool isNone(const QString &regionId)
{
    return regionId.isEmpty() || regionId == QLatin1String("0");
}

void setupAddrCombo(QComboBox *box)
{
    if (!box)
        return;
    auto *view = new QListView(box);
    view->setUniformItemSizes(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setView(view);
}

bool isAddrPlaceholder(const QString &text)
{
    return text.isEmpty() || text == placeholder;
}

// A province counts as chosen once the combo shows one, or the dialog remembers one.
bool hasPickedProvince(const QString &provinceId, QComboBox *provinceCombo)
{
    if (provinceCombo && provinceCombo->currentIndex() > 0)
        return true;
    return !isNone(provinceId);
}

// Refills the map (region id to name) from a region list and returns the names in list order,
// a repeated name as often as it comes.
QStringList readRegions(const QJsonArray &items, QMap<QString, QString> &map)
{
    map.clear();
    QStringList names;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const QString name = FormPost::text(item, QStringLiteral("areaname"));
        map.insert(FormPost::text(item, QStringLiteral("id")), name);
        names.append(name);
    }
    return names;
}

// The id a shown name stands for: of two regions with one name, the smaller id as text.
QString idForName(const QMap<QString, QString> &map, const QString &name)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return QString();
}

// Selects the item of exactly that text; a text that is not listed leaves the combo as it is.
void showName(QComboBox *box, const QString &name)
{
    const int index = box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void warn(const QString &text)
{
    MessageBox::information(nullptr, QStringLiteral("警告"), text);
}

// The fields of an address record that 确定 writes.
const char *const addressFields[]
    = { "name", "phone", "postcode", "address", "provinceid", "cityid", "countyid" };

QStringList addressIds(const QJsonArray &list)
{
    QStringList ids;
    for (const QJsonValue &record : list)
        ids.append(FormPost::textOrNumber(record.toObject(), QStringLiteral("id")));
    return ids;
}

// The address fields a body of 确定 carries.
QMap<QString, QString> sentAddress(const QByteArray &body)
{
    QMap<QString, QString> values;
    for (const char *field : addressFields)
        values.insert(QLatin1String(field), FormBody::value(body, field).value_or(QString()));
    return values;
}

// The record an edit sent by 确定 changed; empty for a new address.
QString sentId(const QByteArray &body)
{
    return FormBody::value(body, "id").value_or(QString());
}

// What of the order an address post sets: the record an edit writes, whatever its values, or, for a
// new address, that address, so that only the same address sent again is the same change.
QString addressSubject(const QByteArray &body)
{
    const QString edited = sentId(body);
    if (!isNone(edited))
        return QStringLiteral("record ") + edited;
    return QStringLiteral("new ") + QStringList(sentAddress(body).values()).join(QChar(0x1f));
}

SettingEMSDialog::Held holdsValues(const QJsonObject &record, const QMap<QString, QString> &values)
{
    bool told = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!FormPost::holdsTextOrNumber(record, it.key())) {
            told = false;
            continue;
        }
        // Ids and phone numbers may come as numbers: they hold what was sent all the same.
        const QString held = FormPost::textOrNumber(record, it.key());
        const bool region = it.key().endsWith(QLatin1String("id"));
        if (held != it.value() && !(region && isNone(held) && isNone(it.value())))
            return SettingEMSDialog::Held::No;
    }
    // A record without one of the fields can be the address sent or not: it cannot tell.
    return told ? SettingEMSDialog::Held::Yes : SettingEMSDialog::Held::Unknown;
}

// Whether the list holds the address whose answer was lost: the edited record with its values, or a
// record with those values that the editor which sent it had not seen before. Unknown when a record
// that could be it lacks one of the values.
SettingEMSDialog::Held holdsSentAddress(const QJsonArray &list, const UnconfirmedChanges::Change &change)
{
    const QString edited = sentId(change.sent);
    const QMap<QString, QString> sent = sentAddress(change.sent);
    const QStringList seenBefore = change.seen.toStringList();
    SettingEMSDialog::Held held = SettingEMSDialog::Held::No;
    for (const QJsonValue &value : list) {
        const QJsonObject record = value.toObject();
        const QString recordId = FormPost::textOrNumber(record, QStringLiteral("id"));
        if (!edited.isEmpty()) {
            if (recordId == edited)
                return holdsValues(record, sent);
            continue;
        }
        if (seenBefore.contains(recordId))
            continue;
        const SettingEMSDialog::Held recordHeld = holdsValues(record, sent);
        if (recordHeld == SettingEMSDialog::Held::Yes)
            return SettingEMSDialog::Held::Yes;
        if (recordHeld == SettingEMSDialog::Held::Unknown)
            held = SettingEMSDialog::Held::Unknown;
    }
    // The edited address gone from the list: the edit did not go in.
    return held;
}
} // namespace

SettingEMSDialog::SettingEMSDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SettingEMSDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("快递信息"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    postQueryInfo();
    connect(ui->lineEdit_photonumber, &QLineEdit::editingFinished, this,
        &SettingEMSDialog::phoneLineQEditfocusOutEvent);
    initUI();
}

SettingEMSDialog::~SettingEMSDialog()
{
    delete ui;
}

void SettingEMSDialog::initUI()
{
    ui->label_6->hide();
    ui->label_7->hide();
    ui->lineEdit_photonumber_2->hide();
    ui->lineEdit_photonumber_3->hide();
    for (QComboBox *box : { ui->combProv, ui->combCity, ui->combRegi }) {
        setupAddrCombo(box);
        box->addItem(placeholder);
    }
    connect(ui->combProv, &QComboBox::textActivated, this, &SettingEMSDialog::selectProvAction);
    connect(ui->combCity, &QComboBox::textActivated, this, &SettingEMSDialog::selectCityAction);
}

void SettingEMSDialog::setData()
{
    if (!id.isEmpty()) {
        ui->lineEdit_receiver->setText(name);
        ui->lineEdit_photonumber->setText(phone);
        ui->lineEdit_postcode->setText(postcode);
        ui->lineEdit_address->setText(address);
    }
    if (!isNone(provinceid))
        getCitys();
    if (!isNone(cityid))
        getDistricts();
}

void SettingEMSDialog::postQueryInfo()
{
    manager = postFromWindow(this, Config::url_query_emsinfo, orderFields(), QStringLiteral("req ems"),
        &SettingEMSDialog::queryInfoCallBack);
}

void SettingEMSDialog::queryInfoCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询快递信息错误："), QStringLiteral("ems:"));
    if (!answer.ok())
        return;
    knownAddressIds = addressIds(answer.object.value(QStringLiteral("orderaddress_list")).toArray());
    const QStringList names
        = readRegions(answer.object.value(QStringLiteral("provinces")).toArray(), provinceMap);
    beginUpdateAddr();
    ui->combProv->clear();
    ui->combProv->addItem(placeholder);
    ui->combProv->addItems(names);
    if (!provinceid.isEmpty() && provinceMap.contains(provinceid))
        showName(ui->combProv, provinceMap.value(provinceid));
    endUpdateAddr();
}

void SettingEMSDialog::on_confirmButton_clicked()
{
    postInfo();
}

void SettingEMSDialog::postInfo()
{
    // An address that may be on the server already, sent from this editor or one before it, is
    // looked up, never sent blind.
    if (UnconfirmedChanges::isAnyOpen(UnconfirmedChanges::Kind::Address)) {
        lookUpSentAddress();
        return;
    }
    sendAddress();
}

QMap<QString, QString> SettingEMSDialog::formAddress() const
{
    return { { QStringLiteral("name"), ui->lineEdit_receiver->text() },
        { QStringLiteral("phone"), ui->lineEdit_photonumber->text() },
        { QStringLiteral("postcode"), ui->lineEdit_postcode->text() },
        { QStringLiteral("address"), ui->lineEdit_address->text() },
        { QStringLiteral("provinceid"), idForName(provinceMap, ui->combProv->currentText()) },
        { QStringLiteral("cityid"), idForName(cityMap, ui->combCity->currentText()) },
        { QStringLiteral("countyid"), idForName(districtMap, ui->combRegi->currentText()) } };
}

void SettingEMSDialog::sendAddress()
{
    if (ui->lineEdit_receiver->text().isEmpty()) {
        warn(QStringLiteral("请填写收件人姓名!"));
        return;
    }
    if (ui->lineEdit_photonumber->text().isEmpty()) {
        warn(QStringLiteral(" 请填写收件人联系方式！"));
        return;
    }
    if (ui->combProv->currentIndex() <= 0) {
        warn(QStringLiteral(" 请选择省！"));
        return;
    }
    if (ui->combCity->currentIndex() <= 0) {
        warn(QStringLiteral(" 请选择市！"));
        return;
    }

    const QMap<QString, QString> form = formAddress();
    FormBody body = orderFields();
    body.add("name", form.value(QStringLiteral("name")))
        .add("phone", form.value(QStringLiteral("phone")))
        .add("postcode", form.value(QStringLiteral("postcode")))
        .add("address", form.value(QStringLiteral("address")))
        .add("mmail", ui->lineEdit_photonumber_2->text())
        .add("wmail", ui->lineEdit_photonumber_3->text())
        .add("provinceid", form.value(QStringLiteral("provinceid")))
        .add("cityid", form.value(QStringLiteral("cityid")))
        .add("countyid", form.value(QStringLiteral("countyid")))
        .add("uid", Config::manager_id);
    const bool editing = !isNone(id);
    if (editing)
        body.add("id", id).add("datatype", QStringLiteral("1"));
    sentBody = body;
    // One press, one address: the button waits for the answer.
    ui->confirmButton->setEnabled(false);
    // What was unknown of an earlier post of this address is for this post's answer to tell; another
    // address's lost post stays unknown.
    UnconfirmedChanges::goingOut(UnconfirmedChanges::Kind::Address, addressSubject(sentBody));
    manager = postFromWindow(this, editing ? Config::url_exp_editpost : Config::url_exp_addpost, body,
        QStringLiteral("post ems"), &SettingEMSDialog::queryPostInfoCallBack);
    PostGuard::hold(this, manager);
}

void SettingEMSDialog::queryPostInfoCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("提交快递信息错误："), QStringLiteral("post ems:"));
    // What this editor had seen before an add goes with a lost address: a later editor must not
    // take the record this post stored for one that was there before.
    if (UnconfirmedChanges::afterAnswer(
            answer, UnconfirmedChanges::Kind::Address, sentBody, addressSubject(sentBody), knownAddressIds)) {
        lookUpSentAddress();
        return;
    }
    // Judged first: a box would let a press through before the answer counted.
    ui->confirmButton->setEnabled(true);
    if (!answer.ok())
        return;
    emit submitsuccess();
    MessageBox::about(nullptr, QString(), FormPost::text(answer.object, QStringLiteral("message")));
    close();
}

void SettingEMSDialog::lookUpSentAddress()
{
    ui->confirmButton->setEnabled(false);
    storedLookup = UnconfirmedChanges::lookupStamp();
    manager = postFromWindow(this, Config::url_query_emsinfo, orderFields(), QStringLiteral("req ems"),
        &SettingEMSDialog::queryStoredCallBack);
    PostGuard::hold(this, manager);
}

void SettingEMSDialog::queryStoredCallBack(QNetworkReply *reply)
{
    const FormPost::Reply answer
        = FormPost::judge(reply, QStringLiteral("查询快递信息错误："), QStringLiteral("ems:"));
    const QList<UnconfirmedChanges::Change> lost
        = UnconfirmedChanges::ofKind(UnconfirmedChanges::Kind::Address);
    if (lost.isEmpty()) {
        // Told meanwhile: nothing is unknown any more.
        ui->confirmButton->setEnabled(true);
        return;
    }
    // The list tells of each address lost before it was read, whichever editor sent it. The one
    // stored is this editor's own only when it is the address its form holds, to the same record.
    const std::optional<QJsonArray> list = answer.listAt({ QStringLiteral("orderaddress_list") });
    const QString target = isNone(id) ? QString() : id;
    bool unknown = !list;
    bool ownStored = false;
    bool otherStored = false;
    for (const UnconfirmedChanges::Change &change : lost) {
        const Held held = list ? holdsSentAddress(*list, change) : Held::Unknown;
        if (held == Held::Unknown
            || !UnconfirmedChanges::settle(UnconfirmedChanges::Kind::Address, storedLookup, change.subject)) {
            unknown = true;
            continue;
        }
        if (held == Held::No)
            continue;
        if (sentId(change.sent) == target && sentAddress(change.sent) == formAddress())
            ownStored = true;
        else
            otherStored = true;
    }
    // A book that opened this editor shows a stored address either way.
    if (ownStored || otherStored)
        emit submitsuccess();
    if (ownStored) {
        MessageBox::information(
            nullptr, QStringLiteral("提示"), QStringLiteral("服务器未及时应答，但快递信息已保存。"));
        close();
        return;
    }
    if (unknown) {
        askWhatBecameOfTheAddress();
        return;
    }
    knownAddressIds = addressIds(*list);
    if (otherStored) {
        // An editor opened again may hold another address, which its next press sends.
        MessageBox::information(nullptr, QStringLiteral("提示"),
            QStringLiteral(
                "之前提交的快递信息已保存到服务器，本窗口的快递信息尚未保存，请核对后按确定提交。"));
        ui->confirmButton->setEnabled(true);
        return;
    }
    MessageBox::information(
        nullptr, QStringLiteral("提示"), QStringLiteral("快递信息未保存到服务器，请重新提交。"));
    ui->confirmButton->setEnabled(true);
}

void SettingEMSDialog::askWhatBecameOfTheAddress()
{
    ui->confirmButton->setEnabled(true);
    // Not now, the next 确定 looks the address up again before it sends anything. Sent anyway, the
    // form is checked as for any press: one it refuses sends nothing and leaves the address unknown.
    UnconfirmedChanges::askCannotTell(
        this, QStringLiteral("快递信息"), [this] { lookUpSentAddress(); }, [this] { sendAddress(); });
}

void SettingEMSDialog::beginUpdateAddr()
{
    updatingAddr = true;
    ui->combProv->blockSignals(true);
    ui->combCity->blockSignals(true);
    ui->combRegi->blockSignals(true);
}

void SettingEMSDialog::endUpdateAddr()
{
    ui->combProv->blockSignals(false);
    ui->combCity->blockSignals(false);
    ui->combRegi->blockSignals(false);
    updatingAddr = false;
}

void SettingEMSDialog::resetCityCombo()
{
    ui->combCity->clear();
    ui->combCity->addItem(placeholder);
}

void SettingEMSDialog::resetRegionCombo()
{
    ui->combRegi->clear();
    ui->combRegi->addItem(placeholder);
    districtsCity.clear();
}

void SettingEMSDialog::getCitys()
{
    const QString asked = provinceid;
    const QByteArray body = FormBody().add("provinceid", asked);
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_query_addrCity, body, false);
    FormPost::logRequest(QStringLiteral("query city"), Config::url_query_addrCity, body);
    request->setParent(this);
    connect(request, &HttpRequest::netSuccessInfo, this, [this, asked](const QJsonObject &obj) {
        // The user may have chosen another province meanwhile; its own list is on the way.
        if (asked == provinceid)
            httpCityInfo(obj);
    });
}

void SettingEMSDialog::getDistricts()
{
    const QString asked = cityid;
    const QByteArray body = FormBody().add("cityid", asked);
    HttpRequest *request = HttpRequest::startNetRequest(Config::url_query_addrRegion, body, false);
    FormPost::logRequest(QStringLiteral("query region"), Config::url_query_addrRegion, body);
    request->setParent(this);
    connect(request, &HttpRequest::netSuccessInfo, this, [this, asked](const QJsonObject &obj) {
        if (asked == cityid)
            httpRegionInfo(obj);
    });
}

void SettingEMSDialog::httpCityInfo(QJsonObject obj)
{
    if (!FormPost::isSuccess(obj)) {
        warn(QStringLiteral("获取城市信息失败"));
        return;
    }
    const QStringList names = readRegions(obj.value(QStringLiteral("data")).toArray(), cityMap);
    beginUpdateAddr();
    resetCityCombo();
    ui->combCity->addItems(names);
    const bool cityShown = !cityid.isEmpty() && cityMap.contains(cityid);
    if (cityShown)
        showName(ui->combCity, cityMap.value(cityid));
    // Edit mode asks for both lists at once: districts that came first belong to the remembered
    // city and must survive, or the address would be saved without its district.
    if (!cityShown || districtsCity != cityid)
        resetRegionCombo();
    endUpdateAddr();
}

void SettingEMSDialog::httpRegionInfo(QJsonObject obj)
{
    if (!FormPost::isSuccess(obj)) {
        warn(QStringLiteral("获取城市信息失败"));
        return;
    }
    const QStringList names = readRegions(obj.value(QStringLiteral("data")).toArray(), districtMap);
    beginUpdateAddr();
    resetRegionCombo();
    ui->combRegi->addItems(names);
    if (!countyid.isEmpty() && districtMap.contains(countyid))
        showName(ui->combRegi, districtMap.value(countyid));
    districtsCity = cityid;
    endUpdateAddr();
}

bool SettingEMSDialog::takeChoice(
    const QString &shown, QComboBox *box, const QMap<QString, QString> &map, QString &remembered)
{
    if (isAddrPlaceholder(shown)) {
        // Once a region is remembered the placeholder only brings it back.
        if (!remembered.isEmpty() && map.contains(remembered)
            && box->currentText() != map.value(remembered)) {
            beginUpdateAddr();
            showName(box, map.value(remembered));
            endUpdateAddr();
        }
        return false;
    }
    const QString picked = idForName(map, shown);
    if (picked.isEmpty() || picked == remembered)
        return false;
    remembered = picked;
    return true;
}

void SettingEMSDialog::selectProvAction(QString provName)
{
    if (updatingAddr || !takeChoice(provName, ui->combProv, provinceMap, provinceid))
        return;
    cityid.clear();
    countyid.clear();
    beginUpdateAddr();
    resetCityCombo();
    resetRegionCombo();
    endUpdateAddr();
    getCitys();
}

void SettingEMSDialog::selectCityAction(QString cityName)
{
    if (updatingAddr || !takeChoice(cityName, ui->combCity, cityMap, cityid))
        return;
    countyid.clear();
    beginUpdateAddr();
    resetRegionCombo();
    endUpdateAddr();
    getDistricts();
}

void SettingEMSDialog::phoneLineQEditfocusOutEvent()
{
    if (ui->lineEdit_photonumber->text().isEmpty())
        return;
    if (hasPickedProvince(provinceid, ui->combProv))
        return;
    getPhoneExpressInfoReq();
}

void SettingEMSDialog::getPhoneExpressInfoReq()
{
    FormBody body = orderFields();
    body.add("phone", ui->lineEdit_photonumber->text());
    manager = postFromWindow(this, Config::url_phonegetexpressinfo, body, QStringLiteral("phone expressinfo"),
        &SettingEMSDialog::getPhoneExpressInfo);
}

void SettingEMSDialog::getPhoneExpressInfo(QNetworkReply *reply)
{
    // The lookup is a convenience: whatever goes wrong, the form stays as the user left it.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcDelivery) << "phone expressinfo error" << reply->error();
        return;
    }
    const std::optional<QJsonObject> object = FormPost::object(reply->readAll());
    if (!object)
        return;
    qCDebug(lcDelivery).noquote() << "phone expressinfo:" << FormPost::maskedReply(QJsonDocument(*object));
    const QJsonObject &obj = *object;
    if (!FormPost::isSuccess(obj))
        return;
    // A province chosen while the lookup was under way wins over the stored address.
    if (hasPickedProvince(provinceid, ui->combProv))
        return;

    const QJsonObject result = obj.value(QStringLiteral("result")).toObject();
    const QJsonObject member = result.value(QStringLiteral("memberdata")).toObject();
    ui->lineEdit_address->setText(FormPost::text(member, QStringLiteral("address")));
    provinceid = FormPost::text(member, QStringLiteral("provinceid"));
    cityid = FormPost::text(member, QStringLiteral("cityid"));
    countyid = FormPost::text(member, QStringLiteral("areaid"));

    beginUpdateAddr();
    if (isNone(provinceid))
        ui->combProv->setCurrentIndex(0);
    else
        showName(ui->combProv, FormPost::text(member, QStringLiteral("provincename")));
    const QStringList cities = readRegions(result.value(QStringLiteral("citys")).toArray(), cityMap);
    resetCityCombo();
    ui->combCity->addItems(cities);
    const QStringList districts = readRegions(result.value(QStringLiteral("areaid")).toArray(), districtMap);
    resetRegionCombo();
    ui->combRegi->addItems(districts);
    if (isNone(cityid))
        ui->combCity->setCurrentIndex(0);
    else
        showName(ui->combCity, FormPost::text(member, QStringLiteral("cityname")));
    if (isNone(countyid))
        ui->combRegi->setCurrentIndex(0);
    else
        showName(ui->combRegi, FormPost::text(member, QStringLiteral("areaname")));
    districtsCity = cityid;
    endUpdateAddr();
}
