#include "submit/sheetdownload.h"

#include "core/fileoperation.h"
#include "core/formpost.h"
#include "submit/submitlogging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

SheetDownload::SheetDownload(QObject *parent)
    : QObject(parent)
{
}

SheetDownload::~SheetDownload()
{
    drop();
}

void SheetDownload::drop()
{
    if (m_reply) {
        // Aborting finishes the reply at once; it is no longer ours then, so nobody hears of it
        // (the window that owns this download may be half destroyed).
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        delete m_file;
        m_file = nullptr;
    }
}

void SheetDownload::start(const QString &url, const QString &savePath)
{
    drop();
    m_savePath = savePath;
    m_writeFailed = false;
    m_file = new QSaveFile(savePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        qCWarning(lcSubmit) << "cannot write the picture" << savePath << m_file->errorString();
        m_writeFailed = true;
    }
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this, &SheetDownload::replyFinished);
    }
    m_request.setUrl(QUrl(url));
    // The sheet's pictures come from the studio server, whose CA the settings may add.
    m_request.setSslConfiguration(FormPost::tlsConfiguration());
    // A host that stops sending must not leave the sheet waiting for its picture.
    m_request.setTransferTimeout(FormPost::transferTimeoutMs);
    qCDebug(lcSubmit).noquote() << "download:" << FormPost::maskedUrl(url) << "savePath is:" << savePath;
    m_reply = m_manager->get(m_request);
    connect(m_reply, &QNetworkReply::readyRead, this, &SheetDownload::onReadyRead);
}

void SheetDownload::onReadyRead()
{
    if (!m_reply || !m_file)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (!m_writeFailed && m_file->write(bytes) != bytes.size())
        m_writeFailed = true;
}

void SheetDownload::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    onReadyRead();
    m_reply = nullptr;
    bool stored = false;
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcSubmit).noquote() << "download failed:" << FormPost::maskedUrl(reply->url().toString())
                                    << FormPost::httpStatusText(reply);
        m_file->cancelWriting();
    } else if (m_writeFailed) {
        m_file->cancelWriting();
    } else {
        stored = FileOperation::commitWhole(*m_file);
        qCDebug(lcSubmit).noquote() << "download success:" << m_savePath;
    }
    delete m_file;
    m_file = nullptr;
    emit finished(stored);
}
