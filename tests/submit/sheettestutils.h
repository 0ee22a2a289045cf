#pragma once

#include <QSignalSpy>
#include <QString>
#include <QtTest>


// Waits until the sheet has put its page into the web view `times` times in all.
inline bool waitForPage(QSignalSpy &shown, int times = 1)
{
    return QTest::qWaitFor([&] { return shown.count() >= times; }, 15000);
}

// The picture the stand-in serves as the order's barcode.
inline QByteArray standinPicture(const QString &name)
{
    QFile file(QStringLiteral(STANDIN_DATA_DIR) + QStringLiteral("/pictures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
