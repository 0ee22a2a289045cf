/*
 * Turns one JSON row of the order search reply into an order record. When that order is opened, it
 * publishes the record's fields into Config. fromReplyRow reads every field through
 * FormPost::textOrNumber, so a value sent as text or as a number ends up as a string.
 * awaitsQualityCheck and becomeOpenedOrder then only compare or copy those strings. Neither of
 * them goes back to the JSON.
 */
#include "signin/order.h"

#include "core/config.h"
#include "core/formpost.h"

#include <QStringList>

namespace
{
// Drops empty parts before joining, so a missing part leaves no doubled or dangling separator. For
// example, {"A", "", "B"} with "-" gives "A-B", and all-empty parts give an empty string.
QString joinedNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}
} // namespace

order order::fromReplyRow(const QJsonObject &row)
{
    // The server writes ids, counts and flags as text or as numbers.
    const auto text = [&row](const char *key) { return FormPost::textOrNumber(row, QLatin1String(key)); };
    order record;
    // The order counts as locked only for the exact text "1". "0", an empty value or any other
    // text reads as unlocked.
    record.islock = text("islock") == QLatin1String("1");
    record.order_photo_id = text("order_photo_id");
    record.orderid = text("orderid");
    record.servicetimes = text("servicetimes");
    record.storesname = text("storesname");
    // The displayed name joins bname, wname and mname with "-", and the phone joins mphone and
    // wphone with "/". Absent parts are skipped, so a row with only wphone shows just that number.
    record.name = joinedNonEmpty({ text("bname"), text("wname"), text("mname") }, QStringLiteral("-"));
    record.phone = joinedNonEmpty({ text("mphone"), text("wphone") }, QStringLiteral("/"));
    record.combotypeid = text("combotypeid");
    record.comboid = text("comboid");
    record.order_price = text("order_price");
    record.role1 = text("role1");
    record.role2 = text("role2");
    record.shotdate = text("shotdate");
    record.orderpayforkey = text("orderpayforkey");
    record.ishavepinguan = text("ishavepinguan");
    record.pinguanfinish = text("pinguanfinish");
    record.role8 = text("role8");
    record.role9 = text("role9");
    record.role7 = text("role7");
    record.role10 = text("role10");
    record.phototype = text("phototype");
    record.samplingTile = text("samplingTile");
    record.imagebooktime = text("imagebooktime");
    record.selectphotodate = text("selectphotodate");
    record.sampletime = text("sampletime");
    record.ordersampleinfoservicetimes = text("ordersampleinfoservicetimes");
    record.sampledate = text("sampledate");
    record.role12finish = text("role12finish");
    record.role12 = text("role12");
    record.order_sample_infoid = text("order_sample_infoid");
    record.photo_sort = text("photo_sort");
    return record;
}

bool order::awaitsQualityCheck() const
{
    // Both flags must match exactly. An empty or unexpected value in either field lets the order
    // open.
    return ishavepinguan == QLatin1String("1") && pinguanfinish == QLatin1String("0");
}

void order::becomeOpenedOrder() const
{
    // Every listed Config member is overwritten, empty strings included. None of these members
    // keeps a value from an order opened earlier.
    Config::isLocked = islock;
    Config::order_id = order_photo_id;
    Config::orderOneId = orderid;
    Config::orderServNum = servicetimes;
    Config::order_cameraman = role1;
    Config::order_photodate = shotdate;
    Config::order_otherdate = otherdate;
    Config::orderpayforkey = orderpayforkey;
    Config::order_sheji = role10;
    Config::order_tiaose = role7;
    Config::order_chuxiu = role8;
    Config::order_jingxiu = role9;
    Config::order_dresser = role2;
    Config::order_selectdate = selectphotodate;
    Config::user_type = phototype;
    Config::book_time = imagebooktime;
    Config::order_sample_infoid = order_sample_infoid;
}
