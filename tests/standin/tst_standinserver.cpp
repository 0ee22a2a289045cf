#include "core/config.h"
#include "core/formbody.h"
#include "testutils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

class TestStandinServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void replies_data();
    void replies();
    void recordsEveryRequest();
    void paymentCodeAtOwnAddress();
    void orderDetailCarriesNoLock();
    void everyListedOrderHasAWholeDetail_data();
    void everyListedOrderHasAWholeDetail();
    void marksPostedAreThePhotoInformationMarks();

private:
    // Blocking helper: returns the reply body as a JSON object, or an empty object when the body
    // is not a JSON object or no reply came in time.
    QJsonObject post(const QString &query, const QByteArray &body);
    TestSandbox m_sandbox;
    StandinProcess m_server;
};

void TestStandinServer::initTestCase()
{
    QVERIFY(m_server.isRunning());
}

QJsonObject TestStandinServer::post(const QString &query, const QByteArray &body)
{
    // The reply is parented to this local manager, so everything is read before the function
    // returns and the manager is destroyed.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_server.baseUrl() + QStringLiteral("/index.php?") + query));
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager.post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A timeout is not reported here; it surfaces as an empty object and a failed code comparison
    // in the caller.
    finished.wait(10000);
    // Deletion waits for the event loop, so the readAll below still reads a live reply.
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

void TestStandinServer::replies_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    // The same token the client sends; the rows accept it in the body or in the query, and refuse
    // a wrong or missing one.
    const QByteArray token = "token=" + Config::token.toLatin1();
    QTest::newRow("known route") << "g=QvzplusKmo&m=standin&a=echo" << token << "1";
    QTest::newRow("token in address")
        << ("g=QvzplusKmo&m=standin&a=echo&token=" + Config::token) << QByteArray() << "1";
    QTest::newRow("wrong token") << "g=QvzplusKmo&m=standin&a=echo" << QByteArray("token=bad") << "0";
    QTest::newRow("no token") << "g=QvzplusKmo&m=standin&a=echo" << QByteArray("a=b") << "0";
    // A body opening with "&" (the leading-ampersand form) must still be parsed and accepted.
    QTest::newRow("design deletion log")
        << "g=QvzplusKmo&m=Ordernew&a=del_photo" << ("&uid=7&imgs_name=a.jpg&" + token) << "1";
    QTest::newRow("unknown route") << "g=QvzplusKmo&m=order&a=nosuchthing" << token << "0";
    // Module names match case exactly: "Standin" is refused although "standin" is known.
    QTest::newRow("module is case-sensitive") << "g=QvzplusKmo&m=Standin&a=echo" << token << "0";
}

void TestStandinServer::replies()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    const QJsonObject reply = post(query, body);
    QCOMPARE(reply.value(QStringLiteral("code")).toString(), code);
    // Every refusal must explain itself with a non-empty message.
    if (code != QLatin1String("1"))
        QVERIFY(!reply.value(QStringLiteral("message")).toString().isEmpty());
}

void TestStandinServer::recordsEveryRequest()
{
    // The log is cleared so that the single record counted below is this request; an unknown route
    // is still recorded.
    m_server.clearRecords();
    const QByteArray body = FormBody::withLeadingAmpersand()
                                .add("uid", QStringLiteral("7"))
                                .add("names", QStringLiteral("a|b"))
                                .addToken();
    post(QStringLiteral("g=QvzplusKmo&m=nothing&a=here"), body);
    const QList<QJsonObject> records = m_server.records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().value(QStringLiteral("path")).toString(), QStringLiteral("/index.php"));
    QCOMPARE(records.first().value(QStringLiteral("query")).toString(),
        QStringLiteral("g=QvzplusKmo&m=nothing&a=here"));
    QCOMPARE(records.first().value(QStringLiteral("body")).toString().toUtf8(), body);
    // fields splits the body into ordered pairs: the leading "&" yields no empty pair, so there
    // are exactly three, and the encoded "|" comes back as "a|b".
    const auto fields = StandinProcess::fields(records.first());
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(0).first, QStringLiteral("uid"));
    QCOMPARE(fields.at(1).second, QStringLiteral("a|b"));
    QCOMPARE(fields.at(2).first, QStringLiteral("token"));
}

// The demo runs on any port: the payment code a user's settings name is fetched from the stand-in
// the client reached, not from a fixed port.
void TestStandinServer::paymentCodeAtOwnAddress()
{
    const QByteArray body
        = FormBody::withToken().add("uid", QStringLiteral("1001")).add("shopid", QStringLiteral("101"));
    const QJsonObject reply = post(QStringLiteral("g=QvzplusKmo&m=loginnew&a=switch_shop"), body);
    QCOMPARE(reply.value(QStringLiteral("code")).toString(), QStringLiteral("1"));
    const QString payCode
        = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("pay_code")).toString();
    QCOMPARE(payCode, m_server.baseUrl() + QStringLiteral("/index.php?g=QvzplusKmo&m=shop&a=paycode"));
}

// The studio's order detail says nothing of the order's lock (only the order search does): the
// client may not come to rely on it, before or after a result is stored.
void TestStandinServer::orderDetailCarriesNoLock()
{
    const QByteArray order = FormBody::withToken()
                                 .add("order_photo_id", QStringLiteral("5002"))
                                 .add("shopid", QStringLiteral("101"))
                                 .add("companyid", QStringLiteral("1"))
                                 .add("uid", QStringLiteral("1001"))
                                 .add("order_sample_infoid", QStringLiteral("1"));
    const QString detailQuery = QStringLiteral("g=QvzplusKmo&m=order&a=orderdetail");
    const QJsonObject before = post(detailQuery, order).value(QStringLiteral("order")).toObject();
    QVERIFY(!before.isEmpty());
    // The lock must be absent both before and after a result is stored, and the stored twosales
    // must show up in the same detail call.
    QVERIFY(!before.contains(QStringLiteral("islock")));
    const QJsonObject stored = post(QStringLiteral("g=QvzplusKmo&m=order&a=updategetphotodate2"),
        order + QByteArrayLiteral("&twosales=100"));
    QCOMPARE(stored.value(QStringLiteral("code")).toString(), QStringLiteral("1"));
    const QJsonObject after = post(detailQuery, order).value(QStringLiteral("order")).toObject();
    QCOMPARE(after.value(QStringLiteral("twosales")).toString(), QStringLiteral("100"));
    QVERIFY(!after.contains(QStringLiteral("islock")));
}

void TestStandinServer::everyListedOrderHasAWholeDetail_data()
{
    QTest::addColumn<QString>("orderId");
    QTest::addColumn<QString>("shopId");
    QTest::addColumn<bool>("locked");
    // STANDIN_DATA_DIR must be a string literal, since it is joined to "/orders.json" at compile
    // time.
    QFile file(QStringLiteral(STANDIN_DATA_DIR "/orders.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray orders = QJsonDocument::fromJson(file.readAll()).array();
    QVERIFY(!orders.isEmpty());
    for (const QJsonValue &value : orders) {
        const QJsonObject row = value.toObject();
        const QString id = row.value(QStringLiteral("order_photo_id")).toString();
        // One row per listed order, named by its id; locked is true only when islock is exactly
        // "1".
        QTest::newRow(qPrintable(id))
            << id << row.value(QStringLiteral("shopid")).toString()
            << (row.value(QStringLiteral("islock")).toString() == QLatin1String("1"));
    }
}

// Whichever order the desk lists, its detail carries every value the submission window, the sheets
// and the urgency window read of "order", each of the type they read it as, and nothing else: a
// lookup after a lost answer can compare the counts, amounts and selector of any order, locked or not.
void TestStandinServer::everyListedOrderHasAWholeDetail()
{
    QFETCH(QString, orderId);
    QFETCH(QString, shopId);
    QFETCH(bool, locked);
    // The texts: the submission form's first load, the urgency window, the production sheet and the
    // thumbnail sheet's path, in turn.
    const QStringList texts { "role12", "kjx_msg", "checktruing", "isurgenttime", "comparedate",
        "t_movie_time", "activenumber", "freephotonumber1", "freephotonumber2", "freephotonumber3",
        "designnum", "buynumber", "yqnumber", "one_price", "two_price", "twosales", "totaltwosales",
        "pickuptime", "morephotonumber", "isurgentphoto", "kjxway", "islook_effect", "good_type",
        "pickuptype", "type", "goodpnumber", "yx_number", "bname", "wname", "mname", "bsex", "birthday",
        "consumption_statement", "wphone", "mphone", "wmail", "mmail", "phototype", "mssid", "servershopid",
        "wxname", "tuiguangname", "count", "dept", "booktime", "s2_name", "terms_of_service", "booksuccess",
        "tiaose", "tiaoxiu", "role9name", "role6name", "sheji", "role1", "role2", "role3", "role4",
        "selectphoto", "selectphotoname", "role16", "role17", "shopname", "order_price", "photodate",
        "selectphotodate", "sampledate_timearea", "getphotodate_html", "pickuptime_timearea",
        "kanjingxiu_timearea", "kanban_timearea", "pay_type", "vipphotonumber", "address", "sjrname",
        "sjrphone", "getphotodate", "isems", "babyname", "momname", "dadname", "dadtel", "momtel",
        "orderprice", "dadqq", "momqq", "dadwx", "momwx", "dademail", "momemail", "sale_payfor" };
    const QStringList numbers { "min_kjxts", "max_kjxts" };
    const QStringList periods { "kanjinxiuarea", "kanbanarea", "getphotoarea", "urgentdatearea" };
    const QStringList regions { "provinceid", "cityid", "areaid" };
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", orderId)
                                .add("shopid", shopId)
                                .add("companyid", QStringLiteral("1"))
                                .add("uid", QStringLiteral("1001"))
                                .add("order_sample_infoid", QStringLiteral("1"));
    const QJsonObject reply = post(QStringLiteral("g=QvzplusKmo&m=order&a=orderdetail"), body);
    QCOMPARE(reply.value(QStringLiteral("code")).toString(), QStringLiteral("1"));
    const QJsonObject order = reply.value(QStringLiteral("order")).toObject();
    QStringList carried = order.keys();
    QStringList expected = texts + numbers + periods + regions + QStringList { "servicetime" };
    carried.sort();
    expected.sort();
    // Both lists are sorted before comparing, so order does not matter but any missing or extra
    // key fails.
    QCOMPARE(carried, expected);

    const auto shown = [&order](const QString &key) {
        // Renders the single key with its value as compact JSON for the failure message.
        return QJsonDocument(QJsonObject { { key, order.value(key) } }).toJson(QJsonDocument::Compact);
    };
    // An object holding exactly these texts.
    const auto holdsTexts = [](const QJsonValue &value, const QStringList &names) {
        const QJsonObject object = value.toObject();
        // The size check plus the per-name string check mean exactly these keys:
        // {"timeTxt":"a","timeId":"1"} holds, while an extra key fails on size, and a wrong name
        // fails because its value is undefined.
        bool holds = value.isObject() && object.size() == names.size();
        for (const QString &name : names)
            holds = holds && object.value(name).isString();
        return holds;
    };
    for (const QString &key : texts)
        QVERIFY2(order.value(key).isString(), shown(key).constData());
    for (const QString &key : numbers)
        QVERIFY2(order.value(key).isDouble(), shown(key).constData());
    for (const QString &key : periods)
        QVERIFY2(holdsTexts(order.value(key), { "timeTxt", "timeId" }), shown(key).constData());
    for (const QString &key : regions)
        QVERIFY2(holdsTexts(order.value(key), { "areaname" }), shown(key).constData());
    // servicetime is only required to be an array; its elements are not checked.
    QVERIFY(order.value(QStringLiteral("servicetime")).isArray());
    // A locked order's selection was stored: its detail holds the result, not a form never filled.
    if (locked) {
        // Only locked orders must have these filled; an unlocked order may carry them empty.
        for (const char *key : { "role12", "morephotonumber", "activenumber", "designnum", "yqnumber",
                 "twosales", "totaltwosales", "pickuptime", "selectphotodate" })
            QVERIFY2(!order.value(QLatin1String(key)).toString().isEmpty(), key);
    }
}

// Marks saved for a photo are the marks its photo information lists (the album table's count, the
// production sheet's texts) and those the annotation editor reads back, also for a photo that had
// no information yet; a later crop keeps them.
void TestStandinServer::marksPostedAreThePhotoInformationMarks()
{
    // Two mark strings in a JSON array; the same text is parsed below as the expected array.
    const QString marks = QStringLiteral("[\"10,10,140,95-1-1-#ff0000-a\",\"0,0,160,80-0-2-#008000-b\"]");
    const auto markBody = [](const char *picture) {
        return FormBody::withLeadingAmpersand()
            .add("order_photo_id", QStringLiteral("5001"))
            .add("companyid", QStringLiteral("1"))
            .add("picname", QString::fromLatin1(picture))
            .add("order_sample_infoid", QStringLiteral("1"));
    };
    // For the mark actions the token travels in the query, not in the form body.
    const QString tokenPart = QStringLiteral("&token=") + Config::token;
    // The same marks are saved for two photos, and each save must answer code "1".
    for (const char *picture : { "IMG_1025.jpg", "IMG_1001.jpg" }) {
        const QByteArray save = FormBody::withLeadingAmpersand()
                                    .add("order_photo_id", QStringLiteral("5001"))
                                    .add("mark", marks)
                                    .add("picname", QString::fromLatin1(picture))
                                    .add("order_sample_infoid", QStringLiteral("1"));
        QCOMPARE(post(QStringLiteral("g=QvzplusKmo&m=order&a=updateorderpicmark") + tokenPart, save)
                     .value(QStringLiteral("code"))
                     .toString(),
            QStringLiteral("1"));
    }
    const QByteArray crop = FormBody::withToken()
                                .add("order_photo_id", QStringLiteral("5001"))
                                .add("picname", QStringLiteral("IMG_1025.jpg"))
                                .add("descr", QStringLiteral("已有2个标注"))
                                .add("pictype", QStringLiteral("0"))
                                .add("picx", QStringLiteral("1"))
                                .add("picy", QStringLiteral("2"))
                                .add("picwidth", QStringLiteral("300"))
                                .add("picheight", QStringLiteral("200"));
    // The crop reply is not checked; the comparisons below show whether the marks survived it on
    // IMG_1025.
    post(QStringLiteral("g=QvzplusKmo&m=order&a=updateorderpic"), crop);

    const QJsonArray expected = QJsonDocument::fromJson(marks.toUtf8()).array();
    const QJsonArray records = post(QStringLiteral("g=QvzplusKmo&m=order&a=getorderpic"),
        FormBody::withToken()
            .add("order_photo_id", QStringLiteral("5001"))
            .add("shopid", QStringLiteral("101")))
                                   .value(QStringLiteral("orderpicdescr"))
                                   .toArray();
    QStringList listed;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QStringLiteral("picname")).toString();
        // Other photos in the listing are ignored; only the two marked ones are compared.
        if (name != QLatin1String("IMG_1025.jpg") && name != QLatin1String("IMG_1001.jpg"))
            continue;
        listed << name;
        QCOMPARE(record.value(QStringLiteral("mark")).toArray(), expected);
        const QJsonObject read = post(
            QStringLiteral("g=QvzplusKmo&m=order&a=getorderpicmark") + tokenPart, markBody(name.toLatin1()));
        QCOMPARE(read.value(QStringLiteral("mark")).toArray(), expected);
    }
    listed.sort();
    // Sorting and comparing to both names checks that each marked photo is listed exactly once.
    QCOMPARE(listed, (QStringList { "IMG_1001.jpg", "IMG_1025.jpg" }));
}

QTEST_MAIN(TestStandinServer)
#include "tst_standinserver.moc"
