#include "standin/standinserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

#include <httplib.h>

#include <cstdio>

namespace
{
QString decodeFormComponent(QByteArray component)
{
    component.replace('+', ' ');
    return QUrl::fromPercentEncoding(component);
}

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

QString StandinRequest::field(const QString &name) const
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

bool StandinRequest::hasField(const QString &name) const
{
    return std::any_of(
        fields.cbegin(), fields.cend(), [&name](const auto &field) { return field.first == name; });
}

StandinServer::StandinServer(const QString &dataDir, const QString &token, const QString &recordFile)
    : m_server(std::make_unique<httplib::Server>())
    , m_token(token)
    , m_recordFile(recordFile)
{
    loadData(dataDir);

    const auto handle = [this](const httplib::Request &httpRequest, httplib::Response &response) {
        StandinRequest request;
        const QUrl target(QString::fromStdString(httpRequest.target));
        request.path = target.path();
        request.query = QUrlQuery(target);
        request.body = QByteArray::fromStdString(httpRequest.body);
        request.fields = decodeForm(request.body);
        request.contentLength = QString::fromStdString(httpRequest.get_header_value("Content-Length"));
        StandinReply reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            record(QString::fromStdString(httpRequest.method), request);
            reply = dispatch(request);
        }
        response.status = reply.status;
        if (!reply.chunked) {
            response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
            return;
        }
        const auto body = std::make_shared<QByteArray>(reply.body);
        response.set_chunked_content_provider(
            reply.contentType.toStdString(), [body](size_t offset, httplib::DataSink &sink) {
                // A few pieces, so that the client reads the picture in parts.
                const size_t piece = std::max<size_t>(1, size_t(body->size()) / 3 + 1);
                if (offset < size_t(body->size())) {
                    sink.write(body->constData() + offset, std::min(piece, size_t(body->size()) - offset));
                } else {
                    sink.done();
                }
                return true;
            });
    };
    m_server->Post(".*", handle);
    m_server->Get(".*", handle);
}

StandinServer::~StandinServer() = default;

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

void StandinServer::rawRoute(
    const QString &group, const QString &module, const QString &action, RawHandler handler, TokenRule rule)
{
    m_routes.insert(
        group + QLatin1Char('/') + module + QLatin1Char('/') + action, { std::move(handler), rule });
}

int StandinServer::bind(const QString &host, int port)
{
    if (port == 0)
        return m_server->bind_to_any_port(host.toStdString());
    return m_server->bind_to_port(host.toStdString(), port) ? port : -1;
}

void StandinServer::run()
{
    m_server->listen_after_bind();
}

QJsonObject StandinServer::failure(const QString &message)
{
    return { { QStringLiteral("code"), QStringLiteral("0") }, { QStringLiteral("message"), message } };
}

QJsonObject StandinServer::success(const QJsonObject &extra)
{
    QJsonObject reply = extra;
    reply.insert(QStringLiteral("code"), QStringLiteral("1"));
    if (!reply.contains(QStringLiteral("message")))
        reply.insert(QStringLiteral("message"), QStringLiteral("成功"));
    return reply;
}

StandinReply StandinServer::dispatch(const StandinRequest &request)
{
    const auto refuse = [](const QString &message) {
        StandinReply reply;
        reply.body = QJsonDocument(failure(message)).toJson(QJsonDocument::Compact);
        return reply;
    };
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
    return route->handler(request, m_data);
}

void StandinServer::record(const QString &method, const StandinRequest &request)
{
    if (m_recordFile.isEmpty())
        return;
    QJsonArray fields;
    for (const auto &field : request.fields)
        fields.append(QJsonArray { field.first, field.second });
    const QJsonObject line {
        { QStringLiteral("method"), method },
        { QStringLiteral("path"), request.path },
        { QStringLiteral("query"), request.query.toString(QUrl::FullyDecoded) },
        { QStringLiteral("fields"), fields },
        { QStringLiteral("body"), QString::fromUtf8(request.body) },
        { QStringLiteral("contentLength"), request.contentLength },
    };
    QFile file(m_recordFile);
    if (file.open(QIODevice::Append)) {
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        file.close();
    }
}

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
