#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>

#include "testutils.h"

// An order folder of finished photos with their thumbnails, marks and crops, made at run time,
// with the order's fields in Config.
class UploadOrder
{
public:
    // `root` becomes the open order's folder.
    explicit UploadOrder(const QString &root);

    QString root() const { return m_root; }
    QString path(const QString &relative) const { return m_root + relative; }

    // A finished photo in "成品/" with its 1000- and 200-pixel thumbnails.
    void addFinished(const QString &name, const QColor &colour, const QSize &size = QSize(1600, 1200));
    // A photo in "汰片/" only.
    void addRejected(const QString &name, const QColor &colour, const QSize &size = QSize(1600, 1200));
    void addMark(const QString &name, const QColor &colour);
    void addCrop(const QString &name, const QColor &colour);
    // The common fixture: 3 finished photos, 2 marks and 1 crop.
    void addThreeTwoOne();

    static void writePicture(const QString &path, const QColor &colour, const QSize &size);
    static QByteArray md5(const QString &path);

private:
    QString m_root;
};

// The upload requests the stand-in received, oldest first.
QList<QJsonObject> uploadRecords(const StandinProcess &server);
// The file part of an upload record, and the value of one of its text parts.
QJsonObject filePart(const QJsonObject &record);
QString textPart(const QJsonObject &record, const QString &name);
// How the stand-in answers uploads from now on (form fields of its behaviour route).
bool setUploadBehaviour(const StandinProcess &server, const QByteArray &form);

// What every upload test needs: a sandbox, the stand-in with Config pointed at it, and an
// order folder of its own for each test.
class UploadFixture
{
public:
    // The stand-in runs and Config points at it.
    bool start();
    // Uploads answer {} at once again, and the record is empty.
    bool reset();
    QString freshOrderFolder();
    const StandinProcess &server() const { return m_server; }

private:
    TestSandbox m_sandbox;
    StandinProcess m_server;
    int m_orders = 0;
};
