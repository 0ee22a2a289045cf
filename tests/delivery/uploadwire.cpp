/*
 * Implements a scripted HTTP/1.1 server for tests. incomingConnection wraps each accepted
 * descriptor in a plain or TLS socket and attaches a WireConnection. The WireConnection buffers
 * the incoming bytes and splits them into whole requests using the end of the header and
 * Content-Length. It records each request in UploadWire::requests and answers it according to the
 * script entry keyed by that request's index. The index is the count of requests already recorded
 * on all connections, so a script addresses requests in arrival order over the server's life, not
 * per connection. serveTls takes effect only for connections accepted after it is called, and
 * url() follows the same choice of scheme.
 */
#include "uploadwire.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace
{
// Lowercases the head so the header name matches in any case. Searching from a CRLF matches only a
// header line, never the request line. The 17 skipped characters are the length of the searched
// text, so "\r\nContent-Length: 42\r\n" yields " 42", which trims to 42. When it is the last line
// of the head, no CRLF follows, end is -1, and mid with a negative length takes the rest. A head
// without the header gives 0, so the request counts as header only.
qint64 contentLength(const QByteArray &head)
{
    const QByteArray lower = head.toLower();
    const int at = lower.indexOf("\r\ncontent-length:");
    if (at < 0)
        return 0;
    const int end = lower.indexOf("\r\n", at + 2);
    return lower.mid(at + 17, end - at - 17).trimmed().toLongLong();
}

// One kept-open connection: reads request after request and answers each as scripted.
class WireConnection : public QObject
{
public:
    // Parented to its socket, so it is destroyed along with the socket when deleteLater runs after
    // a disconnect or reset.
    WireConnection(UploadWire *wire, QTcpSocket *socket)
        : QObject(socket)
        , m_wire(wire)
        , m_socket(socket)
    {
        // While paused the client is held back by the socket's buffers rather than by this one.
        socket->setReadBufferSize(16 * 1024);
        connect(socket, &QTcpSocket::readyRead, this, &WireConnection::readMore);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // Parses as many complete requests as m_pending holds, keeping its state across calls:
    // m_headerEnd marks the header end of the request in progress (-1 between requests) and
    // m_length its declared body size. While paused it reads nothing, so the bytes wait in the
    // socket until the timer calls it again.
    void readMore()
    {
        if (m_paused)
            return;
        m_pending += m_socket->readAll();
        while (true) {
            // The header is parsed once per request, so onHeader and the pause happen once even if
            // the body arrives in many chunks.
            if (m_headerEnd < 0) {
                m_headerEnd = m_pending.indexOf("\r\n\r\n");
                if (m_headerEnd < 0)
                    return;
                m_length = contentLength(m_pending.left(m_headerEnd));
                if (m_wire->onHeader)
                    m_wire->onHeader();
                // The pause comes after onHeader and before any body byte is taken; when the timer
                // fires, readMore picks up everything buffered in the meantime.
                if (m_wire->pauseMs > 0) {
                    m_paused = true;
                    QTimer::singleShot(m_wire->pauseMs, this, [this] {
                        m_paused = false;
                        readMore();
                    });
                    return;
                }
            }
            // A whole request is the header, the four bytes of the blank line and the body: a
            // header ending at 100 with a length of 42 needs 146 bytes. Any bytes past that stay
            // in m_pending as the start of the next request on this connection.
            const qint64 whole = m_headerEnd + 4 + m_length;
            if (m_pending.size() < whole)
                return;
            const QByteArray request = m_pending.left(int(whole));
            m_pending.remove(0, int(whole));
            m_headerEnd = -1;
            // Looked up before the append, so the first request ever received uses entry 0.
            const UploadWire::Scripted scripted = m_wire->scripted(m_wire->requests.size());
            m_wire->requests.append(request);
            // Returns without answering. Bytes of a later request that are already buffered are
            // parsed only on the next readyRead.
            if (scripted.answer == UploadWire::Answer::Silent)
                return;
            if (scripted.answer == UploadWire::Answer::ResetAfterBody) {
                // Linger on with a zero timeout makes the close send a TCP reset instead of an
                // orderly shutdown, so the client sees a reset only after its whole body was read.
                const struct linger now {
                    1, 0
                };
                ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
                m_socket->abort();
                m_socket->deleteLater();
                return;
            }
            // Every answer states its body length, so the client can tell where the reply ends and
            // reuse the connection.
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(scripted.status)
                + " Scripted\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(scripted.body.size()) + "\r\n\r\n";
            // The head goes out at once and the body then goes out byte by byte.
            if (scripted.answer == UploadWire::Answer::Trickle) {
                m_socket->write(head);
                trickle(scripted.body);
                return;
            }
            m_socket->write(head + scripted.body);
        }
    }

    // Each step sends one byte after trickleMs and schedules the rest, copying the remaining bytes
    // into the lambda. The timer is bound to this object, so pending steps are dropped if the
    // connection is destroyed.
    void trickle(const QByteArray &rest)
    {
        if (rest.isEmpty())
            return;
        QTimer::singleShot(m_wire->trickleMs, this, [this, rest] {
            m_socket->write(rest.left(1));
            trickle(rest.mid(1));
        });
    }

    UploadWire *m_wire;
    QTcpSocket *m_socket;
    QByteArray m_pending;
    int m_headerEnd = -1;
    qint64 m_length = 0;
    bool m_paused = false;
};
} // namespace

UploadWire::UploadWire()
{
    // Port 0 lets the system choose a free port, which serverPort() then reports to url().
    listen(QHostAddress::LocalHost, 0);
}

QString UploadWire::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2/index.php?g=Publicapi&m=upload&a=plupload")
        .arg(m_certificateFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(serverPort());
}

void UploadWire::script(int request, Answer answer, int status, const QByteArray &body)
{
    m_script.insert(request, { answer, status, body });
}

QByteArray UploadWire::head(const QByteArray &request)
{
    return request.left(request.indexOf("\r\n\r\n"));
}

QByteArray UploadWire::body(const QByteArray &request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

void UploadWire::serveTls(const QString &certificateFile, const QString &keyFile)
{
    m_certificateFile = certificateFile;
    m_keyFile = keyFile;
}

// Counts every accepted connection, plain or TLS.
void UploadWire::incomingConnection(qintptr descriptor)
{
    ++connections;
    if (m_certificateFile.isEmpty()) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        new WireConnection(this, socket);
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(m_certificateFile);
    QFile key(m_keyFile);
    key.open(QIODevice::ReadOnly);
    socket->setPrivateKey(QSslKey(&key, QSsl::Rsa));
    // Attached before startServerEncryption so that no readyRead is missed; on a QSslSocket that
    // signal delivers decrypted bytes.
    new WireConnection(this, socket);
    socket->startServerEncryption();
}
