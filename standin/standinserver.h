#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrlQuery>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace httplib
{
class Server;
struct Request;
struct Response;
} // namespace httplib

// One part of a multipart/form-data post, as it came.
struct StandinPart {
    QString name;
    QString fileName; // empty for a text part
    QString contentType;
    QByteArray content;
};

// One request as the stand-in server saw it: form fields decoded and kept in their order.
// A multipart post keeps its parts in order; `fields` then names each part with its text
// (a file part with its filename).
struct StandinRequest {
    QString path;
    QUrlQuery query;
    QVector<QPair<QString, QString>> fields;
    QByteArray body;
    QString contentLength;
    QString host; // the Host header: the address the client reached the stand-in at
    QVector<StandinPart> parts;

    QString field(const QString &name) const;
    bool hasField(const QString &name) const;
    // The demo data writes "{standin}" where an address of the stand-in itself belongs (the payment
    // code): it becomes the address this request came to, so the demo works on any port.
    QString withOwnAddress(const QString &value) const;
};

// Demo data loaded from the data folder, one JSON document per file, changed in memory by posts.
struct StandinData {
    QMap<QString, QJsonValue> documents;
    QString dataDir;

    QJsonArray array(const QString &name) const { return documents.value(name).toArray(); }
    QJsonObject object(const QString &name) const { return documents.value(name).toObject(); }
    void set(const QString &name, const QJsonValue &value) { documents.insert(name, value); }
    // Appends the request's fields, all but the token, to the array `name`: a log kept in memory.
    void appendFields(const QString &name, const StandinRequest &request);
};

// A reply of a route that answers more than a JSON object: another status, another body, late.
struct StandinReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    int delayMs = 0; // waited out after the data lock is released
    bool chunked = false; // sent in pieces, without a Content-Length
};

// Stands in for the studio server: routes keyed by group, module and action of the query.
class StandinServer
{
public:
    using Handler = std::function<QJsonObject(const StandinRequest &, StandinData &)>;
    using RawHandler = std::function<StandinReply(const StandinRequest &, StandinData &)>;
    enum TokenRule { TokenRequired, TokenNotChecked };

    StandinServer(const QString &dataDir, const QString &token, const QString &recordFile);
    ~StandinServer();

    void route(const QString &group, const QString &module, const QString &action, Handler handler,
        TokenRule rule = TokenRequired);
    void rawRoute(const QString &group, const QString &module, const QString &action, RawHandler handler,
        TokenRule rule = TokenRequired);
    // Serves on the loopback address; port 0 picks a free one. Returns the port, or -1.
    int bind(const QString &host, int port);
    void run();

    // The data document naming the actions ("module/action") whose answers are held, in milliseconds.
    static const QString heldAnswers;

    static QJsonObject failure(const QString &message);
    static QJsonObject success(const QJsonObject &extra = QJsonObject());
    // Demo dates are written relative to the day the server runs ("today", "today-3", "today+2 10:30"),
    // so the demo always has orders for today.
    static QString resolvedDate(const QString &value);
    // The same for every string inside a JSON value.
    static QJsonValue resolvedDates(const QJsonValue &value);

private:
    struct Route {
        RawHandler handler;
        TokenRule rule;
    };
    StandinReply dispatch(const StandinRequest &request);
    void serve(const httplib::Request &httpRequest, StandinRequest &request, int concurrent,
        httplib::Response &response);
    void record(const QString &method, const StandinRequest &request, int concurrent);
    bool loadData(const QString &dataDir);

    std::unique_ptr<httplib::Server> m_server;
    QMap<QString, Route> m_routes;
    StandinData m_data;
    QString m_token;
    QString m_recordFile;
    std::mutex m_mutex;
    std::atomic<int> m_active { 0 };
};

// Each area of the studio API registers its routes in a file of its own.
void registerCoreRoutes(StandinServer &server);
void registerPhotosRoutes(StandinServer &server);
void registerSigninRoutes(StandinServer &server);
void registerSettingsRoutes(StandinServer &server);
void registerSubmitRoutes(StandinServer &server);
void registerMediaRoutes(StandinServer &server);
void registerViewerRoutes(StandinServer &server);
void registerDeliveryRoutes(StandinServer &server);
void registerProductsRoutes(StandinServer &server);
void registerUploadRoutes(StandinServer &server);
void registerSheetsRoutes(StandinServer &server);
// The production sheet the studio server has ready for an order, if any.
QString readyProductionSheet(const StandinData &data, const QString &orderId);
void registerChangesRoutes(StandinServer &server);
void registerSelectionRoutes(StandinServer &server);
// Changes the goods line (or sub-item) with that id in every goods list of the order and keeps the
// change; false when the order has no such line.
bool standinChangeGoodsLine(StandinData &data, const QString &orderId, const QString &lineId,
    const std::function<void(QJsonObject &)> &change);
// The shop's room-template and background-music folders, as the shop picture-path reply gives them.
QJsonObject standinShopFolders(const StandinData &data, const QString &shopId);
void registerN8Routes(StandinServer &server);
