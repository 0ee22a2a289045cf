/*
 * Copies server reply data into the three printable sheets: the production sheet, the express
 * charge form and the thumbnail sheet. Each filler reads most texts from the reply's "order"
 * object through FormPost::text, and a few from the reply's top level. Some fields are taken from
 * Config rather than the reply. fillProductionSheet also writes Config::user_type, a global that
 * later code reads. The order key names differ between the production and thumbnail sheets, so
 * each sheet must be given the reply that matches its own keys.
 */
#include "submit/sheethandover.h"

#include "core/config.h"
#include "core/formpost.h"
#include "photos/productdata.h"
#include "submit/printemsinfo.h"
#include "submit/productionsheetpage.h"
#include "submit/submitlogging.h"
#include "submit/thumbnailviewwindow.h"
#include "submit/webviewwindow.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace SheetHandOver
{
namespace
{
// Passes the key to FormPost::text as a Latin-1 string; every key here is ASCII.
QString textOf(const QJsonObject &object, const char *key)
{
    return FormPost::text(object, QLatin1String(key));
}

QString areaName(const QJsonObject &order, const char *key)
{
    // A key whose value is not an object yields an empty QJsonObject, and "areaname" is read from
    // that.
    return textOf(order.value(QLatin1String(key)).toObject(), "areaname");
}

// Turns a "kjxway" code into its label. It uses the same 3/1/2 coding that selectionResult sends;
// any other code, including empty, gives an empty string.
QString retouchViewingWay(const QString &code)
{
    if (code == QLatin1String("3"))
        return QStringLiteral("未定");
    if (code == QLatin1String("1"))
        return QStringLiteral("在线看");
    if (code == QLatin1String("2"))
        return QStringLiteral("到店看");
    return QString();
}
} // namespace

void fillProductionSheet(
    WebViewWindow *sheet, const QJsonObject &detail, const QString &serverPage, const FormChoices &choices)
{
    const QJsonObject order = detail.value(QStringLiteral("order")).toObject();
    // Both lambdas hold `order` by reference and are used only inside this call.
    const auto read = [&order](const char *key) { return textOf(order, key); };
    const auto joined = [&order](const char *first, const char *second) {
        // The space is always put in, so an empty period still leaves a trailing space. For
        // example, "A" and "" give "A ".
        return textOf(order, first) + QLatin1Char(' ') + textOf(order, second);
    };

    sheet->samepleresulthtml = serverPage;
    sheet->morephotonumber = read("morephotonumber");
    sheet->activenumber = read("activenumber");
    sheet->goodpnumber = read("goodpnumber");
    sheet->yqnumber = read("yqnumber");
    sheet->yx_number = read("yx_number");
    sheet->buynumber = read("buynumber");
    sheet->designnum = read("designnum");
    sheet->bname = read("bname");
    sheet->wname = read("wname");
    sheet->mname = read("mname");
    sheet->bsex = read("bsex");
    sheet->birthday = read("birthday");
    sheet->consumption_statement = read("consumption_statement");
    sheet->wphone = read("wphone");
    sheet->mphone = read("mphone");
    sheet->wmail = read("wmail");
    sheet->mmail = read("mmail");
    // Phototype "3" sets user_type to "1"; any other value, including a missing one, sets it to
    // "0". This is a global side effect of filling the sheet.
    Config::user_type = read("phototype") == QLatin1String("3") ? QStringLiteral("1") : QStringLiteral("0");
    qCDebug(lcSubmit) << "phototype" << read("phototype");
    sheet->isPrintThumbnails = choices.printThumbnails;
    sheet->isPrintFinishedArea = choices.printFinishedArea;
    sheet->mssid = read("mssid");
    sheet->servershopid = read("servershopid");
    sheet->wxname = read("wxname");
    sheet->tuiguangname = read("tuiguangname");
    sheet->count = read("count");
    sheet->dept = read("dept");
    sheet->booktime = read("booktime");
    sheet->totaltwosales = read("totaltwosales");
    sheet->s2_name = read("s2_name");
    sheet->terms_of_service = read("terms_of_service");
    sheet->booksuccess = read("booksuccess");
    sheet->tiaose = read("tiaose");
    sheet->tiaoxiu = read("tiaoxiu");
    sheet->role9name = read("role9name");
    sheet->role6name = read("role6name");
    sheet->sheji = read("sheji");
    sheet->role1 = read("role1");
    sheet->role2 = read("role2");
    sheet->role3 = read("role3");
    sheet->role4 = read("role4");
    sheet->selectphoto = read("selectphoto");
    sheet->role16 = read("role16");
    sheet->role17 = read("role17");
    sheet->shopname = read("shopname");
    sheet->order_price = read("order_price");
    // Reads the same "selectphoto" key as selectphoto above.
    sheet->selectphotoname = read("selectphoto");
    sheet->photodate = read("photodate");
    sheet->selectphotodate = joined("selectphotodate", "sampledate_timearea");
    sheet->getphotodate_html = joined("getphotodate_html", "pickuptime_timearea");
    // The order number and service count come from Config, not from this reply.
    sheet->orderpayforkey = Config::orderpayforkey;
    sheet->servicetimes = Config::orderServNum;
    sheet->urgentdate = choices.urgentDate;
    // Date, a space and period, then four spaces, the viewing label, and the viewing way decoded
    // from its code.
    sheet->checktruing = joined("checktruing", "kanjingxiu_timearea") + QStringLiteral("    ")
        + ProductionSheetPage::retouchViewingLabel() + retouchViewingWay(read("kjxway"));
    sheet->comparedate = joined("comparedate", "kanban_timearea");
    sheet->pay_type = read("pay_type");
    // The "servicetime" array is handed over as compact JSON text. A missing or non-array value
    // becomes "[]".
    sheet->setServicetimepros(QString::fromUtf8(
        QJsonDocument(detail.value(QStringLiteral("servicetime")).toArray()).toJson(QJsonDocument::Compact)));
    // Read from the top level of the detail, not from "order".
    sheet->count_order_sample_infoservicetimes = textOf(detail, "count_order_sample_infoservicetimes");
    sheet->vipphotonumber = read("vipphotonumber");
    // The goods lines come from ProductData's shared list, not from this reply.
    sheet->setProducts(ProductData::m_products);
    // Province, city and area names and the street address are joined with no separator.
    sheet->address = areaName(order, "provinceid") + areaName(order, "cityid") + areaName(order, "areaid")
        + read("address");
    sheet->sjrname = read("sjrname");
    sheet->sjrphone = read("sjrphone");
}

bool fillEmsForm(PrintEmsInfo *form, const QJsonObject &printData, const QString &urgentDate)
{
    const QJsonObject order = printData.value(QStringLiteral("order")).toObject();
    // The address is a top-level object of the reply, beside "order".
    const QJsonObject address = printData.value(QStringLiteral("orderaddress")).toObject();
    form->selectername = textOf(printData, "selectername");
    form->selecterphon = textOf(printData, "selecterphon");
    form->emsdescr = textOf(printData, "emsdescr");
    const QJsonValue count = printData.value(QStringLiteral("count"));
    // Only a JSON number is used, truncated towards zero; a missing count or a numeric string
    // gives 0.
    form->count = count.isDouble() ? int(count.toDouble()) : 0;
    form->urgentdate = urgentDate;
    // The " / " separator goes in even when one or both names are empty; the phone line below
    // works the same way.
    form->emsInfo.name = textOf(order, "wname") + QStringLiteral(" / ") + textOf(order, "mname");
    form->emsInfo.phone = textOf(order, "wphone") + QStringLiteral(" / ") + textOf(order, "mphone");
    form->emsInfo.postcode = textOf(address, "postcode");
    form->emsInfo.address = textOf(address, "address");
    form->emsInfo.provincename = textOf(address, "provincename");
    form->emsInfo.cityname = textOf(address, "cityname");
    form->emsInfo.countyname = textOf(address, "countyname");
    form->orderpayforkey = textOf(order, "orderpayforkey");
    form->comboname = textOf(order, "comboname");
    form->servicetimes = textOf(order, "servicetimes");
    const QJsonArray goods = printData.value(QStringLiteral("ordergoods")).toArray();
    // Each goods line overwrites the previous one, so the last line's "getgooddate" is what stays.
    // With no lines, the field keeps its earlier value.
    for (const QJsonValue &line : goods)
        form->emsInfo.getgooddate = textOf(line.toObject(), "getgooddate");
    qCDebug(lcSubmit) << "getdata" << form->count;
    form->setProducts(ProductData::m_printProducts);
    // The form is filled and given its print products even when this returns false.
    return !goods.isEmpty();
}

void fillThumbnailSheet(ThumbnailViewWindow *sheet, const QJsonObject &detail, const FormChoices &choices)
{
    const QJsonObject order = detail.value(QStringLiteral("order")).toObject();
    const auto read = [&order](const char *key) { return textOf(order, key); };
    // The father's key text is passed first and the mother's second.
    const auto pair = [&order](const char *father, const char *mother) {
        return ThumbnailSheetFields::pairOf(textOf(order, father), textOf(order, mother));
    };

    sheet->shopname = read("shopname");
    // Names come from this reply, but the photo date and order number come from Config.
    sheet->customer = ThumbnailSheetFields::customerCell(
        ThumbnailSheetFields::joinedNames(read("babyname"), read("momname"), read("dadname")),
        Config::order_photodate, Config::orderpayforkey);
    sheet->orderpayforkey = Config::orderpayforkey;
    sheet->servicetimes = Config::orderServNum;
    sheet->phones = pair("dadtel", "momtel");
    sheet->s2_name = read("s2_name");
    sheet->booksuccess = read("booksuccess");
    sheet->orderprice = read("orderprice");
    sheet->selectphotoname = read("selectphoto");
    sheet->photodate = read("photodate");
    sheet->selectphotodate = read("selectphotodate");
    sheet->getphotodate_html = read("getphotodate_html");
    sheet->checktruing = read("checktruing");
    sheet->comparedate = read("comparedate");
    sheet->twosales = read("twosales");
    sheet->morephotonumber = read("morephotonumber");
    sheet->activenumber = read("activenumber");
    sheet->vipphotonumber = read("vipphotonumber");
    sheet->qq = pair("dadqq", "momqq");
    sheet->wx = pair("dadwx", "momwx");
    sheet->email = pair("dademail", "momemail");
    sheet->terms_of_service = read("terms_of_service");
    sheet->isPrintFinishedArea = choices.printFinishedArea;
    sheet->isPrintThumbnails = choices.printThumbnails;
    // Unlike fillProductionSheet, this leaves Config::user_type untouched.
    sheet->setProducts(ProductData::m_products);
}
} // namespace SheetHandOver
