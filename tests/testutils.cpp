/*
 * Collects helpers shared by the tests. It provides a sandboxed home, a StandinProcess server
 * child process whose requests are read back from a JSON-lines record file, and two small local
 * HTTP servers that answer with a fixed reply or a fault. It also provides guards that swap static
 * timeouts, message-box scripts, log handlers and thread-pool capacity, forked children run under
 * resource limits, an inotify counter of folder and file opens, and widget checks for cut or
 * hidden text. The guards reverse their main setting when destroyed, so each belongs inside one
 * test's scope.
 */
#include "testutils.h"

#include "cuttexts.h"

#include "core/config.h"
#include "core/formpost.h"
#include "core/unconfirmedchanges.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <cerrno>
#include <csignal>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Test mode points QStandardPaths at test locations. HOME and XDG_CONFIG_HOME are moved into the
// temporary folder, so settings and files written under home land there. Desktop is created ahead
// of time so paths beneath it already exist.
TestSandbox::TestSandbox()
{
    QStandardPaths::setTestModeEnabled(true);
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/Desktop"));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
}

// Port 0 lets the system choose a free port. The server reports it on its first output line as
// "listening on <port>". If the start takes over 5 s, or no full line comes within 10 s, m_port is
// left unassigned.
StandinProcess::StandinProcess(const QString &dataDir)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The server gets the same token as Config and writes every request it receives to
    // record.jsonl in this object's own temporary folder.
    m_process.start(QStringLiteral(STANDIN_EXECUTABLE),
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir,
            QStringLiteral("--token"), Config::token, QStringLiteral("--record"),
            m_dir.filePath(QStringLiteral("record.jsonl")) });
    if (!m_process.waitForStarted(5000))
        return;
    QByteArray line;
    QElapsedTimer timer;
    timer.start();
    // Output may arrive in pieces, so reading goes on in 200 ms waits until a newline shows up.
    while (!line.contains('\n') && timer.elapsed() < 10000) {
        m_process.waitForReadyRead(200);
        line += m_process.readAllStandardOutput();
    }
    // mid(13) skips the 13 characters of "listening on ".
    if (line.startsWith("listening on "))
        m_port = line.mid(13).trimmed().toInt();
}

StandinProcess::~StandinProcess()
{
    // Waiting after the kill reaps the child, so its port is free for the next server.
    m_process.kill();
    m_process.waitForFinished(3000);
}

QString StandinProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// The port is only known after the constructor, so the app's endpoints are rebuilt from the new
// host here.
void StandinProcess::useForConfig() const
{
    Config::url_host = baseUrl();
    Config::buildEndpoints();
}

// Each non-blank line is one JSON object; a line that does not parse gives an empty object. With
// no file yet, as after clearRecords, the list is empty.
QList<QJsonObject> StandinProcess::records() const
{
    QList<QJsonObject> result;
    QFile file(m_dir.filePath(QStringLiteral("record.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.trimmed().isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    }
    return result;
}

// Matches on the m and a items of each record's query string; for example,
// "g=QvzplusKmo&m=shop&a=paycode" matches module "shop" and action "paycode".
QList<QJsonObject> StandinProcess::recordsFor(const QString &module, const QString &action) const
{
    QList<QJsonObject> result;
    const QList<QJsonObject> all = records();
    for (const QJsonObject &record : all) {
        const QUrlQuery query(record.value(QStringLiteral("query")).toString());
        if (query.queryItemValue(QStringLiteral("m")) == module
            && query.queryItemValue(QStringLiteral("a")) == action)
            result.append(record);
    }
    return result;
}

// qWaitFor keeps the event loop running and re-reads the record file until a match appears or its
// default 5 s timeout ends.
QList<QJsonObject> StandinProcess::recordsOnceThere(const QString &module, const QString &action) const
{
    QList<QJsonObject> found;
    // Empty when none comes: the caller's check fails on it.
    if (!QTest::qWaitFor([&] { return !(found = recordsFor(module, action)).isEmpty(); }))
        return {};
    return found;
}

QJsonObject StandinProcess::firstRecordFor(const QString &module, const QString &action) const
{
    // value(0) gives an empty object when nothing arrived.
    return recordsOnceThere(module, action).value(0);
}

QJsonObject StandinProcess::lastRecordFor(const QString &module, const QString &action) const
{
    const QList<QJsonObject> found = recordsOnceThere(module, action);
    return found.isEmpty() ? QJsonObject() : found.last();
}

// Posts a form asking the server to delay its answers for one module and action. The result is
// true only when the reply finished within 10 s, without a network error, and its JSON "code" is
// the string "1".
bool StandinProcess::holdAnswers(const QString &module, const QString &action, int milliseconds) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(
        QUrl(baseUrl() + QStringLiteral("/index.php?g=Publicapi&m=standin&a=holdanswers")));
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("module"), module);
    form.addQueryItem(QStringLiteral("action"), action);
    form.addQueryItem(QStringLiteral("delay"), QString::number(milliseconds));
    QNetworkReply *reply = manager.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // isFinished covers a reply that already finished before the spy was connected.
    const bool done = reply->isFinished() || finished.wait(10000);
    // The reply is still read below; deleteLater only frees it once control returns to the event
    // loop.
    reply->deleteLater();
    return done && reply->error() == QNetworkReply::NoError
        && QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("code"))
        == QLatin1String("1");
}

// Takes the module and action from an endpoint URL's m and a query items.
bool StandinProcess::holdAnswers(const QString &endpoint, int milliseconds) const
{
    const QUrlQuery query(QUrl(endpoint).query());
    return holdAnswers(
        query.queryItemValue(QStringLiteral("m")), query.queryItemValue(QStringLiteral("a")), milliseconds);
}

void StandinProcess::clearRecords()
{
    QFile::remove(m_dir.filePath(QStringLiteral("record.jsonl")));
}

// Reads the record's "fields" array of [name, value] pairs in order; a pair of the wrong shape
// gives empty strings.
StandinProcess::Fields StandinProcess::fields(const QJsonObject &record)
{
    Fields result;
    const QJsonArray array = record.value(QStringLiteral("fields")).toArray();
    for (const QJsonValue &pair : array)
        result.append({ pair.toArray().at(0).toString(), pair.toArray().at(1).toString() });
    return result;
}

// Parses a form-encoded body, turning '+' into a space before percent-decoding, so "a=b+c%2B"
// gives ("a", "b c+"). Empty pieces such as the middle of "x=1&&y=2" are skipped. A piece without
// '=' gets a null value, and only the first '=' splits, so "k=x=y" gives ("k", "x=y").
StandinProcess::Fields StandinProcess::fields(const QByteArray &body)
{
    const auto decode = [](QByteArray part) { return QUrl::fromPercentEncoding(part.replace('+', ' ')); };
    Fields result;
    const QList<QByteArray> pairs = body.split('&');
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        if (eq < 0)
            result.append({ decode(pair), QString() });
        else
            result.append({ decode(pair.left(eq)), decode(pair.mid(eq + 1)) });
    }
    return result;
}

QStringList StandinProcess::fieldNames(const Fields &fields)
{
    QStringList names;
    for (const auto &field : fields)
        names.append(field.first);
    return names;
}

// Returns the first field with that name, so later duplicates are ignored; a missing name gives a
// null string.
QString StandinProcess::fieldValue(const Fields &fields, const QString &name)
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    // Queued answers are used in order, then the box's default button. Every request is kept for
    // shown(). The script captures this, so it must be cleared before the object dies, which the
    // destructor does.
    MessageBox::setScript([this](const MessageBox::Request &request) {
        m_shown.append(request);
        return m_answers.isEmpty() ? request.defaultButton : m_answers.takeFirst();
    });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    MessageBox::clearScript();
}

// Listens on a free loopback port and gives every request the same status and body.
CannedHttpServer::CannedHttpServer(int status, const QByteArray &body)
    : m_status(status)
    , m_body(body)
{
    listen(QHostAddress::LocalHost, 0);
}

// The scheme becomes https once serveTls has been given a certificate.
QString CannedHttpServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2/index.php?g=QvzplusKmo&m=test&a=canned")
        .arg(m_certificateFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(serverPort());
}

// Affects only connections accepted afterwards; the certificate and key files are read anew for
// each connection.
void CannedHttpServer::serveTls(const QString &certificateFile, const QString &keyFile)
{
    m_certificateFile = certificateFile;
    m_keyFile = keyFile;
}

void CannedHttpServer::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_certificateFile.isEmpty()) {
        // Plain connections take the socket as it is; the else branch wraps it in TLS with the RSA
        // key from m_keyFile.
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(socketDescriptor);
    } else {
        auto *tls = new QSslSocket(this);
        tls->setSocketDescriptor(socketDescriptor);
        tls->setLocalCertificate(m_certificateFile);
        QFile key(m_keyFile);
        key.open(QIODevice::ReadOnly);
        tls->setPrivateKey(QSslKey(&key, QSsl::Rsa));
        tls->startServerEncryption();
        socket = tls;
    }
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // Answered before the whole request is read, the close would reset the connection and
        // the client could lose the end of a long answer.
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        // The "answered" flag keeps later data on the same connection from getting a second reply.
        if (socket->property("answered").toBool() || wholeRequestLength(request) < 0)
            return;
        socket->setProperty("answered", true);
        QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + " Canned\r\n";
        // Connection: close and an exact Content-Length let the client tell where the body ends.
        response += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body;
        socket->write(response);
        // disconnectFromHost closes only after the written reply has been sent.
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

// Returns the byte length of the first complete request in the buffer, or -1 while it is
// incomplete. Example: with "\r\n\r\n" at index 96 and Content-Length 12, the request is 96 + 4 +
// 12 = 112 bytes, so a 110-byte buffer gives -1.
int wholeRequestLength(const QByteArray &buffer)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return -1;
    int length = 0;
    for (const QByteArray &line : buffer.left(headerEnd).split('\n')) {
        // The header name is matched ignoring case. mid(15) skips "content-length:". A later
        // Content-Length overrides an earlier one, and none at all means an empty body.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toInt();
    }
    return buffer.size() < headerEnd + 4 + length ? -1 : headerEnd + 4 + length;
}

bool makeLoopbackCertificate(const QString &folder, QString *certificateFile, QString *keyFile)
{
    // Without openssl on the PATH, no certificate can be made.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return false;
    *certificateFile = QDir(folder).filePath(QStringLiteral("loopback-cert.pem"));
    *keyFile = QDir(folder).filePath(QStringLiteral("loopback-key.pem"));
    QProcess make;
    make.start(openssl,
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
            "subjectAltName=IP:127.0.0.1", "-keyout", *keyFile, "-out", *certificateFile });
    // True only when openssl ended normally with exit code 0 within 60 s.
    return make.waitForFinished(60000) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
}

// The first `answered` requests get a normal reply; every later one gets the fault.
MisbehavingHttpServer::MisbehavingHttpServer(Fault fault, int answered)
    : m_fault(fault)
    , m_answered(answered)
{
    listen(QHostAddress::LocalHost, 0);
}

QString MisbehavingHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/index.php?g=QvzplusKmo&m=test&a=misbehave").arg(serverPort());
}

void MisbehavingHttpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(socketDescriptor);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // Data left over from an earlier readyRead is kept in the "buffer" property.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        // One read may hold several pipelined requests, so complete ones are taken off the front
        // until only a partial request is left.
        for (;;) {
            const int length = wholeRequestLength(buffer);
            if (length < 0)
                break;
            buffer.remove(0, length);
            ++m_arrived;
            if (m_arrived <= m_answered) {
                // Content-Length 12 is exactly the length of {"code":"1"}.
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 12\r\n\r\n"
                    "{\"code\":\"1\"}");
                continue;
            }
            // The headers promise 4096 bytes, but only one space comes every 500 ms, so the body
            // takes about 2048 s to complete while data keeps arriving.
            if (m_fault == Dripping) {
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4096\r\n\r\n");
                // The timer is a child of the socket, so it stops when the socket is deleted.
                auto *drip = new QTimer(socket);
                QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                drip->start(500);
                continue;
            }
            if (m_fault == ResetAfterBody) {
                // A zero linger makes the close a reset, as a crashing server's would be.
                const struct linger hardClose {
                    1, 0
                };
                setsockopt(
                    int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hardClose, sizeof hardClose);
                // The connection is reset without any reply to this request.
                socket->abort();
                socket->deleteLater();
                // Returning here skips storing the buffer on a socket that is going away.
                return;
            }
        }
        // Keeps the unfinished tail for the next readyRead.
        socket->setProperty("buffer", buffer);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

// Keeps the old transfer timeout, so the destructor can put it back when the test's scope ends.
ShortTransferTimeout::ShortTransferTimeout(int milliseconds)
    : m_saved(FormPost::transferTimeoutMs)
{
    FormPost::transferTimeoutMs = milliseconds;
}

ShortTransferTimeout::~ShortTransferTimeout()
{
    FormPost::transferTimeoutMs = m_saved;
}

// Keeps the old request deadline, so the destructor can put it back when the test's scope ends.
ShortRequestDeadline::ShortRequestDeadline(int milliseconds)
    : m_saved(FormPost::requestDeadlineMs)
{
    FormPost::requestDeadlineMs = milliseconds;
}

ShortRequestDeadline::~ShortRequestDeadline()
{
    FormPost::requestDeadlineMs = m_saved;
}

// These are the ids the WebViewWindow tests expect in the bar code URL: order 5001, shop 101,
// company 9 and sample info 8001.
void useDemoOrder()
{
    Config::order_id = QStringLiteral("5001");
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
    Config::order_sample_infoid = QStringLiteral("8001");
    Config::isLocked = false;
    // What an earlier test learnt of lost answers belongs to its own run.
    UnconfirmedChanges::clear();
}

void expectNothingMore(int milliseconds)
{
    // Runs the event loop for the whole time, so late signals and requests arrive before the
    // caller's checks.
    QTest::qWait(milliseconds);
}

// Runs a local event loop, as a modal box would, checking done every 10 ms and quitting when it
// holds or when the time runs out. done is asked once more at the end, so a timeout still returns
// its final state.
bool runAsABoxUntil(const std::function<bool()> &done, int milliseconds)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    poll.start(10);
    loop.exec();
    return done();
}

int closedPort()
{
    // Below the range the kernel hands out for a listen on port 0: a port found free and closed
    // again may go to the next test's stand-in, which then received a slow request meant for nobody.
    return 1;
}

bool writeTestFile(const QString &path, const QByteArray &content)
{
    // Missing parent folders are created. The result is true only when the whole content was
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace
{
// Runs work in a forked child after applying the limits. _exit skips the exit handlers of the
// parent's copied state. The parent retries the wait when a signal interrupts it, and stores the
// child's peak resident size, which Linux gives in kilobytes.
int runInChild(const std::function<void()> &limits, const std::function<int()> &work, qint64 *peakKilobytes)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        limits();
        ::_exit(work());
    }
    int status = 0;
    struct rusage usage {
    };
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
    if (peakKilobytes)
        *peakKilobytes = usage.ru_maxrss;
    // Gives -1 when fork failed or the child did not exit normally, for example when it was killed
    // by a signal. Otherwise it gives the exit status, which keeps only the low 8 bits, so a work
    // result of 256 reads as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void setLimit(int resource, qint64 limit)
{
    struct rlimit value {
    };
    // The soft and hard limits are set equal, so the child cannot raise the limit again.
    value.rlim_cur = value.rlim_max = static_cast<rlim_t>(limit);
    ::setrlimit(resource, &value);
}
} // namespace

int runWithFileSizeLimit(qint64 limit, const std::function<int()> &work)
{
    return runInChild(
        [limit] {
            ::signal(SIGXFSZ, SIG_IGN);
            setLimit(RLIMIT_FSIZE, limit);
        },
        work, nullptr);
}

int runWithMemoryLimit(qint64 memoryLimit, const std::function<int()> &work, qint64 *peakKilobytes)
{
    return runInChild(
        [memoryLimit] {
#if !defined(__SANITIZE_ADDRESS__)
            // Under AddressSanitizer, no address-space limit is set, since its shadow memory needs
            // far more address space than such a limit allows.
            setLimit(RLIMIT_AS, memoryLimit);
#else
            Q_UNUSED(memoryLimit)
#endif
        },
        work, peakKilobytes);
}

namespace
{
dev_t deviceOf(const QString &path)
{
    struct stat info {
    };
    // A failed stat gives device 0.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(0);
}

QStringList &capturedLines()
{
    // A function-local static, because captureLine is a plain message handler and cannot carry
    // state of its own.
    static QStringList lines;
    return lines;
}

// Saved so the destructor can reinstall whatever handler was there before.
QtMessageHandler previousHandler = nullptr;

void captureLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Only the message text is kept, and it is not passed on to the previous handler, so captured
    // messages stay out of the test log.
    capturedLines().append(message);
}
} // namespace

OtherFileSystemDir::OtherFileSystemDir(const QString &sandbox)
    : m_dir(QStringLiteral("/dev/shm/xuanpian-test-XXXXXX"))
{
    // Valid only when the temporary folder was made and lies on a different device from the
    // sandbox. If both stat calls fail, both give 0, the devices compare equal, and the folder
    // counts as invalid.
    m_valid = m_dir.isValid() && deviceOf(m_dir.path()) != deviceOf(sandbox);
}

LogCapture::LogCapture()
{
    // Lines from an earlier capture are dropped, and debug output of the xuanpian categories is
    // switched on so it reaches the handler.
    capturedLines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("xuanpian.*.debug=true"));
    previousHandler = qInstallMessageHandler(captureLine);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
}

QStringList LogCapture::lines()
{
    return capturedLines();
}

// Returns the index of the first captured line starting with prefix, or -1.
int LogCapture::find(const QString &prefix)
{
    const QStringList all = capturedLines();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

FolderListingCounter::FolderListingCounter()
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FolderListingCounter::~FolderListingCounter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderListingCounter::watch(const QString &folder)
{
    if (m_fd < 0)
        return false;
    // IN_ONLYDIR makes the watch fail for anything that is not a folder. IN_OPEN reports opens of
    // the folder itself and of the files in it.
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ONLYDIR);
    if (wd < 0)
        return false;
    m_folders.insert(wd, folder);
    // The count starts at 0 so listings can tell "watched and never read" from "not watched",
    // which also reads as 0.
    m_counts.insert(folder, 0);
    return true;
}

int FolderListingCounter::listings(const QString &folder)
{
    drain();
    return m_counts.value(folder);
}

int FolderListingCounter::fileOpens(const QString &folder, const QString &name)
{
    drain();
    return m_fileOpens.value(QDir(folder).filePath(name));
}

void FolderListingCounter::drain()
{
    // The buffer is aligned for inotify_event, so the cast below is valid.
    alignas(struct inotify_event) char buffer[16 * 1024];
    for (;;) {
        // Reads until the queue is empty; the non-blocking read then returns -1.
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            // An event without a name is about the watched folder itself: it was opened to be read.
            if ((event->mask & IN_OPEN) && event->len == 0)
                ++m_counts[m_folders.value(event->wd)];
            else if (event->mask & IN_OPEN)
                ++m_fileOpens[QDir(m_folders.value(event->wd)).filePath(QFile::decodeName(event->name))];
            // Events are packed with a name of variable length, so each step is the fixed header
            // size plus len.
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
}

// Reports, as "objectName: text", each visible label, button (mnemonic '&' removed) and horizontal
// header section that CutText judges cut.
QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    const auto report = [&cut](const QWidget *widget, const QString &text) {
        cut << widget->objectName() + QStringLiteral(": ") + text;
    };
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && CutText::label(label))
            report(label, label->text());
    }
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(root) && CutText::button(button))
            report(button, button->text().remove(QLatin1Char('&')));
    }
    for (const QHeaderView *header : root->findChildren<QHeaderView *>()) {
        if (!header->isVisibleTo(root) || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (CutText::heading(header, section))
                report(header, header->model()->headerData(section, Qt::Horizontal).toString());
        }
    }
    return cut;
}

// Checks every cell of the view's model and reports each one CutText judges cut as "row,column:
// text", for example "0,3: Notes". A view without a model gives an empty list.
QStringList cutCells(const QAbstractItemView *view)
{
    QStringList cut;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (CutText::cell(view, index))
                cut << QStringLiteral("%1,%2: %3").arg(row).arg(column).arg(index.data().toString());
        }
    }
    return cut;
}

namespace
{
// Whether `rect`, in `widget`'s coordinates, lies whole inside the viewport of every scroll area
// that holds `widget`, up to and including `root`.
bool inSight(const QWidget *widget, const QRect &rect, const QWidget *root)
{
    // Walks up from the widget's parent. Each scroll area whose viewport is or contains the widget
    // must hold the rect mapped into that viewport.
    for (const QWidget *outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(outer);
        const QWidget *viewport = area ? area->viewport() : nullptr;
        // A table's heading lies beside its viewport, not in it.
        if (viewport && (viewport == widget || viewport->isAncestorOf(widget))) {
            const QRect seen(widget->mapTo(viewport, rect.topLeft()), rect.size());
            if (!viewport->rect().contains(seen))
                return false;
        }
        // Scroll areas above root are not checked.
        if (outer == root)
            break;
    }
    return true;
}
} // namespace

// Reports visible labels with text that lie partly outside a viewport, and visible table columns
// whose heading span is not fully within the table's viewport, each as "objectName: text".
QStringList outOfSight(const QWidget *root)
{
    QStringList hidden;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty() && !inSight(label, label->rect(), root))
            hidden << label->objectName() + QStringLiteral(": ") + label->text();
    }
    for (const QTableView *table : root->findChildren<QTableView *>()) {
        const QHeaderView *header = table->horizontalHeader();
        if (!table->isVisibleTo(root) || !table->model())
            continue;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            // The section's position and width are in the viewport's coordinates, at height 1. For
            // example, a column at x 400 and width 120 in a viewport 450 wide ends at 520, so it
            // is reported.
            const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), 1);
            if (!inSight(table->viewport(), section, root)) {
                hidden << table->objectName() + QStringLiteral(": ")
                        + table->model()->headerData(column, Qt::Horizontal).toString();
            }
        }
    }
    return hidden;
}

GlobalPoolHold::GlobalPoolHold()
{
    // Earlier jobs are waited out first, so every thread can be taken by a holder.
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->waitForDone();
    m_held = pool->maxThreadCount();
    QSemaphore started;
    for (int i = 0; i < m_held; ++i) {
        // Each holder signals that it is running, then blocks on m_gate, then signals its end.
        // started is a local captured by reference; it is safe because the constructor waits for
        // every release of it before returning.
        pool->start(QRunnable::create([this, &started] {
            started.release();
            m_gate.acquire();
            m_ended.release();
        }));
    }
    // Each holder has a thread of its own before anything else is queued.
    started.acquire(m_held);
}

GlobalPoolHold::~GlobalPoolHold()
{
    // Waits for every holder to end, so none touches m_gate or m_ended after the object is
    // destroyed.
    release();
    m_ended.acquire(m_held);
}

void GlobalPoolHold::release()
{
    // Calling this a second time does nothing, so an early release followed by the destructor
    // opens the gate only once.
    if (m_released)
        return;
    m_released = true;
    m_gate.release(m_held);
}
