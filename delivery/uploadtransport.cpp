/*
 * Runs the photo uploads through libcurl on one worker thread and hands their progress and results
 * back to UploadRequest objects on the GUI thread. start builds a Job from Config and the chosen
 * proxy, registers the request under a fresh id and queues the job. The Worker's loop runs the
 * jobs in turn: it reads and wraps the file, then drives a multi handle with its own stall
 * watchdog. Reports are posted as queued calls to reportProgress and reportDone, which look the id
 * up in m_requests. One easy handle serves every job, so its connection can stay open between
 * files.
 */
#include "delivery/uploadtransport.h"

#include "core/config.h"
#include "core/formpost.h"
#include "core/networkproxy.h"
#include "delivery/deliverylogging.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <curl/curl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/sockios.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Shared by every transport and copied into a job when it starts, so a change affects later jobs
// only, not one already under way.
std::atomic<int> stallMs { UploadTransport::kDefaultStallMs };

// The upload script answers a few bytes; anything far beyond is not its answer.
const int kMostReplyBytes = 4 << 20;
// Larger than a 1000-pixel file, so the body goes out in few writes.
const long kUploadBufferBytes = 512 * 1024;
// Caps each curl_multi_poll wait. The socket send queues wake no poll, so this makes sure they are
// sampled at least four times a second.
const int kLongestPollMs = 250;

void initialiseCurl()
{
    // curl_global_init runs once per process, however many transports are created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The trusted CAs as PEM when the settings add one to the system's, as every other request has
// them; empty leaves curl with the system's own store.
QByteArray trustedCaPem()
{
    if (Config::extraCaFile.isEmpty())
        return QByteArray();
    // Cached by the file name it was built for: the PEM is rebuilt only when the setting names
    // another file.
    static QString pemFor;
    static QByteArray pem;
    if (pemFor != Config::extraCaFile) {
        pem.clear();
        // The list comes from the form posts' TLS configuration, so the upload trusts the same
        // authorities they do.
        const QList<QSslCertificate> trusted = FormPost::tlsConfiguration().caCertificates();
        for (const QSslCertificate &certificate : trusted)
            pem += certificate.toPem();
        pemFor = Config::extraCaFile;
    }
    return pem;
}

// The proxy as curl names it; empty for a direct connection.
QByteArray curlProxy(const QNetworkProxy &proxy)
{
    if (proxy.type() == QNetworkProxy::NoProxy)
        return QByteArray();
    QUrl address;
    // Every type other than SOCKS5 is given as an http proxy. SOCKS5 becomes socks5h when the
    // proxy can resolve host names, so curl hands it the name; otherwise it becomes socks5.
    if (proxy.type() != QNetworkProxy::Socks5Proxy)
        address.setScheme(QStringLiteral("http"));
    else if (proxy.capabilities().testFlag(QNetworkProxy::HostNameLookupCapability))
        address.setScheme(QStringLiteral("socks5h"));
    else
        address.setScheme(QStringLiteral("socks5"));
    address.setHost(proxy.hostName());
    address.setPort(proxy.port());
    // User and password stay out of this URL; they reach curl as separate options.
    return address.toEncoded();
}

// Bytes written to the socket that the peer has not yet taken.
qint64 unsentBytes(curl_socket_t socket)
{
    // Linux reports the send-queue length through the SIOCOUTQ ioctl, other systems through
    // SO_NWRITE. Where neither exists or the call fails the answer is 0, and only curl's own
    // counters then show movement.
    int bytes = 0;
#if defined(SIOCOUTQ)
    if (::ioctl(socket, SIOCOUTQ, &bytes) == 0)
        return bytes;
#elif defined(SO_NWRITE)
    socklen_t length = sizeof bytes;
    if (::getsockopt(socket, SOL_SOCKET, SO_NWRITE, &bytes, &length) == 0)
        return bytes;
#else
    Q_UNUSED(socket)
#endif
    return 0;
}

struct BodySource {
    const QByteArray *body = nullptr;
    qint64 offset = 0;
};

// The curl read callback copies at most size*count bytes from the current offset. It returns 0
// once the body is used up, which curl takes as end of data, and that falls exactly on the
// Content-Length given by POSTFIELDSIZE.
size_t readBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *source = static_cast<BodySource *>(user);
    const qint64 left = source->body->size() - source->offset;
    const qint64 step = std::min<qint64>(left, qint64(size * count));
    std::copy_n(source->body->constData() + source->offset, step, buffer);
    source->offset += step;
    return size_t(step);
}

// curl sends a request again on a fresh connection when a kept-open one broke under it. An
// upload that reached the server must not arrive twice, so the body cannot be rewound: the
// transfer fails instead, and the user may send it again.
int refuseRewind(void *, curl_off_t, int)
{
    return CURL_SEEKFUNC_CANTSEEK;
}

// Taking fewer bytes than offered makes curl abort with a write error. A reply passing 4 MiB (4 <<
// 20) therefore fails the upload with the generic network error instead of growing.
size_t keepReply(char *data, size_t size, size_t count, void *user)
{
    auto *reply = static_cast<QByteArray *>(user);
    const size_t bytes = size * count;
    if (reply->size() + qint64(bytes) > kMostReplyBytes)
        return 0;
    reply->append(data, int(bytes));
    return bytes;
}

// Status codes below 400, such as 204 or 302, map to no error, although succeeded still needs a
// 2xx. A 4xx or 5xx not listed maps to the generic content or server error, so 413 gives
// UnknownContentError and 502 gives UnknownServerError.
QNetworkReply::NetworkError statusError(int status)
{
    if (status < 400)
        return QNetworkReply::NoError;
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status < 500 ? QNetworkReply::UnknownContentError : QNetworkReply::UnknownServerError;
    }
}

struct TransferError {
    QNetworkReply::NetworkError error;
    QString text;
};

// A connection that could not be made is worded as for every other request.
TransferError connectionFailure(QNetworkReply::NetworkError error)
{
    return { error, FormPost::connectionFailureText(error) };
}

// The send, receive, rewind and partial-file failures are the ones where the body may have partly
// reached the server. They share one text that tells the user the photo was not resent, matching
// refuseRewind.
TransferError transferError(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return connectionFailure(QNetworkReply::HostNotFoundError);
    case CURLE_COULDNT_CONNECT:
        return connectionFailure(QNetworkReply::ConnectionRefusedError);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return connectionFailure(QNetworkReply::SslHandshakeFailedError);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_PARTIAL_FILE:
        return { QNetworkReply::RemoteHostClosedError, QStringLiteral("连接中断，照片未重发，可重新上传") };
    case CURLE_OPERATION_TIMEDOUT:
        return { QNetworkReply::TimeoutError, QStringLiteral("上传超时") };
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return { QNetworkReply::ProtocolUnknownError, QStringLiteral("上传地址无效") };
    default:
        return { QNetworkReply::UnknownNetworkError, QStringLiteral("网络错误") };
    }
}
} // namespace

// Everything a transfer needs, taken on the GUI thread in start. cancelled is the only member
// written after the job is queued, from either thread, hence atomic.
struct UploadTransport::Job {
    quint64 id = 0;
    UploadRequest::Fields fields;
    QByteArray url;
    QByteArray caPem;
    QByteArray proxy;
    QByteArray proxyUser;
    QByteArray proxyPassword;
    // Set when no proxy could be chosen for the URL; the worker then fails the job without
    // connecting.
    bool proxyMissing = false;
    int stallMs = kDefaultStallMs;
    std::atomic<bool> cancelled { false };
};

// The transfer thread: takes the jobs in turn and reports to the transport on the GUI thread.
class UploadTransport::Worker
{
public:
    explicit Worker(UploadTransport *owner)
        : m_owner(owner)
        , m_multi(curl_multi_init())
        , m_easy(curl_easy_init())
    {
        // Started in the body, so every member the loop touches has already been constructed.
        m_thread = std::thread([this] { loop(); });
    }

    // Flags every queued and running job, wakes both an idle loop (the condition variable) and a
    // running transfer (the multi poll), then joins. The handles are freed only after the thread
    // has ended. Queued jobs end without being run.
    ~Worker()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            for (const std::shared_ptr<Job> &job : m_queue)
                job->cancelled = true;
            if (m_current)
                m_current->cancelled = true;
        }
        m_wake.notify_all();
        curl_multi_wakeup(m_multi);
        m_thread.join();
        curl_easy_cleanup(m_easy);
        curl_multi_cleanup(m_multi);
    }

    void add(const std::shared_ptr<Job> &job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(job);
        }
        m_wake.notify_all();
    }

    // A flagged queued job is later skipped by loop without any report. A running job stops on its
    // next pass, which the wakeup brings forward by ending the poll.
    void cancel(quint64 id)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const std::shared_ptr<Job> &job : m_queue) {
                if (job->id == id)
                    job->cancelled = true;
            }
            if (m_current && m_current->id == id)
                m_current->cancelled = true;
        }
        curl_multi_wakeup(m_multi);
    }

private:
    void loop()
    {
        while (true) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Stopping is checked before the queue, so jobs still queued at shutdown are never
                // run.
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                job = m_queue.front();
                m_queue.pop_front();
                // m_current lets cancel and the destructor reach a job after it has left the
                // queue; it is reset under the same lock once the job is over.
                m_current = job;
            }
            if (!job->cancelled)
                run(*job);
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_current.reset();
        }
    }

    void run(Job &job)
    {
        if (job.proxyMissing) {
            done(job.id, QNetworkReply::ProxyNotFoundError, QStringLiteral("没有可用的代理服务器"), 0,
                QByteArray());
            return;
        }
        QString problem;
        // The file is read only when the job's turn comes. A read problem is reported as
        // ContentAccessDenied with the reader's own reason and status 0.
        const QByteArray file = UploadRequest::readWhole(job.fields.path, &problem);
        if (!problem.isEmpty()) {
            done(job.id, QNetworkReply::ContentAccessDenied, problem, 0, QByteArray());
            return;
        }
        const QByteArray boundary = UploadRequest::newBoundary();
        const QByteArray body = UploadRequest::multipartBody(job.fields, file, boundary);
        transfer(job, body, boundary);
    }

    void transfer(Job &job, const QByteArray &body, const QByteArray &boundary)
    {
        // The reset clears the previous job's options but keeps live connections, so a kept-open
        // connection carries this file.
        curl_easy_reset(m_easy);
        BodySource source { &body, 0 };
        QByteArray reply;
        char detail[CURL_ERROR_SIZE] = {};
        curl_slist *headers = nullptr;
        const QByteArray contentType = "Content-Type: multipart/form-data; boundary=\"" + boundary + '"';
        // The headers Qt's post had; curl's "Expect" would hold the body back for a round trip.
        for (const char *header :
            { contentType.constData(), "MIME-Version: 1.0", "Expect:", "Accept:", "User-Agent: Mozilla/5.0" })
            headers = curl_slist_append(headers, header);

        curl_easy_setopt(m_easy, CURLOPT_URL, job.url.constData());
        // Any other scheme is refused by curl with CURLE_UNSUPPORTED_PROTOCOL, which transferError
        // words as an invalid address.
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // No signals from curl, as required when it runs off the main thread.
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_TCP_NODELAY, 1L);
        // The proxy Qt chose for the form posts, and only it: curl's own reading of no_proxy
        // must not overrule that choice.
        curl_easy_setopt(m_easy, CURLOPT_PROXY, job.proxy.constData());
        // With CURLOPT_PROXY empty for a direct connection, curl uses no proxy, not even one from
        // the environment. The empty no-proxy list exempts no host.
        curl_easy_setopt(m_easy, CURLOPT_NOPROXY, "");
        if (!job.proxyUser.isEmpty()) {
            curl_easy_setopt(m_easy, CURLOPT_PROXYUSERNAME, job.proxyUser.constData());
            curl_easy_setopt(m_easy, CURLOPT_PROXYPASSWORD, job.proxyPassword.constData());
        }
        // curl opens and closes sockets through these hooks, so m_sockets holds every live socket
        // for the send-queue check.
        curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
        curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
        // The known size is sent as Content-Length, so curl does not fall back to chunked
        // encoding.
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, &source);
        curl_easy_setopt(m_easy, CURLOPT_SEEKFUNCTION, refuseRewind);
        curl_easy_setopt(m_easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, headers);
        // curl decodes a compressed answer before keepReply receives it, so the reply limit counts
        // decoded bytes.
        curl_easy_setopt(m_easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, keepReply);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, detail);
        curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!job.caPem.isEmpty()) {
            // CURL_BLOB_COPY makes curl keep its own copy, so this local struct may go out of
            // scope after the call.
            curl_blob authorities { const_cast<char *>(job.caPem.constData()), size_t(job.caPem.size()),
                CURL_BLOB_COPY };
            curl_easy_setopt(m_easy, CURLOPT_CAINFO_BLOB, &authorities);
        }

        curl_multi_add_handle(m_multi, m_easy);
        const auto stall = std::chrono::milliseconds(job.stallMs);
        Clock::time_point lastMove = Clock::now();
        // Starting at -1 makes the first pass count as movement, which reports progress 0 of the
        // body size and starts the stall clock.
        curl_off_t sent = -1;
        curl_off_t received = -1;
        qint64 unsent = -1;
        CURLcode code = CURLE_OK;
        bool ended = false;
        bool cancelled = false;
        bool stalled = false;
        while (true) {
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    code = message->data.result;
                    ended = true;
                }
            }
            curl_off_t nowSent = 0;
            curl_off_t nowReceived = 0;
            long headerBytes = 0;
            curl_easy_getinfo(m_easy, CURLINFO_SIZE_UPLOAD_T, &nowSent);
            curl_easy_getinfo(m_easy, CURLINFO_SIZE_DOWNLOAD_T, &nowReceived);
            curl_easy_getinfo(m_easy, CURLINFO_HEADER_SIZE, &headerBytes);
            // Header bytes are added in, so an answer that is still arriving as headers keeps the
            // transfer alive.
            nowReceived += headerBytes;
            // What curl has written is not yet the server's: after its last write up to a few MB
            // may wait in the socket for a server that reads slowly, and that draining is progress.
            const qint64 nowUnsent = queuedForServer();
            const Clock::time_point now = Clock::now();
            if (nowSent != sent || nowReceived != received || nowUnsent != unsent) {
                lastMove = now;
                if (nowSent != sent)
                    progress(job.id, nowSent, body.size());
                sent = nowSent;
                received = nowReceived;
                unsent = nowUnsent;
            }
            // The end is checked before cancellation and stall, so a transfer that finished in
            // this pass reports its real result.
            if (ended || running == 0)
                break;
            if (job.cancelled) {
                cancelled = true;
                break;
            }
            const auto idle = now - lastMove;
            if (idle >= stall) {
                stalled = true;
                break;
            }
            // Sleeps until one millisecond past the moment the stall would fire, so the next pass
            // meets idle >= stall, but never longer than kLongestPollMs. For example, 29900 ms
            // idle against 30000 gives a wait of 100 and a poll of 101 ms. Socket activity or a
            // wakeup ends the poll sooner.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(stall - idle).count();
            curl_multi_poll(m_multi, nullptr, 0, int(std::min<qint64>(wait + 1, kLongestPollMs)), nullptr);
        }
        long status = 0;
        // Read before the handle is removed; 0 when no response line arrived.
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        // Taken off before it ended, the transfer's connection is closed rather than kept.
        curl_multi_remove_handle(m_multi, m_easy);
        // The handle lets go of the buffers and header list of this function before they go.
        curl_easy_reset(m_easy);
        // Freed only after the reset, so the handle no longer points at the list.
        curl_slist_free_all(headers);

        if (cancelled) {
            done(job.id, QNetworkReply::OperationCanceledError, QStringLiteral("已取消"), 0, QByteArray());
        } else if (stalled) {
            // The stall is shown in seconds, so 30000 ms reads as 30. Any status already received
            // goes along, but the body does not.
            done(job.id, QNetworkReply::TimeoutError,
                QStringLiteral("上传 %1 秒没有进展，已中止").arg(job.stallMs / 1000.0), int(status),
                QByteArray());
        } else if (code != CURLE_OK) {
            const TransferError failure = transferError(code);
            qCWarning(lcDelivery).noquote() << "upload transfer failed:" << curl_easy_strerror(code)
                                            << FormPost::masked(QString::fromLocal8Bit(detail));
            // The curl detail is logged only after masking; the user gets the mapped text and
            // whatever reply bytes arrived.
            done(job.id, failure.error, failure.text, int(status), reply);
        } else {
            const QNetworkReply::NetworkError error = statusError(int(status));
            // A non-2xx status always gets a text. A 302 therefore carries NoError together with
            // "HTTP 302", and succeeded still rejects it.
            const QString text = status >= 200 && status < 300
                ? QString()
                : QStringLiteral("服务器答复 HTTP %1").arg(status);
            done(job.id, error, text, int(status), reply);
        }
    }

    // Every connection's socket is known here, whenever it was opened: a kept-open one carries later
    // transfers. Idle ones hold nothing unsent, so the sum is the transfer's own.
    static curl_socket_t openSocket(void *user, curlsocktype, curl_sockaddr *address)
    {
        const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
        if (socket != CURL_SOCKET_BAD)
            static_cast<Worker *>(user)->m_sockets.push_back(socket);
        return socket;
    }

    static int closeSocket(void *user, curl_socket_t socket)
    {
        std::vector<curl_socket_t> &sockets = static_cast<Worker *>(user)->m_sockets;
        // The socket leaves the list before it is closed, so a descriptor number reused later is
        // never sampled as this connection's.
        sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
        return ::close(socket);
    }

    qint64 queuedForServer() const
    {
        qint64 bytes = 0;
        for (const curl_socket_t socket : m_sockets)
            bytes += unsentBytes(socket);
        return bytes;
    }

    void progress(quint64 id, qint64 sent, qint64 total)
    {
        UploadTransport *owner = m_owner;
        // The lambda holds copies of the values. The transport outlives the thread, since its
        // destructor joins the thread first.
        QMetaObject::invokeMethod(
            owner, [owner, id, sent, total] { owner->reportProgress(id, sent, total); },
            Qt::QueuedConnection);
    }

    void done(quint64 id, QNetworkReply::NetworkError error, const QString &text, int status,
        const QByteArray &body)
    {
        UploadTransport *owner = m_owner;
        QMetaObject::invokeMethod(
            owner,
            [owner, id, error, text, status, body] { owner->reportDone(id, error, text, status, body); },
            Qt::QueuedConnection);
    }

    UploadTransport *m_owner;
    CURLM *m_multi;
    CURL *m_easy;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::shared_ptr<Job> m_current;
    // Touched by the transfer thread only, and by the destructor once it has ended.
    std::vector<curl_socket_t> m_sockets;
    bool m_stopping = false;
    std::thread m_thread;
};

UploadTransport::UploadTransport(QObject *parent)
    : QObject(parent)
{
    initialiseCurl();
    m_worker = std::make_unique<Worker>(this);
}

UploadTransport::~UploadTransport()
{
    // Joined before the object goes: the thread never reports to a transport that is gone.
    m_worker.reset();
}

void UploadTransport::setStallTimeout(int ms)
{
    stallMs = ms;
}

int UploadTransport::stallTimeout()
{
    return stallMs;
}

UploadRequest *UploadTransport::start(const UploadRequest::Fields &fields)
{
    auto job = std::make_shared<Job>();
    // Ids start at 1 and never repeat within a transport, so a late report for a cancelled id
    // finds nothing.
    job->id = ++m_lastId;
    job->fields = fields;
    const QUrl url(Config::url_uploadimgurl, QUrl::TolerantMode);
    job->url = url.toEncoded();
    job->caPem = trustedCaPem();
    // An empty optional marks the job proxyMissing. A NoProxy value yields an empty proxy string,
    // which means a direct connection.
    if (const std::optional<QNetworkProxy> proxy = proxyForRequest(url)) {
        job->proxy = curlProxy(*proxy);
        job->proxyUser = proxy->user().toUtf8();
        job->proxyPassword = proxy->password().toUtf8();
    } else {
        job->proxyMissing = true;
    }
    job->stallMs = stallTimeout();
    auto *request = new UploadRequest(this);
    request->m_id = job->id;
    // Registered before the job is queued. Reports come only through the event loop, so none can
    // reach the request before start returns.
    m_requests.insert(job->id, request);
    m_worker->add(job);
    return request;
}

void UploadTransport::cancel(quint64 id)
{
    // The id is removed first, so anything the worker still reports for it is dropped in
    // reportProgress and reportDone.
    m_requests.remove(id);
    m_worker->cancel(id);
}

void UploadTransport::reportProgress(quint64 id, qint64 sent, qint64 total)
{
    if (UploadRequest *request = m_requests.value(id))
        emit request->uploadProgress(sent, total);
}

void UploadTransport::reportDone(quint64 id, QNetworkReply::NetworkError error, const QString &errorString,
    int httpStatus, const QByteArray &body)
{
    // take removes the entry whatever happens; the QPointer is null when the request was deleted
    // in the meantime, and the result is then dropped.
    const QPointer<UploadRequest> request = m_requests.take(id);
    if (request)
        request->complete(error, errorString, httpStatus, body);
}
