/*
 * Exercises UploadRequest posting one file through an UploadTransport to loopback servers:
 * UploadWire records requests and scripts answers, SlowServer reads at a fixed rate on its own
 * thread, and RecordingProxy sits between client and server. A typical test writes a file under
 * the sandbox, points Config::url_uploadimgurl at its server, posts with postAndWait and judges
 * the outcome through sent, which applies UploadRequest::succeeded. Config fields and the
 * transport's stall timeout are process-wide, so tests that change them put them back right after
 * the post, before any check can return early. The rest check the multipart bytes, the success
 * rule, proxies and TLS verification.
 */
#include "core/config.h"
#include "core/fileoperation.h"
#include "core/formpost.h"
#include "delivery/uploadrequest.h"
#include "delivery/uploadtransport.h"
#include "testutils.h"
#include "uploadorder.h"
#include "uploadwire.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// One multipart part as partsOf cuts it: header lines with their line breaks trimmed, and the body
// exactly as sent.
struct Part {
    QList<QByteArray> headers;
    QByteArray body;
};

// Splits a raw HTTP request into its multipart parts. Each delimiter opens a part that runs up to
// the line break before the next delimiter, and a delimiter followed by -- ends the walk. For a
// body of --B CRLF H1 CRLF H2 CRLF CRLF X CRLF --B-- it yields one part with headers H1 and H2 and
// body X.
QList<Part> partsOf(const QByteArray &request)
{
    const int end = request.indexOf("\r\n\r\n");
    const QByteArray head = request.left(end);
    const int at = head.indexOf("boundary=");
    // 9 is the length of boundary=; the span runs to the end of that header line, and quotes
    // around the value are stripped next.
    QByteArray boundary = head.mid(at + 9, head.indexOf("\r\n", at) - at - 9).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray body = request.mid(end + 4);
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    int from = body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--")
            break;
        from += 2; // the line break after the delimiter
        // The line break before a delimiter belongs to the delimiter, not to the part's body.
        const int next = body.indexOf("\r\n" + delimiter, from);
        const QByteArray whole = body.mid(from, next - from);
        const int split = whole.indexOf("\r\n\r\n");
        Part part;
        // Headers are split on LF alone and then trimmed, which drops each CR.
        part.headers = whole.left(split).split('\n');
        for (QByteArray &line : part.headers)
            line = line.trimmed();
        part.body = whole.mid(split + 4);
        parts.append(part);
        // next + 2 skips the CRLF and lands on the next delimiter; with no next delimiter the part
        // ran to the end and the walk stops.
        from = next < 0 ? -1 : next + 2;
    }
    return parts;
}
// Posts through a transport of its own and waits for the end; the request is the caller's.
UploadRequest *postAndWait(UploadTransport &transport, const QString &path, int index)
{
    UploadRequest *request = UploadRequest::post(&transport, path, index);
    QSignalSpy finished(request, &UploadRequest::finished);
    // A request may already be finished when post returns, and then no signal would come to wait
    // for. A wait that times out returns the request unfinished, which callers detect with
    // isFinished.
    if (!request->isFinished())
        finished.wait(20000);
    return request;
}

bool sent(const UploadRequest *request)
{
    // Sent means finished and judged a success from error, status and body together.
    return request->isFinished()
        && UploadRequest::succeeded(request->error(), request->httpStatus(), request->readAll());
}

// A self-signed certificate and its key for the loopback server, under the names the tests reach
// it by, made once; false when it could not be made.
bool makeServerCertificate(const QString &openssl, const QString &certificate, const QString &key)
{
    if (QFileInfo::exists(certificate))
        return true;
    QProcess make;
    make.start(openssl,
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
            "subjectAltName=IP:127.0.0.1,DNS:studio.invalid", "-keyout", key, "-out", certificate });
    // Up to a minute for key generation; a failure to start, a crash or a nonzero exit all give
    // false.
    return make.waitForFinished(60000) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
}

// An environment variable set (or, given a null value, removed) for the life of the object.
class EnvironmentValue
{
public:
    // m_had is kept apart from m_old because an unset variable and an empty one both read back as
    // empty. A null value removes the variable, while an empty but non-null one sets it empty.
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Puts back the earlier value, or removes the variable if it was unset before.
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// An HTTP proxy on loopback that carries every connection to one server, whatever host the
// request names (a tunnel when asked for one), and keeps what the client sent through it.
class RecordingProxy : public QTcpServer
{
public:
    // Port 0 lets the system pick a free port; address() reads it back for use as the proxy
    // variable.
    explicit RecordingProxy(quint16 serverPort)
        : m_serverPort(serverPort)
    {
        listen(QHostAddress::LocalHost, 0);
    }
    QByteArray address() const { return "http://127.0.0.1:" + QByteArray::number(serverPort()); }
    // Every byte any client sent through the proxy, across all connections, CONNECT lines and
    // plain request lines included.
    QByteArray carried;

protected:
    // Pairs each client connection with a fresh connection to the server. The server socket is a
    // child of the client socket, so when the client's disconnect leads to its deletion, the
    // server side goes with it.
    void incomingConnection(qintptr descriptor) override
    {
        auto *client = new QTcpSocket(this);
        client->setSocketDescriptor(descriptor);
        auto *server = new QTcpSocket(client);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        // Until the first line is known: whether the client asks for a tunnel, and what it sent so far.
        auto opening = std::make_shared<std::optional<QByteArray>>(QByteArray());
        // The optional sits behind a shared_ptr so the lambda's copy held by the connection keeps
        // the state; once reset, every read goes straight to the server.
        connect(client, &QTcpSocket::readyRead, server, [this, client, server, opening] {
            const QByteArray bytes = client->readAll();
            carried += bytes;
            if (!*opening) {
                server->write(bytes);
                return;
            }
            QByteArray &head = **opening;
            head += bytes;
            // Nothing is decided until the first line is whole; until then bytes keep piling into
            // head.
            const int lineEnd = head.indexOf("\r\n");
            if (lineEnd < 0)
                return;
            // A plain request goes on unchanged with everything buffered so far; for plain HTTP
            // through a proxy its first line carries the full URL, which proxyOfTheFormPosts
            // counts.
            if (!head.startsWith("CONNECT ")) {
                server->write(head);
                opening->reset();
                return;
            }
            // The tunnel's request is the proxy's own; what follows it is the client's to the server.
            const int end = head.indexOf("\r\n\r\n");
            // The CONNECT headers must be complete before the proxy answers; anything after them
            // is the start of the tunnelled stream.
            if (end < 0)
                return;
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            server->write(head.mid(end + 4));
            opening->reset();
        });
        // Answers pass back unchanged; a close on the server side closes the client, and the
        // client's close deletes it with its server socket.
        connect(
            server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

private:
    quint16 m_serverPort;
};

// A server that takes one upload the way a busy server on a slow link does: a small receive buffer,
// read at a steady rate, then {}. On a thread of its own, so the test's event loop does not pace it.
class SlowServer
{
public:
    // Binds loopback on a port the system picks, read back with getsockname. On any failure it
    // returns with m_port 0 and no thread, and url() then names port 0.
    explicit SlowServer(int bytesPerSecond)
        : m_listener(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Set on the listener before bind and listen so the accepted connection starts with the
        // small receive buffer, leaving most of the upload queued on the client's side.
        const int small = 4096;
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, bytesPerSecond] { serve(bytesPerSecond); });
    }
    // m_stopping ends the read loop at its next wake-up, and shutting the listener down releases
    // an accept still waiting, so join returns.
    ~SlowServer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/index.php?g=Publicapi&m=upload&a=plupload").arg(m_port);
    }
    // Written by the server thread and read by the test thread, hence atomic.
    std::atomic<qint64> bodyBytes { 0 };
    std::atomic<int> answered { 0 };

private:
    void serve(int bytesPerSecond)
    {
        // Takes exactly one connection, the one the upload arrives on.
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        // A 200 ms receive timeout makes recv return now and then with EAGAIN, so m_stopping is
        // seen even when the client sends nothing.
        const timeval wake { 0, 200000 };
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
        const int chunk = 4096;
        // Sleeping this long after each read of up to 4096 bytes sets the rate: at 512 KiB/s, 4096
        // * 1000000 / 524288 gives 7812 microseconds, about 128 reads a second.
        const auto pause = std::chrono::microseconds(qint64(chunk) * 1000000 / bytesPerSecond);
        QByteArray head;
        qint64 length = -1;
        char buffer[chunk];
        while (!m_stopping) {
            const ssize_t got = ::recv(connection, buffer, chunk, 0);
            // A closed connection or a real error ends the loop; a timeout or an interrupted call
            // just goes round again.
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
            // Until the head is complete, reads pile up in head; once its blank line is found,
            // Content-Length comes from the lowercased head and the body bytes that arrived in the
            // same reads are counted.
            if (got > 0 && length < 0) {
                head.append(buffer, int(got));
                const int end = head.indexOf("\r\n\r\n");
                if (end >= 0) {
                    const QByteArray lower = head.left(end).toLower();
                    const int at = lower.indexOf("content-length:");
                    // 15 is the length of content-length:.
                    length = lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                    bodyBytes += head.size() - end - 4;
                }
            } else if (got > 0) {
                bodyBytes += got;
            }
            // Answers once, when the whole body announced by Content-Length has arrived; answered
            // prevents a second answer while the loop keeps reading until the client closes.
            if (length >= 0 && bodyBytes >= length && answered == 0) {
                const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                          "Content-Length: 2\r\n\r\n{}";
                ++answered;
                ::send(connection, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            }
            std::this_thread::sleep_for(pause);
        }
        ::close(connection);
    }

    int m_listener;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};
} // namespace

class TestUploadRequest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void partsOnTheWire_data();
    void partsOnTheWire();
    void bodyBytesExactly_data();
    void bodyBytesExactly();
    void fileThatCannotBeReadWhole_data();
    void fileThatCannotBeReadWhole();
    void fileShrinkingDuringTheUpload();
    void kindByFolder_data();
    void kindByFolder();
    void judgement_data();
    void judgement();
    void brokenConnectionIsNotResent();
    void silenceEndsTheTransfer();
    void progressRestartsTheTimeLimit();
    void serverStillReadingIsNoStall();
    void proxyOfTheFormPosts_data();
    void proxyOfTheFormPosts();
    void cancelLetsGoAtOnce();
    void serverCertificateIsVerified_data();
    void serverCertificateIsVerified();

private:
    // One sandbox for all tests; the certificate pair one TLS test makes in it is reused by the
    // other.
    TestSandbox m_sandbox;
};

void TestUploadRequest::initTestCase()
{
    // A recognisable value, so partsOnTheWire can check that the token never appears in the
    // upload.
    Config::token = QStringLiteral("0123456789abcdef0123456789abcdef");
}

// The file part is named after the file with its extension lowercased and a double quote written
// as %22; a finished photo has no type part, a mark has type 2 and a crop type 3.
void TestUploadRequest::partsOnTheWire_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("finished photo") << "成品缩略图/IMG_7.JPG" << QByteArray() << QByteArray("IMG_7.jpg");
    QTest::newRow("mark") << "marks/m1.jpg" << QByteArray("2") << QByteArray("m1.jpg");
    QTest::newRow("crop") << "crops/c1.jpg" << QByteArray("3") << QByteArray("c1.jpg");
    QTest::newRow("quote in the name") << "marks/a\"b.jpg" << QByteArray("2") << QByteArray("a%22b.jpg");
}

void TestUploadRequest::partsOnTheWire()
{
    QFETCH(QString, relative);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, name);
    UploadOrder order(m_sandbox.filePath(QStringLiteral("wire/")));
    const QString path = order.path(relative);
    UploadOrder::writePicture(path, Qt::red, QSize(300, 200));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    UploadWire wire;
    Config::url_uploadimgurl = wire.url();
    UploadTransport transport;
    // Image index 12, which must come back in the imageindex part.
    const std::unique_ptr<UploadRequest> reply(postAndWait(transport, path, 12));
    QVERIFY(sent(reply.get()));

    QCOMPARE(wire.requests.size(), 1);
    const QByteArray request = wire.requests.first();
    const QByteArray head = UploadWire::head(request);
    QVERIFY(head.startsWith("POST /index.php?g=Publicapi&m=upload&a=plupload HTTP/1.1\r\n"));
    QVERIFY(head.contains("\r\nContent-Type: multipart/form-data; boundary="));
    QVERIFY(!request.contains(Config::token.toLatin1()));

    const QList<Part> parts = partsOf(request);
    QList<QByteArray> expected;
    if (!type.isEmpty())
        expected << "type";
    // Part names in wire order: the optional type, the file, then ten text fields ending with
    // upload_personid.
    expected << name << "orderpayforkey"
             << "application"
             << "shopid"
             << "booktime"
             << "imageindex"
             << "servicetimes"
             << "order_photo_id"
             << "order_sample_infoid"
             << "orderid"
             << "upload_personid";
    QCOMPARE(parts.size(), expected.size());
    for (int i = 0; i < parts.size(); ++i) {
        const Part &part = parts.at(i);
        // Exactly two headers, the content type first.
        QCOMPARE(part.headers.size(), 2);
        // The file part is the one named after the file; it alone has the image content type and a
        // filename parameter, the full path passed through quotedParameter.
        const bool isFile = expected.at(i) == name;
        QCOMPARE(part.headers.at(0),
            isFile ? QByteArray("Content-Type: image/jpg") : QByteArray("Content-Type: text/plain"));
        QByteArray disposition = "Content-Disposition: form-data; name=\"" + expected.at(i) + '"';
        if (isFile)
            disposition += "; filename=\"" + UploadRequest::quotedParameter(path) + '"';
        QCOMPARE(part.headers.at(1), disposition);
    }
    if (!type.isEmpty())
        QCOMPARE(parts.at(0).body, type);
    QCOMPARE(parts.at(type.isEmpty() ? 0 : 1).body, bytes);
    // Sixth from the end is imageindex: counting back, upload_personid, orderid,
    // order_sample_infoid, order_photo_id, servicetimes, imageindex.
    QCOMPARE(parts.at(parts.size() - 6).body, QByteArray("12"));
    // upload_personid carries Config::manager_id.
    QCOMPARE(parts.last().body, Config::manager_id.toUtf8());
}

void TestUploadRequest::bodyBytesExactly_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("typePart");
    QTest::newRow("finished photo") << "成品缩略图/IMG_7.JPG" << QByteArray();
    QTest::newRow("mark") << "marks/m1.jpg" << QByteArray("2");
    QTest::newRow("crop") << "crops/c1.jpg" << QByteArray("3");
}

// The body byte for byte as the server has always had it: every line break, every header, the
// closing delimiter, and the request headers that describe it.
void TestUploadRequest::bodyBytesExactly()
{
    QFETCH(QString, relative);
    QFETCH(QByteArray, typePart);
    UploadOrder order(m_sandbox.filePath(QStringLiteral("bytes/")));
    const QString path = order.path(relative);
    UploadOrder::writePicture(path, Qt::darkCyan, QSize(320, 240));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    Config::orderServNum.clear(); // an empty value is an empty part

    UploadWire wire;
    Config::url_uploadimgurl = wire.url();
    UploadTransport transport;
    const std::unique_ptr<UploadRequest> reply(postAndWait(transport, path, 3));
    // Restored right after the post and before any check, since a failing check returns from the
    // test and the cleared value would reach later tests.
    Config::orderServNum = QStringLiteral("2");
    QVERIFY(sent(reply.get()));

    QCOMPARE(wire.requests.size(), 1);
    const QByteArray head = UploadWire::head(wire.requests.first());
    const QByteArray body = UploadWire::body(wire.requests.first());
    const QList<QByteArray> lines = head.split('\n');
    QByteArray boundary;
    QByteArray length;
    bool mimeVersion = false;
    // The boundary is taken only when quoted in the Content-Type header.
    const QByteArray typePrefix = "Content-Type: multipart/form-data; boundary=\"";
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith(typePrefix) && trimmed.endsWith('"'))
            boundary = trimmed.mid(typePrefix.size(), trimmed.size() - typePrefix.size() - 1);
        if (trimmed.startsWith("Content-Length: "))
            length = trimmed.mid(16);
        mimeVersion = mimeVersion || trimmed == "MIME-Version: 1.0";
    }
    QVERIFY(boundary.startsWith("boundary_.oOo._"));
    // 47 characters: the 15 of boundary_.oOo._ and 32 more.
    QCOMPARE(boundary.size(), 47);
    QVERIFY(mimeVersion);
    // Content-Length must equal the body's exact byte count.
    QCOMPARE(length, QByteArray::number(body.size()));

    // One text part: delimiter, Content-Type, Content-Disposition, a blank line, the value and the
    // line break that ends it.
    const auto text = [&boundary](const QByteArray &name, const QByteArray &value) {
        return "--" + boundary + "\r\nContent-Type: text/plain\r\nContent-Disposition: form-data; name=\""
            + name + "\"\r\n\r\n" + value + "\r\n";
    };
    QByteArray expected;
    if (!typePart.isEmpty())
        expected += text("type", typePart);
    // The file part follows any type part; its name is FileOperation::getFileName of the path and
    // its filename is the path as it stands.
    expected += "--" + boundary + "\r\nContent-Type: image/jpg\r\nContent-Disposition: form-data; name=\""
        + FileOperation::getFileName(path).toUtf8() + "\"; filename=\"" + path.toUtf8() + "\"\r\n\r\n" + bytes
        + "\r\n";
    // servicetimes is the empty part from the cleared orderServNum; the body ends with the closing
    // delimiter and a line break.
    expected += text("orderpayforkey", "DD20240518001") + text("application", "vudiridi")
        + text("shopid", "12") + text("booktime", "2024-05-18 10:30") + text("imageindex", "3")
        + text("servicetimes", "") + text("order_photo_id", "9001") + text("order_sample_infoid", "7788")
        + text("orderid", "XP100001") + text("upload_personid", "31") + "--" + boundary + "--\r\n";
    QCOMPARE(body, expected);
}

// A missing file, and a link to a proc file, which reports size 0 on Linux while reading it gives
// text.
void TestUploadRequest::fileThatCannotBeReadWhole_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("linkTarget");
    QTest::newRow("missing") << "nowhere/x.jpg" << QString();
    // A file whose size says nothing of what reading it gives, as one being rewritten.
    QTest::newRow("size unlike what was read") << "marks/status.jpg"
                                               << "/proc/self/status";
}

void TestUploadRequest::fileThatCannotBeReadWhole()
{
    QFETCH(QString, relative);
    QFETCH(QString, linkTarget);
    UploadOrder order(m_sandbox.filePath(QStringLiteral("unreadable/")));
    const QString path = order.path(relative);
    // QFile::link creates no folders, so the parent is made first.
    if (!linkTarget.isEmpty()) {
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(QFile::link(linkTarget, path));
    }
    UploadWire wire;
    Config::url_uploadimgurl = wire.url();
    UploadTransport transport;
    const std::unique_ptr<UploadRequest> reply(postAndWait(transport, path, 0));
    // Finishing with an error string and no connection opened shows the file is read whole before
    // anything goes to the server.
    QVERIFY(reply->isFinished());
    QVERIFY(!sent(reply.get()));
    QVERIFY(!reply->errorString().isEmpty());
    QCOMPARE(wire.connections, 0);
}

// Another station cuts the file short while its upload waits at the server: what arrives is the
// file as it was read, whole, never a mix of old and new or of two uploads.
void TestUploadRequest::fileShrinkingDuringTheUpload()
{
    UploadOrder order(m_sandbox.filePath(QStringLiteral("shrink/")));
    const QString path = order.path(QStringLiteral("成品缩略图/big.jpg"));
    // 6 MiB (6 << 20 = 6291456 bytes), each byte the top eight bits of i times 2654435761, so the
    // content varies along the file and any mix of old and new would not match.
    QByteArray bytes(6 << 20, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((quint32(i) * 2654435761u) >> 24);
    QVERIFY(writeTestFile(path, bytes));

    UploadWire wire;
    Config::url_uploadimgurl = wire.url();
    // With the server pausing 300 ms, onHeader cuts the file to 1000 bytes as soon as the request
    // head arrives.
    wire.pauseMs = 300;
    wire.onHeader = [path] {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.resize(1000);
    };
    UploadTransport transport;
    const std::unique_ptr<UploadRequest> reply(postAndWait(transport, path, 0));
    QVERIFY(sent(reply.get()));
    QCOMPARE(QFileInfo(path).size(), 1000);
    QCOMPARE(wire.requests.size(), 1);
    const QList<Part> parts = partsOf(wire.requests.first());
    // 11 parts: a finished photo has no type part, so the file and ten text fields, with the file
    // first.
    QCOMPARE(parts.size(), 11);
    QVERIFY(parts.first().body == bytes);
}

// The rows show that neither an outer folder whose name contains marks nor a file name containing
// crops or marks changes the kind.
void TestUploadRequest::kindByFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    const int photo = int(UploadRequest::Kind::FinishedPhoto);
    QTest::newRow("thumbnail") << "/Volumes/s/XP1/成品缩略图/1.jpg" << photo;
    QTest::newRow("mark") << "/Volumes/s/XP1/marks/1.jpg" << int(UploadRequest::Kind::Mark);
    QTest::newRow("crop") << "/Volumes/s/XP1/crops/1.jpg" << int(UploadRequest::Kind::Crop);
    QTest::newRow("order under a folder named like marks")
        << "/Volumes/Landmarks/XP1/成品缩略图/1.jpg" << photo;
    QTest::newRow("photo named like crops") << "/Volumes/s/XP1/成品缩略图/crops_marks.jpg" << photo;
}

void TestUploadRequest::kindByFolder()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QCOMPARE(int(UploadRequest::kindOf(path)), kind);
}

// In these rows success needs no network error, a 2xx status and a JSON object body whose code, if
// present, is 1 as a string or a number; arrays, HTML, empty bodies, 302, 304 and a missing status
// all fail.
void TestUploadRequest::judgement_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("sent");
    const int none = QNetworkReply::NoError;
    QTest::newRow("empty object") << none << 200 << QByteArray("{}") << true;
    QTest::newRow("object with other keys") << none << 200 << QByteArray(R"({"url":"a.jpg"})") << true;
    QTest::newRow("code 1") << none << 200 << QByteArray(R"({"code":"1"})") << true;
    QTest::newRow("code 1 as a number") << none << 200 << QByteArray(R"({"code":1})") << true;
    QTest::newRow("created") << none << 201 << QByteArray("{}") << true;
    QTest::newRow("code 0") << none << 200 << QByteArray(R"({"code":"0","message":"x"})") << false;
    QTest::newRow("code 0 as a number") << none << 200 << QByteArray(R"({"code":0})") << false;
    QTest::newRow("code null") << none << 200 << QByteArray(R"({"code":null})") << false;
    QTest::newRow("code true") << none << 200 << QByteArray(R"({"code":true})") << false;
    QTest::newRow("array") << none << 200 << QByteArray("[]") << false;
    QTest::newRow("html") << none << 200 << QByteArray("<html></html>") << false;
    QTest::newRow("empty body") << none << 200 << QByteArray() << false;
    QTest::newRow("redirect") << none << 302 << QByteArray("{}") << false;
    QTest::newRow("not modified") << none << 304 << QByteArray("{}") << false;
    QTest::newRow("no status") << none << 0 << QByteArray("{}") << false;
    QTest::newRow("server error") << int(QNetworkReply::InternalServerError) << 500 << QByteArray("{}")
                                  << false;
    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << 0 << QByteArray() << false;
}

void TestUploadRequest::judgement()
{
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, sent);
    QCOMPARE(UploadRequest::succeeded(QNetworkReply::NetworkError(error), status, body), sent);
}

void TestUploadRequest::brokenConnectionIsNotResent()
{
    UploadOrder order(m_sandbox.filePath(QStringLiteral("broken/")));
    const QString path = order.path(QStringLiteral("marks/m1.jpg"));
    UploadOrder::writePicture(path, Qt::yellow, QSize(600, 400));
    UploadWire wire;
    // Request 1 is answered by resetting the connection once its body has been read.
    wire.script(1, UploadWire::Answer::ResetAfterBody);
    Config::url_uploadimgurl = wire.url();
    UploadTransport transport;
    const std::unique_ptr<UploadRequest> first(postAndWait(transport, path, 0));
    QVERIFY(sent(first.get()));
    // Over the connection kept open by the first, which the server drops after reading it all.
    const std::unique_ptr<UploadRequest> second(postAndWait(transport, path, 1));
    QVERIFY(second->isFinished());
    QCOMPARE(second->error(), QNetworkReply::RemoteHostClosedError);
    // The wait gives any automatic resend time to reach the server; still two requests means the
    // failed post was not sent again.
    QTest::qWait(200);
    QCOMPARE(wire.requests.size(), 2);
    // The same transport then posts normally, with nothing scripted for the third request.
    const std::unique_ptr<UploadRequest> third(postAndWait(transport, path, 1));
    QVERIFY(sent(third.get()));
    QCOMPARE(wire.requests.size(), 3);
}

void TestUploadRequest::silenceEndsTheTransfer()
{
    UploadOrder order(m_sandbox.filePath(QStringLiteral("silent/")));
    const QString path = order.path(QStringLiteral("marks/m1.jpg"));
    UploadOrder::writePicture(path, Qt::yellow, QSize(600, 400));
    UploadWire wire;
    // Request 0 gets no answer at all.
    wire.script(0, UploadWire::Answer::Silent);
    Config::url_uploadimgurl = wire.url();
    // A 600 ms stall limit so the silent server ends the transfer quickly; the default goes back
    // right after the post, before any check can end the test.
    UploadTransport::setStallTimeout(600);
    UploadTransport transport;
    const std::unique_ptr<UploadRequest> reply(postAndWait(transport, path, 0));
    UploadTransport::setStallTimeout(UploadTransport::kDefaultStallMs);
    QVERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QNetworkReply::TimeoutError);
    QVERIFY(!reply->errorString().isEmpty());
    QCOMPARE(wire.requests.size(), 1);
    // The transport is free for the next one.
    const std::unique_ptr<UploadRequest> next(postAndWait(transport, path, 1));
    QVERIFY(sent(next.get()));
}

// An answer that keeps coming, slowly, is no silence: the time limit starts again with each byte.
void TestUploadRequest::progressRestartsTheTimeLimit()
{
    UploadOrder order(m_sandbox.filePath(QStringLiteral("trickle/")));
    const QString path = order.path(QStringLiteral("marks/m1.jpg"));
    UploadOrder::writePicture(path, Qt::yellow, QSize(600, 400));
    UploadWire wire;
    // Pieces of the answer arrive 150 ms apart, well inside the 1000 ms limit, so the transfer
    // must succeed even if the whole answer takes longer.
    wire.trickleMs = 150;
    wire.script(0, UploadWire::Answer::Trickle, 200, R"({"file":"marks/m1.jpg"})");
    Config::url_uploadimgurl = wire.url();
    UploadTransport::setStallTimeout(1000);
    UploadTransport transport;
    const std::unique_ptr<UploadRequest> reply(postAndWait(transport, path, 0));
    UploadTransport::setStallTimeout(UploadTransport::kDefaultStallMs);
    QVERIFY2(sent(reply.get()), qPrintable(reply->errorString()));
}

// After curl's last write much of the file still waits in the socket for a server that reads
// slowly; while the server takes it, the transfer is moving.
void TestUploadRequest::serverStillReadingIsNoStall()
{
    UploadOrder order(m_sandbox.filePath(QStringLiteral("slow/")));
    const QString path = order.path(QStringLiteral("marks/m1.jpg"));
    // 3 << 18 words of four bytes: 3145728 bytes, 3 MiB of seeded noise that is the same from run
    // to run.
    std::vector<quint32> noise(3 << 18);
    QRandomGenerator(7).fillRange(noise.data(), qsizetype(noise.size()));
    const QByteArray file(reinterpret_cast<const char *>(noise.data()), int(noise.size() * sizeof(quint32)));
    QVERIFY(writeTestFile(path, file));
    // At 512 KiB/s the server needs about 6 seconds for 3 MiB, six times the 1000 ms stall limit,
    // so the transfer must count the server's reading as progress to succeed.
    SlowServer server(512 * 1024);
    Config::url_uploadimgurl = server.url();
    UploadTransport::setStallTimeout(1000);
    UploadTransport transport;
    const std::unique_ptr<UploadRequest> reply(UploadRequest::post(&transport, path, 0));
    QSignalSpy finished(reply.get(), &UploadRequest::finished);
    // Up to two minutes, well past the expected 6 seconds.
    if (!reply->isFinished())
        finished.wait(120000);
    UploadTransport::setStallTimeout(UploadTransport::kDefaultStallMs);
    QVERIFY2(sent(reply.get()), qPrintable(reply->errorString()));
    QCOMPARE(server.answered.load(), 1);
    // More body bytes than the file holds, since the multipart body wraps it in headers and text
    // parts; one answer means the server read to the end.
    QVERIFY(server.bodyBytes > file.size());
}

// studio.invalid lies under the reserved .invalid domain, which never resolves, so it arrives only
// when the proxy carries it; exempting it with no_proxy leaves no way to reach it. Loopback goes
// directly even with no_proxy unset.
void TestUploadRequest::proxyOfTheFormPosts_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<bool>("throughProxy");
    QTest::addColumn<bool>("arrives");
    QTest::newRow("server by name") << "http"
                                    << "studio.invalid" << QByteArray() << true << true;
    // No https_proxy: Qt takes http_proxy for a tunnel, where curl on its own would go directly.
    QTest::newRow("server by name over TLS") << "https"
                                             << "studio.invalid" << QByteArray() << true << true;
    QTest::newRow("server named by no_proxy")
        << "http"
        << "studio.invalid" << QByteArray("example.org, .invalid") << false << false;
    QTest::newRow("server on loopback") << "http"
                                        << "127.0.0.1" << QByteArray() << false << true;
}

// The upload and a form post to the same address go the same way: through the proxy the system
// settings name, or directly where they exempt the server. Only the proxy reaches the server by its
// name here.
void TestUploadRequest::proxyOfTheFormPosts()
{
    QFETCH(QString, scheme);
    QFETCH(QString, host);
    QFETCH(QByteArray, noProxy);
    QFETCH(bool, throughProxy);
    QFETCH(bool, arrives);
    UploadOrder order(m_sandbox.filePath(QStringLiteral("proxy/")));
    const QString path = order.path(QStringLiteral("marks/m1.jpg"));
    UploadOrder::writePicture(path, Qt::yellow, QSize(600, 400));
    UploadWire wire;
    const QString certificate = m_sandbox.filePath(QStringLiteral("tls-cert.pem"));
    // For TLS the wire server presents the generated certificate and Config::extraCaFile adds it
    // as trusted, so the handshake through the tunnel succeeds.
    if (scheme == QLatin1String("https")) {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("openssl is not installed");
        const QString key = m_sandbox.filePath(QStringLiteral("tls-key.pem"));
        QVERIFY(makeServerCertificate(openssl, certificate, key));
        wire.serveTls(certificate, key);
        Config::extraCaFile = certificate;
    }
    // The proxy forwards every connection to the wire server, whatever host was asked for.
    RecordingProxy proxy(wire.serverPort());
    // http_proxy points at the proxy, https_proxy is removed and no_proxy is set or removed per
    // row; all three return to their earlier state when the test ends.
    const EnvironmentValue httpProxy("http_proxy", proxy.address());
    const EnvironmentValue httpsProxy("https_proxy", QByteArray());
    const EnvironmentValue exempt("no_proxy", noProxy);
    const QString url = QStringLiteral("%1://%2:%3/index.php?g=Publicapi&m=upload&a=plupload")
                            .arg(scheme, host)
                            .arg(wire.serverPort());
    Config::url_uploadimgurl = url;
    UploadTransport transport;
    // The upload and a plain form post go to the same URL; each reaches the server at most once.
    const std::unique_ptr<UploadRequest> upload(postAndWait(transport, path, 0));

    QNetworkAccessManager manager;
    const QByteArray body = "token=" + Config::token.toUtf8();
    QNetworkReply *formPost = FormPost::post(&manager, FormPost::request(url, body.size()), body);
    QSignalSpy formPostFinished(formPost, &QNetworkReply::finished);
    const bool formPostEnded = formPostFinished.wait(20000);
    // Cleared after both have finished and before the checks, so a failing check cannot leave the
    // CA in place for later tests.
    Config::extraCaFile.clear();
    QVERIFY(upload->isFinished());
    QVERIFY(formPostEnded);
    QCOMPARE(sent(upload.get()), arrives);
    QCOMPARE(formPost->error() == QNetworkReply::NoError, arrives);
    formPost->deleteLater();

    // Through a proxy, TLS shows as a CONNECT to host and port, and plain HTTP as a POST naming
    // the full URL; two of them means the upload and the form post both took the proxy.
    const QByteArray asked = scheme == QLatin1String("https")
        ? "CONNECT " + host.toUtf8() + ':' + QByteArray::number(wire.serverPort()) + " HTTP/1.1\r\n"
        : "POST " + url.toUtf8() + " HTTP/1.1\r\n";
    QCOMPARE(proxy.carried.count(asked), throughProxy ? 2 : 0);
    QCOMPARE(wire.requests.size(), arrives ? 2 : 0);
}

void TestUploadRequest::cancelLetsGoAtOnce()
{
    UploadOrder order(m_sandbox.filePath(QStringLiteral("cancel/")));
    const QString path = order.path(QStringLiteral("marks/m1.jpg"));
    UploadOrder::writePicture(path, Qt::yellow, QSize(600, 400));
    UploadWire wire;
    wire.script(0, UploadWire::Answer::Silent);
    Config::url_uploadimgurl = wire.url();
    UploadTransport transport;
    // Posted without waiting, so it can be aborted while the silent server holds it.
    UploadRequest *request = UploadRequest::post(&transport, path, 0);
    QTRY_COMPARE_WITH_TIMEOUT(wire.requests.size(), 1, 10000);
    QSignalSpy finished(request, &UploadRequest::finished);
    // abort emits finished before it returns, with no event loop run in between, and leaves
    // OperationCanceledError.
    request->abort();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(request->error(), QNetworkReply::OperationCanceledError);
    delete request;
    // The transport takes the next post at once, and the server answers it normally.
    const std::unique_ptr<UploadRequest> next(postAndWait(transport, path, 1));
    QVERIFY(sent(next.get()));
    QCOMPARE(wire.requests.size(), 2);
}

// "server" names the generated certificate itself; the third row names a CA file from the test
// data that did not sign it.
void TestUploadRequest::serverCertificateIsVerified_data()
{
    QTest::addColumn<QString>("extraCa");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("the server's CA added in the settings") << "server" << true;
    QTest::newRow("no CA added") << QString() << false;
    QTest::newRow("another CA added") << QStringLiteral(TESTS_SOURCE_DIR "/data/studio-test-ca.pem") << false;
}

void TestUploadRequest::serverCertificateIsVerified()
{
    QFETCH(QString, extraCa);
    QFETCH(bool, trusted);
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        QSKIP("openssl is not installed");
    const QString certificate = m_sandbox.filePath(QStringLiteral("tls-cert.pem"));
    const QString key = m_sandbox.filePath(QStringLiteral("tls-key.pem"));
    QVERIFY(makeServerCertificate(openssl, certificate, key));
    UploadOrder order(m_sandbox.filePath(QStringLiteral("tls/")));
    const QString path = order.path(QStringLiteral("marks/m1.jpg"));
    UploadOrder::writePicture(path, Qt::yellow, QSize(600, 400));
    UploadWire wire;
    wire.serveTls(certificate, key);
    Config::url_uploadimgurl = wire.url();
    // Maps the "server" row to the certificate made above; an empty value adds no CA.
    Config::extraCaFile = extraCa == QLatin1String("server") ? certificate : extraCa;
    UploadTransport transport;
    const std::unique_ptr<UploadRequest> reply(postAndWait(transport, path, 0));
    // Cleared right after the post so a failing check cannot carry it into later tests.
    Config::extraCaFile.clear();
    QCOMPARE(sent(reply.get()), trusted);
    // An untrusted certificate fails the handshake before any request reaches the server.
    QCOMPARE(wire.requests.size(), trusted ? 1 : 0);
    if (!trusted)
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
}

// QTEST_MAIN supplies main; the moc include is needed for the Q_OBJECT class declared in this
// .cpp.
QTEST_MAIN(TestUploadRequest)
#include "tst_uploadrequest.moc"
