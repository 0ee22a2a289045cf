#pragma once

#include "core/config.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

// Opens one of the stand-in's demo orders the way the order desk does: 5001 has a package with
// sub-items, an urgent line, a sent line of another visit, a taken-out and an added line; 5003 has
// three plain lines.
inline void openDemoOrder(const QString &orderId = QStringLiteral("5001"))
{
    Config::order_id = orderId;
    Config::orderOneId = QStringLiteral("O2024000") + orderId.right(1);
    Config::orderpayforkey = QStringLiteral("XP10000") + orderId.right(1);
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
    Config::manager_id = QStringLiteral("1001");
    Config::order_sample_infoid = QStringLiteral("800") + orderId.right(1);
    Config::orderServNum = QStringLiteral("1");
    Config::user_type = QStringLiteral("3");
    Config::scaleDpi = 1.0;
}

inline QStringList shownTexts(const QList<MessageBox::Request> &boxes)
{
    QStringList texts;
    for (const MessageBox::Request &box : boxes)
        texts.append(box.title + QLatin1Char('|') + box.text);
    return texts;
}

// Fills the folder with the demo data, one key of one document replaced; returns the folder.
inline QString demoDataWith(
    const QTemporaryDir &folder, const QString &document, const QString &key, const QJsonValue &value)
{
    const QDir demo(QStringLiteral(STANDIN_DATA_DIR));
    for (const QString &name : demo.entryList({ QStringLiteral("*.json") }))
        QFile::copy(demo.filePath(name), folder.filePath(name));
    QFile file(folder.filePath(document + QStringLiteral(".json")));
    if (file.open(QIODevice::ReadWrite)) {
        QJsonObject content = QJsonDocument::fromJson(file.readAll()).object();
        content.insert(key, value);
        file.resize(0);
        file.write(QJsonDocument(content).toJson());
    }
    return folder.path();
}
