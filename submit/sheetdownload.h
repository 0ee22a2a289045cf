#pragma once

#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// One picture of a sheet fetched with GET into a local file. The file is written as the bytes
// come and replaces the target only when the reply ended without error; a failed fetch leaves
// no file behind. The end of the reply ends the download, whether or not a length was announced.
class SheetDownload : public QObject
{
    Q_OBJECT
public:
    explicit SheetDownload(QObject *parent);
    ~SheetDownload() override;

    // A new start drops the download under way, if any.
    void start(const QString &url, const QString &savePath);
    QString savePath() const { return m_savePath; }

signals:
    // The picture is in its file (true), or there is none (false).
    void finished(bool stored);

private slots:
    void onReadyRead();
    void replyFinished(QNetworkReply *reply);

private:
    void drop();

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkRequest m_request;
    QNetworkReply *m_reply = nullptr;
    QSaveFile *m_file = nullptr;
    QString m_savePath;
    bool m_writeFailed = false;
};
