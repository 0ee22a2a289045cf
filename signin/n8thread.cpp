/*
 * Does the N8 file work off the GUI thread. In xml mode it turns the records into one XML text,
 * reports it, and writes it with QSaveFile as VgStaff.xml or productList.xml into each store's 产品
 * folder. In stores mode it checks which n8path folders exist locally. Reports carry runId and go
 * to the receiver by queued calls. stopRequested is checked between records and between stores and
 * ends a run early without a further report.
 */
#include "signin/n8thread.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "core/formpost.h"
#include "core/xmltext.h"
#include "signin/signinlogging.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

namespace
{
QString element(const char *name, const QString &text)
{
    const QString tag = QLatin1String(name);
    // The text goes in as given, so callers escape it first: element("id", "7") gives <id>7</id>.
    return QLatin1Char('<') + tag + QLatin1Char('>') + text + QLatin1String("</") + tag + QLatin1Char('>');
}

QString recordBlock(int dataType, const QJsonObject &record)
{
    const QString id = xmlCharacterData(FormPost::text(record, QStringLiteral("id")));
    const QString name = xmlCharacterData(FormPost::text(record, QStringLiteral("name")));
    // dataType 0 builds a Staff block; any other value builds a product block with ID and zero
    // width and height.
    if (dataType == 0)
        return element("Staff", element("id", id) + element("name", name));
    return element("product",
        element("ID", id) + element("name", name) + QStringLiteral("<width>0</width><height>0</height>"));
}

// The server names a share folder; here it is the folder under the mount root, or empty when refused.
QString mappedFolder(const QString &serverPath)
{
    QString mapped = Config::returnPicPath(serverPath);
    // Trailing slashes are removed so that joins add exactly one: a/n8/ becomes a/n8.
    while (mapped.endsWith(QLatin1Char('/')))
        mapped.chop(1);
    return mapped;
}

const QString xmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
} // namespace

N8thread::N8thread(QWidget *target, QObject *parent)
    : QThread(parent)
    , receiver(target)
{
}

void N8thread::stopThread()
{
    stopRequested = true;
}

void N8thread::run()
{
    // The flag is cleared at each start, so a worker can run again after a stop.
    stopRequested = false;
    if (mode == QLatin1String("xml")) {
        if (dataType == 0)
            makepeoplexmltxt();
        else if (dataType == 1)
            makeproductxmltxt();
    } else if (mode == QLatin1String("write")) {
        writeToFile();
    } else if (mode == QLatin1String("stores")) {
        judgeStorePath();
    }
}

void N8thread::makepeoplexmltxt()
{
    // Both kinds share makeXml, which picks the block shape from dataType.
    makeXml();
}

void N8thread::makeproductxmltxt()
{
    makeXml();
}

void N8thread::makeXml()
{
    QString text = xmlDeclaration + QStringLiteral("<nemovg>");
    for (const QJsonValue &record : qAsConst(records)) {
        if (stopRequested)
            return;
        text += recordBlock(dataType, record.toObject());
    }
    text += QStringLiteral("</nemovg>");
    if (stopRequested)
        return;
    // The finished text is reported before any store is written, which counts as one progress step
    // in the dialog.
    report(
        { { QStringLiteral("type"), QStringLiteral("数据配置完成") }, { QStringLiteral("xmlstr"), text } });
    xmlText = text;
    if (stopRequested)
        return;
    writeToFile();
}

void N8thread::writeToFile()
{
    const QString baseName = dataType == 0 ? QStringLiteral("VgStaff") : QStringLiteral("productList");
    const QString what = dataType == 0 ? QStringLiteral("员工数据: ") : QStringLiteral("产品数据: ");
    const QByteArray content = xmlText.toUtf8();
    QString failures;
    // Without stores the run finishes at once with the final report and no file written.
    if (stores.isEmpty()) {
        report({ { QStringLiteral("type"), QStringLiteral("全部导入成功") },
            { QStringLiteral("errormsg"), QString() },
            { QStringLiteral("msg"), QStringLiteral("数据全部导入完成") } });
        return;
    }
    for (int i = 0; i < stores.size(); ++i) {
        if (stopRequested)
            return;
        const QJsonObject store = stores.at(i).toObject();
        const QString name = FormPost::text(store, QStringLiteral("name"));
        const QString serverPath = FormPost::text(store, QStringLiteral("n8path"));
        const QString shownFolder = serverPath + QStringLiteral("\\产品");
        // The last store's report is the final one of the run and carries the list of all
        // failures.
        const bool last = i == stores.size() - 1;

        // For stores A then B, A's message reads 员工数据: A数据导入完成，开始给导入B数据..., and the last store's
        // reads 数据全部导入完成.
        QString progress
            = last ? QStringLiteral("数据全部导入完成") : what + name + QStringLiteral("数据导入完成");
        if (!last)
            progress += QStringLiteral("，开始给导入")
                + FormPost::text(stores.at(i + 1).toObject(), QStringLiteral("name"))
                + QStringLiteral("数据...");
        QJsonObject storeReport { { QStringLiteral("type"),
                                      last ? QStringLiteral("全部导入成功")
                                           : QStringLiteral("门店数据导入成功") },
            { QStringLiteral("errormsg"), QString() }, { QStringLiteral("msg"), progress },
            { QStringLiteral("store"), name }, { QStringLiteral("written"), QStringLiteral("0") } };
        // Each failure is added to the run's failures, and the whole text so far goes out as
        // errormsg; a success only sets written to 1.
        const auto finishStore = [&](const QString &failure) {
            if (!failure.isEmpty()) {
                failures += QLatin1Char('\n') + name + failure;
                storeReport.insert(QStringLiteral("errormsg"), failures);
            } else {
                storeReport.insert(QStringLiteral("written"), QStringLiteral("1"));
            }
            if (last)
                storeReport.insert(QStringLiteral("failures"), failures);
            report(storeReport);
        };

        const QString mapped = mappedFolder(serverPath);
        const QString folder = mapped.isEmpty() ? QString() : mapped + QStringLiteral("/产品");
        // A store whose path the mapping refuses, or whose 产品 folder is missing, fails without
        // anything being created.
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            finishStore(QStringLiteral("n8路径错误，写入失败：") + shownFolder);
            continue;
        }
        if (!QFileInfo(folder).isWritable()) {
            finishStore(QStringLiteral("n8路径没有写入权限：") + shownFolder);
            continue;
        }
        // N8 reads these files at any time; it must find the old list or the new one, never half of one.
        QSaveFile file(folder + QLatin1Char('/') + baseName + QStringLiteral(".xml"));
        if (!file.open(QIODevice::WriteOnly)) {
            qCWarning(lcSignin) << "文件打开失败，错误原因：" << file.errorString();
            finishStore(QStringLiteral(" 文件打开失败，错误原因：") + file.errorString());
            continue;
        }
        // A short write or a failed commit leaves the old file in place, since QSaveFile replaces
        // the target only on commit.
        if (file.write(content) != content.size() || !FileOperation::commitWhole(file)) {
            qCWarning(lcSignin) << "文件写入失败，错误原因：" << file.errorString();
            finishStore(QStringLiteral(" 文件写入失败，错误原因：") + file.errorString());
            continue;
        }
        // A stop after the commit leaves this store written but unreported.
        if (stopRequested)
            return;
        finishStore(QString());
    }
}

void N8thread::judgeStorePath()
{
    QJsonArray reachable;
    QStringList unreachable;
    for (const QJsonValue &value : qAsConst(stores)) {
        const QJsonObject store = value.toObject();
        const QString serverPath = FormPost::text(store, QStringLiteral("n8path"));
        // A store with no n8path, or whose mapped folder does not exist, counts as unreachable and
        // is listed by name.
        const QString mapped = serverPath.isEmpty() ? QString() : mappedFolder(serverPath);
        if (!mapped.isEmpty() && QDir(mapped).exists())
            reachable.append(store);
        else
            unreachable.append(FormPost::text(store, QStringLiteral("name")));
    }
    // Reachable stores go back as whole objects and unreachable ones as comma-joined names, e.g.
    // A,B.
    QMetaObject::invokeMethod(receiver, "slt_n8stores", Qt::QueuedConnection, Q_ARG(QJsonArray, reachable),
        Q_ARG(QString, unreachable.join(QLatin1Char(','))));
}

void N8thread::report(QJsonObject report)
{
    // Every report carries runId so the receiver can drop those of an earlier run.
    report.insert(QStringLiteral("run"), runId);
    QMetaObject::invokeMethod(receiver, "slt_threademit", Qt::QueuedConnection, Q_ARG(QJsonObject, report));
}
