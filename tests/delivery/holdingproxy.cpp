/*
 * Forwards each HTTP post it accepts on a local port to an upstream server and, for actions passed
 * to hold(), keeps the reply back until release() or releaseFor() sends it. incomingConnection()
 * buffers a socket's bytes until the headers and the Content-Length body are complete; forward()
 * then posts them upstream, taking the action from the target's query item a. A held request is
 * queued in m_waiting at once, unanswered; when its upstream reply finishes, the reply body, or a
 * replaceAnswer() body, is stored and marked answered, and only then do waiting() and the release
 * methods see it. Actions not held are answered as soon as upstream replies.
 */
#include "holdingproxy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

HoldingProxy::HoldingProxy(const QString &upstreamBaseUrl)
    : m_upstream(upstreamBaseUrl)
    , m_network(new QNetworkAccessManager(this))
{
    // Port 0 lets the system choose a free port, which through() reads back with serverPort().
    listen(QHostAddress::LocalHost, 0);
}

QString HoldingProxy::through(const QString &endpoint) const
{
    QUrl url(endpoint);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort());
    url.setScheme(QStringLiteral("http"));
    return url.toString();
}

void HoldingProxy::hold(const QString &action)
{
    m_held.append(action);
}

void HoldingProxy::replaceAnswer(const QString &action, const QByteArray &body)
{
    m_replacements.insert(action, body);
}

// Counts only exchanges whose upstream reply is in; a held request still travelling upstream is
// not counted.
int HoldingProxy::waiting(const QString &action) const
{
    int count = 0;
    for (const Exchange &exchange : m_waiting)
        count += exchange.action == action && exchange.answered ? 1 : 0;
    return count;
}

bool HoldingProxy::release(const QString &action, bool newest)
{
    for (int n = 0; n < m_waiting.size(); ++n) {
        // With newest the search runs from the end: with three exchanges queued, n = 0 looks at
        // index 2 first. Only answered exchanges are sent, and the sent one leaves m_waiting.
        const int i = newest ? m_waiting.size() - 1 - n : n;
        if (m_waiting.at(i).action == action && m_waiting.at(i).answered) {
            const Exchange exchange = m_waiting.takeAt(i);
            answer(exchange.socket, exchange.answer);
            return true;
        }
    }
    return false;
}

// Takes the oldest answered exchange of the action whose raw form body contains bodyPart.
bool HoldingProxy::releaseFor(const QString &action, const QByteArray &bodyPart)
{
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).action == action && m_waiting.at(i).answered
            && m_waiting.at(i).request.contains(bodyPart)) {
            const Exchange exchange = m_waiting.takeAt(i);
            answer(exchange.socket, exchange.answer);
            return true;
        }
    }
    return false;
}

void HoldingProxy::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(socketDescriptor);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // Bytes are gathered in a dynamic property on the socket, since one request can arrive
        // over several readyRead signals.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        // Once forwarded, later bytes on the connection are buffered but never parsed, so each
        // connection yields one upstream post.
        if (headerEnd < 0 || socket->property("forwarded").toBool())
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        int length = 0;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        }
        // Headers ending at index 100 with a length of 20 need 124 bytes: 100, then 4 for the
        // blank line, then 20.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        socket->setProperty("forwarded", true);
        // The request line's second word is the target, such as /path?a=action.
        forward(QPointer<QTcpSocket>(socket), lines.first().split(' ').value(1),
            buffer.mid(headerEnd + 4, length));
    });
    // A disconnected socket is deleted, and the QPointer copies held in m_waiting then read as
    // null.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void HoldingProxy::forward(
    const QPointer<QTcpSocket> &socket, const QByteArray &target, const QByteArray &body)
{
    const QString action = QUrlQuery(QUrl(QString::fromUtf8(target))).queryItemValue(QStringLiteral("a"));
    // The target is appended to the upstream base, so path and query pass on unchanged; the body
    // always goes as a form post.
    QNetworkRequest request(QUrl(m_upstream + QString::fromUtf8(target)));
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_network->post(request, body);
    const bool held = m_held.contains(action);
    // Queued before the reply can finish, so the finished handler finds the exchange to fill.
    if (held)
        m_waiting.append({ socket, action, body, QByteArray(), false });
    connect(reply, &QNetworkReply::finished, this, [this, reply, socket, action, held] {
        reply->deleteLater();
        const QByteArray upstream = reply->readAll();
        // The replacement wins even when upstream failed; otherwise whatever the reply holds is
        // passed on.
        const QByteArray answerBody
            = m_replacements.contains(action) ? m_replacements.value(action) : upstream;
        if (!held) {
            answer(socket, answerBody);
            return;
        }
        // Exchanges are matched by socket; every queued exchange of that socket gets the answer.
        for (Exchange &exchange : m_waiting) {
            if (exchange.socket == socket) {
                exchange.answer = answerBody;
                exchange.answered = true;
            }
        }
    });
}

void HoldingProxy::answer(const QPointer<QTcpSocket> &socket, const QByteArray &body)
{
    // The client may have given up (its window closed) while the answer was held.
    if (!socket)
        return;
    // Every answer goes out as 200 with a JSON content type, whatever upstream sent;
    // disconnectFromHost closes the connection once the written data has gone.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
}
