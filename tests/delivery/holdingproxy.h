#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QNetworkAccessManager;
class QTcpSocket;

// Sits between the client and the stand-in server and holds the answers of chosen actions until
// the test releases them, so that replies can be made to arrive in any order. Requests still reach
// the stand-in (and its record) at once; only the way back waits. Actions not held pass straight on.
class HoldingProxy : public QTcpServer
{
    Q_OBJECT
public:
    explicit HoldingProxy(const QString &upstreamBaseUrl);

    // The address of an endpoint as Config holds it, pointed at this proxy.
    QString through(const QString &endpoint) const;
    void hold(const QString &action);
    // Answers with this body instead of the stand-in's (the request still goes upstream).
    void replaceAnswer(const QString &action, const QByteArray &body);
    // Requests of the action whose answer is back from upstream and waiting.
    int waiting(const QString &action) const;
    // Sends the oldest (or newest) waiting answer of the action; false when none is waiting.
    bool release(const QString &action, bool newest = false);
    // Sends the waiting answer to the request of the action whose body holds the text.
    bool releaseFor(const QString &action, const QByteArray &bodyPart);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Exchange {
        QPointer<QTcpSocket> socket;
        QString action;
        QByteArray request;
        QByteArray answer;
        bool answered = false;
    };
    void forward(const QPointer<QTcpSocket> &socket, const QByteArray &target, const QByteArray &body);
    static void answer(const QPointer<QTcpSocket> &socket, const QByteArray &body);

    QString m_upstream;
    QNetworkAccessManager *m_network;
    QStringList m_held;
    QMap<QString, QByteArray> m_replacements;
    QList<Exchange> m_waiting;
};
