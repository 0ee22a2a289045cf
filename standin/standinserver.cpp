#include "standin/standinserver.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
// Plus signs become spaces before percent-decoding, and the order matters: "a%2Bb" decodes to
// "a+b" with its plus kept, while "a+b" decodes to "a b". Decoding first would turn the encoded
// plus into a space as well.
QString decodeFormComponent(QByteArray component)
{
    component.replace('+', ' ');
    return QUrl::fromPercentEncoding(component);
}

// Splits a form body at '&' and each pair at its first '=', so "k=a=b" gives the value "a=b".
// Empty pairs, as in "a=1&&b=2" or after a trailing '&', are skipped. A pair without '=' becomes a
// name with an empty value. Repeated names are all kept, in body order.
QVector<QPair<QString, QString>> decodeForm(const QByteArray &body)
{
    QVector<QPair<QString, QString>> fields;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        if (eq < 0)
            fields.append({ decodeFormComponent(pair), QString() });
        else
            fields.append({ decodeFormComponent(pair.left(eq)), decodeFormComponent(pair.mid(eq + 1)) });
    }
    return fields;
}
} // namespace

// Returns the first field with that name. The result is an empty string both when the field is
// absent and when it was sent empty; hasField tells the two apart.
QString StandinRequest::field(const QString &name) const
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

// dispatch uses this to prefer a token in the body over one in the query, even when the body's
// token is empty.
bool StandinRequest::hasField(const QString &name) const
{
    return std::any_of(
        fields.cbegin(), fields.cend(), [&name](const auto &field) { return field.first == name; });
}

QString StandinRequest::withOwnAddress(const QString &value) const
{
    QString resolved = value;
    return resolved.replace(QStringLiteral("{standin}"), QStringLiteral("http://") + host);
}

// The fields go into a JSON object, so a repeated name keeps only its last value. The array is
// read, extended and stored back because QJsonArray is held by value in the documents map.
void StandinData::appendFields(const QString &name, const StandinRequest &request)
{
    QJsonObject entry;
    for (const auto &field : request.fields) {
        if (field.first != QLatin1String("token"))
            entry.insert(field.first, field.second);
    }
    QJsonArray log = array(name);
    log.append(entry);
    set(name, log);
}

const QString StandinServer::heldAnswers = QStringLiteral("held_answers");

StandinServer::StandinServer(const QString &dataDir, const QString &token, const QString &recordFile)
    : m_server(std::make_unique<httplib::Server>())
    , m_token(token)
    , m_recordFile(recordFile)
{
    // Loaded before any handler is installed, so the first request already sees every data
    // document.
    loadData(dataDir);
    // Headers and body go out in separate writes; without this each reply waits out a delayed ACK.
    m_server->set_tcp_nodelay(true);
    // The library gives up on a body after 5 s and answers 400, where a studio's web server waits a
    // minute: a client on a loaded machine may post the body a while after its headers.
    m_server->set_read_timeout(60, 0);
    // A connection the client keeps alive holds a worker until it has idled 5 s, and one window
    // keeps several: with the library's pool of eight, a new connection waited its turn for
    // seconds on a busy machine. A studio's web server has workers to spare.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(64); };

    // Parses the raw target (path plus query) into the request. Content-Length is kept as the
    // header's text, empty when the client sent none.
    const auto begin = [](const httplib::Request &httpRequest) {
        StandinRequest request;
        const QUrl target(QString::fromStdString(httpRequest.target));
        request.path = target.path();
        request.query = QUrlQuery(target);
        request.contentLength = QString::fromStdString(httpRequest.get_header_value("Content-Length"));
        request.host = QString::fromStdString(httpRequest.get_header_value("Host"));
        return request;
    };
    // Posts are read here rather than by the library, which keeps multipart parts by name only.
    m_server->Post(".*",
        [this, begin](const httplib::Request &httpRequest, httplib::Response &response,
            const httplib::ContentReader &content) {
            // The count taken here includes this request, and it is decremented at the end of the
            // handler whichever way the post ended.
            const int concurrent = ++m_active;
            StandinRequest request = begin(httpRequest);
            bool complete = false;
            if (httpRequest.is_multipart_form_data()) {
                // The header callback pushes a new part with empty content, and the data callback
                // appends to the last part. This relies on each part's header arriving before its
                // bytes. Returning true lets reading continue.
                complete = content(
                    [&request](const httplib::MultipartFormData &part) {
                        request.parts.append(
                            { QString::fromStdString(part.name), QString::fromStdString(part.filename),
                                QString::fromStdString(part.content_type), QByteArray() });
                        return true;
                    },
                    [&request](const char *data, size_t length) {
                        request.parts.last().content.append(data, int(length));
                        return true;
                    });
                // Each part is mirrored into fields, so field() and the token check work the same
                // for multipart posts: a text part gives its text, a file part gives its filename.
                for (const StandinPart &part : qAsConst(request.parts))
                    request.fields.append({ part.name,
                        part.fileName.isEmpty() ? QString::fromUtf8(part.content) : part.fileName });
            } else {
                // Any other post is read whole and decoded as a urlencoded form, whatever its
                // content type. The raw body stays in body for the record.
                complete = content([&request](const char *data, size_t length) {
                    request.body.append(data, int(length));
                    return true;
                });
                // A body that is not a form still yields fields, such as one name with an empty
                // value when it holds no '&' or '='.
                request.fields = decodeForm(request.body);
            }
            // A post the client gave up on half-way is neither recorded nor answered.
            if (complete)
                serve(httpRequest, request, concurrent, response);
            else
                response.status = 400;
            --m_active;
        });
    // A GET has no body, so its fields stay empty and a token can only come from the query.
    m_server->Get(".*", [this, begin](const httplib::Request &httpRequest, httplib::Response &response) {
        const int concurrent = ++m_active;
        StandinRequest request = begin(httpRequest);
        serve(httpRequest, request, concurrent, response);
        --m_active;
    });
}

StandinServer::~StandinServer() = default;

// Wraps a JSON handler as a raw one. The reply keeps StandinReply's defaults: status 200, JSON
// content type, no delay and no chunking.
void StandinServer::route(
    const QString &group, const QString &module, const QString &action, Handler handler, TokenRule rule)
{
    rawRoute(
        group, module, action,
        [handler = std::move(handler)](const StandinRequest &request, StandinData &data) {
            StandinReply reply;
            reply.body = QJsonDocument(handler(request, data)).toJson(QJsonDocument::Compact);
            return reply;
        },
        rule);
}

// Routes are keyed as "group/module/action"; registering the same key again replaces the earlier
// route.
void StandinServer::rawRoute(
    const QString &group, const QString &module, const QString &action, RawHandler handler, TokenRule rule)
{
    m_routes.insert(
        group + QLatin1Char('/') + module + QLatin1Char('/') + action, { std::move(handler), rule });
}

void StandinServer::serve(
    const httplib::Request &httpRequest, StandinRequest &request, int concurrent, httplib::Response &response)
{
    StandinReply reply;
    {
        // The lock covers record and dispatch together, so lines in the record file follow the
        // order in which requests reached their handlers.
        std::lock_guard<std::mutex> lock(m_mutex);
        record(QString::fromStdString(httpRequest.method), request, concurrent);
        reply = dispatch(request);
    }
    // Sleeping after the lock is released keeps a held answer from stalling other requests.
    if (reply.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    response.status = reply.status;
    if (!reply.chunked) {
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
        return;
    }
    // The body is copied into a shared pointer because the provider runs after serve returns.
    // Pieces are size/3+1 bytes: a 10-byte body goes out as 4, 4 and 2 bytes at offsets 0, 4 and
    // 8. An empty body ends at once.
    const auto body = std::make_shared<QByteArray>(reply.body);
    response.set_chunked_content_provider(
        reply.contentType.toStdString(), [body](size_t offset, httplib::DataSink &sink) {
            // A few pieces, so that the client reads the body in parts.
            const size_t size = size_t(body->size());
            if (offset < size)
                sink.write(body->constData() + offset, std::min(size / 3 + 1, size - offset));
            else
                sink.done();
            return true;
        });
}

int StandinServer::bind(const QString &host, int port)
{
    // With port 0 the library picks the port and returns it, or -1 on failure. A fixed port is
    // returned as given when binding succeeds.
    if (port == 0)
        return m_server->bind_to_any_port(host.toStdString());
    return m_server->bind_to_port(host.toStdString(), port) ? port : -1;
}

void StandinServer::run()
{
    // Blocks the calling thread while the server accepts connections.
    m_server->listen_after_bind();
}

QJsonObject StandinServer::failure(const QString &message)
{
    // Both codes are strings, "0" here and "1" in success, not numbers.
    return { { QStringLiteral("code"), QStringLiteral("0") }, { QStringLiteral("message"), message } };
}

QJsonObject StandinServer::success(const QJsonObject &extra)
{
    // The code is always overwritten, even if extra carried one. A message in extra is kept and
    // the default is used only when none is given.
    QJsonObject reply = extra;
    reply.insert(QStringLiteral("code"), QStringLiteral("1"));
    if (!reply.contains(QStringLiteral("message")))
        reply.insert(QStringLiteral("message"), QStringLiteral("成功"));
    return reply;
}

QString StandinServer::resolvedDate(const QString &value)
{
    // Matches "today", an optional signed day count and any rest. "today+2 10:30" becomes the date
    // two days ahead as yyyy-MM-dd followed by " 10:30". Plain "today" has an empty count, which
    // toInt reads as 0.
    static const QRegularExpression relative(QStringLiteral("^today([+-]\\d+)?(.*)$"));
    const QRegularExpressionMatch match = relative.match(value);
    if (!match.hasMatch())
        return value;
    const QDate day = QDate::currentDate().addDays(match.captured(1).toInt());
    return day.toString(QStringLiteral("yyyy-MM-dd")) + match.captured(2);
}

QJsonValue StandinServer::resolvedDates(const QJsonValue &value)
{
    // Objects and arrays are rebuilt, since QJson containers are values. Non-string leaves come
    // back unchanged.
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = resolvedDates(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            array.replace(i, resolvedDates(array.at(i)));
        return array;
    }
    return value.isString() ? QJsonValue(resolvedDate(value.toString())) : value;
}

StandinReply StandinServer::dispatch(const StandinRequest &request)
{
    const auto refuse = [](const QString &message) {
        StandinReply reply;
        reply.body = QJsonDocument(failure(message)).toJson(QJsonDocument::Compact);
        return reply;
    };
    // A missing g, m or a item gives an empty segment, so a bare request looks up "//" and gets
    // the unknown-route failure.
    const QString key = request.query.queryItemValue(QStringLiteral("g")) + QLatin1Char('/')
        + request.query.queryItemValue(QStringLiteral("m")) + QLatin1Char('/')
        + request.query.queryItemValue(QStringLiteral("a"));
    const auto route = m_routes.constFind(key);
    if (route == m_routes.constEnd())
        return refuse(QStringLiteral("未知的接口：") + key);
    if (route->rule == TokenRequired) {
        const QString sent = request.hasField(QStringLiteral("token"))
            ? request.field(QStringLiteral("token"))
            : request.query.queryItemValue(QStringLiteral("token"));
        if (sent != m_token)
            return refuse(QStringLiteral("token验证失败"));
    }
    StandinReply reply = route->handler(request, m_data);
    // held_answers is keyed by "module/action" without the group. A missing or non-numeric entry
    // reads as 0, and the larger of that and the handler's own delay wins.
    const int held = m_data.object(heldAnswers)
                         .value(request.query.queryItemValue(QStringLiteral("m")) + QLatin1Char('/')
                             + request.query.queryItemValue(QStringLiteral("a")))
                         .toInt();
    reply.delayMs = std::max(reply.delayMs, held);
    return reply;
}

void StandinServer::record(const QString &method, const StandinRequest &request, int concurrent)
{
    // Recording is off when no record file was given.
    if (m_recordFile.isEmpty())
        return;
    QJsonArray fields;
    // Fields are written as [name, value] pairs rather than an object, so their order and any
    // repeated names survive.
    for (const auto &field : request.fields)
        fields.append(QJsonArray { field.first, field.second });
    QJsonObject line {
        { QStringLiteral("method"), method },
        { QStringLiteral("path"), request.path },
        { QStringLiteral("query"), request.query.toString(QUrl::FullyDecoded) },
        { QStringLiteral("fields"), fields },
        { QStringLiteral("body"), QString::fromUtf8(request.body) },
        { QStringLiteral("contentLength"), request.contentLength },
        // Requests being served when this one arrived, itself included.
        { QStringLiteral("concurrent"), concurrent },
    };
    if (!request.parts.isEmpty()) {
        // A file part is kept as its size and checksum, a text part as its text.
        QJsonArray parts;
        for (const StandinPart &part : request.parts) {
            QJsonObject entry { { QStringLiteral("name"), part.name },
                { QStringLiteral("contentType"), part.contentType } };
            if (part.fileName.isEmpty()) {
                entry.insert(QStringLiteral("value"), QString::fromUtf8(part.content));
            } else {
                entry.insert(QStringLiteral("filename"), part.fileName);
                entry.insert(QStringLiteral("size"), part.content.size());
                entry.insert(QStringLiteral("md5"),
                    QString::fromLatin1(
                        QCryptographicHash::hash(part.content, QCryptographicHash::Md5).toHex()));
            }
            parts.append(entry);
        }
        line.insert(QStringLiteral("parts"), parts);
    }
    // The file is opened and closed for each request, so each line is complete on disk once this
    // returns.
    QFile file(m_recordFile);
    // A file that cannot be opened loses this request's line without any message.
    if (file.open(QIODevice::Append)) {
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        file.close();
    }
}

// Reads each *.json file in name order into a document keyed by the file name without ".json", so
// "cutsizes.json" becomes "cutsizes". Unreadable files are skipped silently, and files that fail
// to parse are reported on stderr and skipped. Always returns true.
bool StandinServer::loadData(const QString &dataDir)
{
    m_data.dataDir = dataDir;
    const QDir dir(dataDir);
    const QStringList files = dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError) {
            std::fprintf(
                stderr, "studio-standin: %s: %s\n", qPrintable(name), qPrintable(error.errorString()));
            continue;
        }
        const QString key = name.left(name.size() - 5);
        m_data.set(key, document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    }
    return true;
}
