#pragma once

#include "core/config.h"
#include "testutils.h"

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

// The stand-in's demo order 5001 of shop 101, asked for by staff member 2001.
inline void useDemoOrder(const StandinProcess &standin)
{
    standin.useForConfig();
    useDemoOrder();
    Config::manager_id = QStringLiteral("2001");
    Config::url_two_barpath.clear();
}
