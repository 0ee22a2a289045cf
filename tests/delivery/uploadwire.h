#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

#include <functional>

// A bare HTTP/1.1 server for the upload tests: it keeps each request exactly as it came over the
// wire and answers as scripted per request (counted from 0 over its life), on kept-open
// connections. Unscripted requests get 200 with {}.
class UploadWire : public QTcpServer
{
public:
    enum class Answer {
        Reply,
        ResetAfterBody, // reads the whole body, then resets the connection
        Silent, // reads the whole body and never answers
        Trickle, // answers one byte of the body every trickleMs
    };

    UploadWire();
    // Serves TLS with this certificate from now on.
    void serveTls(const QString &certificateFile, const QString &keyFile);
    // The upload endpoint at this server.
    QString url() const;
    void script(int request, Answer answer, int status = 200, const QByteArray &body = "{}");

    // Runs when a request's header has arrived; the body is read only `pauseMs` later.
    std::function<void()> onHeader;
    int pauseMs = 0;
    int trickleMs = 100;

    // Complete requests, header and body, in the order they arrived.
    QList<QByteArray> requests;
    int connections = 0;

    // The header of a request, and its body.
    static QByteArray head(const QByteArray &request);
    static QByteArray body(const QByteArray &request);

    struct Scripted {
        Answer answer = Answer::Reply;
        int status = 200;
        QByteArray body = "{}";
    };
    Scripted scripted(int request) const { return m_script.value(request); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QMap<int, Scripted> m_script;
    QString m_certificateFile;
    QString m_keyFile;
};
