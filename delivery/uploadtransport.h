#pragma once

#include "delivery/uploadrequest.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

// Carries the uploads to the studio server, one transfer at a time, on a thread of its own and
// over a connection kept open between files. Built on libcurl: Qt's HTTP stack writes a request's
// header and body in separate sends on a socket without TCP_NODELAY, so every file waited out the
// server's delayed ACK (some 40 ms against 1.5 ms of transfer on a local network).
//
// A post is never sent twice behind the user's back: where the connection breaks under a request,
// the request fails and the user decides about sending it again. A transfer that makes no progress
// for the stall timeout fails too. The server's certificate is verified, with the extra CA of the
// settings trusted on top of the system's, and the upload goes through the proxy the form posts go
// through.
class UploadTransport : public QObject
{
    Q_OBJECT
public:
    explicit UploadTransport(QObject *parent = nullptr);
    ~UploadTransport() override;

    static constexpr int kDefaultStallMs = 30000;
    // How long a transfer may go without a byte moving either way; the server taking what waits
    // in the socket's send queue counts.
    static void setStallTimeout(int ms);
    static int stallTimeout();

private:
    friend class UploadRequest;
    struct Job;
    class Worker;

    UploadRequest *start(const UploadRequest::Fields &fields);
    void cancel(quint64 id);
    void reportProgress(quint64 id, qint64 sent, qint64 total);
    void reportDone(quint64 id, QNetworkReply::NetworkError error, const QString &errorString, int httpStatus,
        const QByteArray &body);

    std::unique_ptr<Worker> m_worker;
    QHash<quint64, QPointer<UploadRequest>> m_requests;
    quint64 m_lastId = 0;
};
