/*
 * Maps the names requests are sent under to the labels written before their URL and body in the
 * log, to which of the two is written first, and to whether the request is logged at all. The
 * table is built from the two constant arrays into a hash on the first lookup and kept for the
 * program's life; a name not in it yields nothing.
 */
#include "core/formpost.h"

#include <QHash>

namespace
{
using Order = FormPost::LogOrder;

// One request with labels of its own: its name, the label before its URL, the label before its
// body, and the order the two are written.
struct Entry {
    const char *request;
    const char *urlLabel;
    const char *bodyLabel;
    // Only the order lock request writes its body first.
    Order order;
};

// Requests whose log lines carry labels of their own, by the name their senders give them; the
// other requests log under "<name> Url:" and "<name> Paras:".
const Entry entries[] = {
    // sign-in and the order desk
    { "login", "url==", "postData==", Order::UrlFirst },
    { "order lock", "url_query_orderstorck=", "postData=", Order::BodyFirst },
    { "N8 stores", "获取需要导入N8的员工和产品 url==", "postData==", Order::UrlFirst },
    { "N8 shop staff", "获取需要导入N8的分店员工和产品 url==", "postData==", Order::UrlFirst },
    // photo library
    { "design delete log", "del_img_url==", "postData==", Order::UrlFirst },
    // selection window
    { "homePath", "homePath url:", "homePath paras:", Order::UrlFirst },
    { "picCut info", "picCut info url:", "picCut info paras:", Order::UrlFirst },
    { "order picture path", "url_query_orderpicpath:", "postData:", Order::UrlFirst },
    { "picture record", "裁剪的接口：", "", Order::UrlFirst },
    { "move log", "update_img_log==", "postData==", Order::UrlFirst },
    // goods changes, urgency and schedule
    { "url_query_order_allproduct", "url_query_order_allproduct==", "postData==", Order::UrlFirst },
    { "del/replace prod", "del/replace prod url:", "del/replace prod paras:", Order::UrlFirst },
    { "del/replace prod1", "del/replace prod url1:", "del/replace prod paras1:", Order::UrlFirst },
    { "del/replace prod2", "del/replace prod url2:", "del/replace prod paras2:", Order::UrlFirst },
    { "url_get_orderPayInfo", "url_get_orderPayInfo==", "postData==", Order::UrlFirst },
    { "search new prod", "search new prod url:", "search new prod paras:", Order::UrlFirst },
    { "add prod", "add prod Url:", "add prod paras:", Order::UrlFirst },
    { "search prods", "search prods url:", "search prods paras:", Order::UrlFirst },
    { "submit replace prod", "submit replace prod url:", "submit replace prod paras:", Order::UrlFirst },
    { "urgent req prods", "urgent req prods url:", "urgent req prods paras:", Order::UrlFirst },
    { "urgent req orders", "urgent req orders url:", "urgent req orders paras:", Order::UrlFirst },
    { "post urgent info", "post urgent info url:", "post urgent info paras:", Order::UrlFirst },
    { "monthUrl", "monthUrl==", "postData==", Order::UrlFirst },
    { "dayUrl", "dayUrl==", "postData==", Order::UrlFirst },
    // submission
    { "print reqOrder", "print reqOrder url:", "print reqOrder paras:", Order::UrlFirst },
    { "submit2 sum", "submit2 sum url:", "submit2 sum  paras:", Order::UrlFirst },
    { "url_query_emsinfo", "url_query_emsinfo==", "postData==", Order::UrlFirst },
    { "req thumb", "req thumb url:", "req thumb paras:", Order::UrlFirst },
    { "post emsPrint", "post emsPrint Url:", "post emsPrint Paras:", Order::UrlFirst },
    { "EMSInfo", "EMSInfo Url:", "EMSInfo Paras:", Order::UrlFirst },
    { "submit9 sum", "submit9 sum url:", "submit9 sum  paras:", Order::UrlFirst },
    { "url_query_picinfo", "url_query_picinfo===", "postData===", Order::UrlFirst },
    // delivery
    { "req ems", "req ems url:", "req ems paras:", Order::UrlFirst },
    { "post ems", "post ems url:", "post ems paras:", Order::UrlFirst },
    { "query city", "query city Url:", "query city Paras:", Order::UrlFirst },
    { "query region", "query region Url:", "query region Paras:", Order::UrlFirst },
    { "phone expressinfo", "phone expressinfo url:", "phone expressinfo paras:", Order::UrlFirst },
    { "req province", "req province url:", "req province paras:", Order::UrlFirst },
    { "为产品添加地址提交", "为产品添加地址提交 Url:", "为产品添加地址提交 city Paras:", Order::UrlFirst },
    { "prod info", "prod info url:", "prod info paras:", Order::UrlFirst },
};

// Requests that are not logged at all: their bodies carry what the customer wrote.
const char *const unlogged[] = { "queryvideoremark", "postvideoremark" };
} // namespace

// Looks the name up, exactly and case-sensitively; for example "login" gives "url==" and
// "postData==" with the URL first, while "queryvideoremark" gives empty labels marked as not
// logged.
std::optional<FormPost::LogLabels> FormPost::logLabels(const QString &request)
{
    // A function-local static built by a lambda, so the table is made once, on first use, and
    // under C++11 rules its initialisation is thread-safe.
    static const QHash<QString, LogLabels> table = [] {
        QHash<QString, LogLabels> labels;
        for (const Entry &entry : entries)
            labels.insert(QString::fromUtf8(entry.request),
                { QString::fromUtf8(entry.urlLabel), QString::fromUtf8(entry.bodyLabel), entry.order, true });
        for (const char *silent : unlogged)
            labels.insert(QString::fromUtf8(silent), { QString(), QString(), Order::UrlFirst, false });
        return labels;
    }();
    const auto found = table.constFind(request);
    // Unknown names give std::nullopt rather than labels.
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}
