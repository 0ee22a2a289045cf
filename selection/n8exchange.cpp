/*
 * Handles the client's file and process side of the exchange with N8. It builds the form bodies
 * for the info post and the result post. launch maps the server's folder under the mount root,
 * writes the product list into the order's result folder if that file is missing, and starts N8
 * with an argument that depends on whether the finished folder exists. Later, resultFolder picks
 * the folder that holds a finished layout, and readResult turns that folder's files into the
 * fields the result post carries. offShare checks each mapped path before it is used, and each
 * refusal or failure is shown as a message box over the panel.
 */
#include "selection/n8exchange.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/xmltext.h"
#include "selection/selectionlogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>

const QString N8Exchange::ResultFolderName = QStringLiteral("选版结果");
const QString N8Exchange::ProductFileName = QStringLiteral("VgProduct.data");

namespace
{
// N8FolderInfo's paths put this prefix in front of the order folder's last name once the layout is
// finished.
const QString FinishedMark = QStringLiteral("[已选]");
// Starting a program answers within milliseconds; this only bounds a machine that hangs.
const int StartTimeoutMs = 10000;

QString line(const char *tag, const QString &value)
{
    // Builds one "<tag>value</tag>" line. The value goes through xmlCharacterData first, so server
    // text cannot add elements of its own.
    const QString name = QLatin1String(tag);
    return QLatin1Char('<') + name + QLatin1Char('>') + xmlCharacterData(value) + QLatin1String("</") + name
        + QLatin1String(">\n");
}

// True when something is at `path` (a link counts, wherever it leads) that lies off the share once
// links are followed: a folder the server names on the share may be a link to anywhere.
bool offShare(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    // QFileInfo::exists follows links, so a link whose target is missing reports false there;
    // isSymLink still catches it. A path where nothing exists is never counted as off the share.
    return (info.exists() || info.isSymLink()) && !DirServer::isOnShare(path);
}

FormBody n8Fields()
{
    FormBody body = FormBody::withToken();
    body.add("order_photo_id", Config::order_id)
        .add("shopid", Config::shop_id)
        .add("superid", Config::super_id)
        .add("uid", Config::manager_id);
    return body;
}

// N8 marks a layout it has finished with a *.ok file in its result folder.
bool holdsDoneMark(const QDir &results)
{
    // AllEntries means a folder whose name ends in ".ok" counts as a done mark as well.
    return !results.entryList({ QStringLiteral("*.ok") }, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
}

// The pictures laid into a product: the ids of the items in one of its <items> elements.
QJsonArray laidPictures(const QDomElement &items)
{
    QJsonArray ids;
    // Collects the text of every <id> child of every item. An item without one adds nothing:
    // <item><id>7</id></item> gives ["7"].
    for (QDomElement item = items.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        for (QDomElement id = item.firstChildElement(QStringLiteral("id")); !id.isNull();
             id = id.nextSiblingElement(QStringLiteral("id")))
            ids.append(id.text());
    }
    return ids;
}

// True when N8 has left a layout in the result folder `results`: its own result files, a done
// mark, or a product list with a picture laid into a product (or one that cannot be read, which
// the reading reports). The product list as the client wrote it is no layout: a program that
// marked its folder finished and died left nothing else.
bool holdsLayout(const QString &results)
{
    const QDir dir(results);
    if (!dir.exists())
        return false;
    // N8's own result files or a done mark settle the question without reading the product list.
    if (QFileInfo::exists(dir.filePath(QStringLiteral("result.json")))
        || QFileInfo::exists(dir.filePath(QStringLiteral("Item.data"))) || holdsDoneMark(dir))
        return true;
    const QString productPath = dir.filePath(N8Exchange::ProductFileName);
    if (!QFileInfo::exists(productPath))
        return false;
    QFile productFile(productPath);
    QDomDocument products;
    // A list that cannot be opened or parsed, or that lies off the share, counts as a layout, so
    // readResult reaches it and reports the problem there.
    if (offShare(productPath) || !productFile.open(QIODevice::ReadOnly) || !products.setContent(&productFile))
        return true;
    const QDomElement root = products.documentElement();
    for (QDomElement product = root.firstChildElement(); !product.isNull();
         product = product.nextSiblingElement()) {
        for (QDomElement items = product.firstChildElement(QStringLiteral("items")); !items.isNull();
             items = items.nextSiblingElement(QStringLiteral("items"))) {
            // The client writes every product with an empty <items/>, so a single id found here
            // shows that N8 has changed the file.
            if (!laidPictures(items).isEmpty())
                return true;
        }
    }
    return false;
}
} // namespace

N8FolderInfo N8FolderInfo::fromReply(const QJsonObject &reply)
{
    N8FolderInfo info;
    // Each key read through FormPost::text that is missing from the reply leaves that field empty.
    // A reply without "goods" gives an empty list, and the product list then has no products.
    info.folderPath = FormPost::text(reply, QStringLiteral("n8path_path"));
    info.firstArgument = FormPost::text(reply, QStringLiteral("n8path"));
    info.finishedArgument = FormPost::text(reply, QStringLiteral("n8path2"));
    info.rootPath = FormPost::text(reply, QStringLiteral("n8path_root_path"));
    info.dirName = FormPost::text(reply, QStringLiteral("n8path_dir_path"));
    const QJsonArray goods = reply.value(QStringLiteral("goods")).toArray();
    for (const QJsonValue &value : goods) {
        const QJsonObject entry = value.toObject();
        info.goods.append({ FormPost::text(entry, QStringLiteral("goodid")),
            FormPost::text(entry, QStringLiteral("goodname")), FormPost::text(entry, QStringLiteral("width")),
            FormPost::text(entry, QStringLiteral("long")) });
    }
    return info;
}

N8Exchange::N8Exchange(QWidget *panel)
    : m_panel(panel)
{
}

QByteArray N8Exchange::infoBody()
{
    return n8Fields();
}

QByteArray N8Exchange::resultBody(const N8Result &result)
{
    FormBody body = n8Fields();
    // The order of these fields after the order fields is the order in which they are posted.
    body.add("comments", result.comments)
        .add("yqnumber", QString::number(result.yqnumber))
        .add("remark", result.remark)
        .add("n8resultdata", result.n8resultdata);
    return body;
}

QByteArray N8Exchange::productList(const QList<N8Goods> &goods)
{
    // N8 compares the file as it stands; the time stamp is a constant it expects, not today's.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<n8vg_prdlist version=\"1.0\" Time=\"2020-10-26 16:14:14\">\n");
    for (const N8Goods &entry : goods) {
        text += QStringLiteral("<n8vg_product>\n");
        text += line("id", entry.goodid);
        text += line("name", entry.goodname);
        text += line("width", entry.width);
        text += line("height", entry.length);
        // Each product starts with no pictures. holdsLayout relies on this to tell the client's
        // list from one that N8 has filled.
        text += QStringLiteral("<items/>\n</n8vg_product>\n");
    }
    text += QStringLiteral("</n8vg_prdlist>\n");
    return text.toUtf8();
}

QString N8Exchange::localFolder(const QString &serverPath)
{
    QString mapped = Config::returnPicPath(serverPath);
    // Trailing slashes are removed, but a lone "/" is kept: "/mnt/a//" becomes "/mnt/a". An empty
    // mapping stays empty, and callers treat that as refused.
    while (mapped.size() > 1 && mapped.endsWith(QLatin1Char('/')))
        mapped.chop(1);
    return mapped;
}

QString N8Exchange::finishedFolder(const QString &localFolder)
{
    const int slash = localFolder.lastIndexOf(QLatin1Char('/'));
    // Inserts the mark after the last slash: "/mnt/s/order1" becomes "/mnt/s/[已选]order1". With no
    // slash, lastIndexOf returns -1, so the mark goes in front of the whole name.
    return localFolder.left(slash + 1) + FinishedMark + localFolder.mid(slash + 1);
}

N8Exchange::FileOutcome N8Exchange::createFile(
    const QString &dir, const QString &file, const QByteArray &content, QString *failure)
{
    // Records the reason, if the caller asked for one, and reports Failed.
    const auto fail = [failure](const QString &why) {
        if (failure)
            *failure = why;
        return FileOutcome::Failed;
    };
    if (!FileOperation::isDirExist(dir) && !FileOperation::makeDir(dir)) {
        qCWarning(lcSelection) << "打开失败" << dir;
        return FileOutcome::FolderMissing;
    }
    // A dangling link counts as already there, so nothing is ever written through it.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        return FileOutcome::AlreadyThere;

    QFile part;
    // The temporary file is hidden by its leading dot and named after the process id and a random
    // hex number. NewOnly refuses a name that already exists, and each of up to 8 attempts draws a
    // new name.
    for (int attempt = 0; attempt < 8 && !part.isOpen(); ++attempt) {
        part.setFileName(dir + QStringLiteral("/.") + QFileInfo(file).fileName() + QLatin1Char('.')
            + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".part"));
        part.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!part.isOpen()) {
        qCWarning(lcSelection) << "打开失败" << part.fileName() << part.errorString();
        return fail(part.errorString());
    }
    // A short write or a failed flush both count as failure. The error text is taken before close,
    // which could change it.
    const bool written = part.write(content) == content.size() && part.flush();
    const QString writeError = part.errorString();
    part.close();
    // A write error that appears only at close also removes the temporary file, so a failed call
    // leaves nothing behind.
    if (!written || part.error() != QFileDevice::NoError) {
        qCWarning(lcSelection) << "写入失败" << part.fileName() << writeError;
        part.remove();
        return fail(writeError);
    }
    // The move refuses an existing target, so a file that N8 wrote meanwhile stays as it is.
    if (!FileOperation::fileMove(part.fileName(), file)) {
        part.remove();
        // If the move failed because N8 created the file in the meantime, that counts as
        // AlreadyThere, not as an error.
        if (QFileInfo::exists(file))
            return FileOutcome::AlreadyThere;
        qCWarning(lcSelection) << "写入失败" << file;
        return fail(QStringLiteral("无法放入文件夹"));
    }
    return FileOutcome::Created;
}

QString N8Exchange::programArgument(const N8FolderInfo &info, const QString &localFolder)
{
    // An empty folder, or a finished folder that does not exist, selects the first argument.
    const bool finished = !localFolder.isEmpty() && QFileInfo(finishedFolder(localFolder)).isDir();
    return QStringLiteral("n8vg://%1").arg(finished ? info.finishedArgument : info.firstArgument);
}

bool N8Exchange::launch(const N8FolderInfo &info, QProcess *process)
{
    const QString folder = localFolder(info.folderPath);
    const QString dir = folder + QLatin1Char('/') + ResultFolderName;
    const QString file = dir + QLatin1Char('/') + ProductFileName;
    // All three paths are checked before anything is created, so a folder or file that leads off
    // the share is never written.
    if (folder.isEmpty() || offShare(folder) || offShare(dir) || offShare(file)) {
        refuse(info.folderPath);
        return false;
    }
    QString failure;
    // A folder that cannot be made is no reason to stop: once N8 has finished the layout it renamed
    // the order's folder, and is started again on the finished one.
    if (createFile(dir, file, productList(info.goods), &failure) == FileOutcome::Failed) {
        warn(QStringLiteral("N8产品列表文件写入失败：") + file + QLatin1Char('\n') + failure);
        return false;
    }
    return start(process, programArgument(info, folder));
}

bool N8Exchange::start(QProcess *process, const QString &argument)
{
    if (process->state() != QProcess::NotRunning) {
        // Reporting true leaves the earlier N8 running, and the product list is not written twice
        // because it already exists.
        qCDebug(lcSelection) << "N8 is still running; no second start";
        return true;
    }
    const QString program = Config::n8ProgramPath;
    if (program.isEmpty()) {
        warn(QStringLiteral("未设置N8选版程序，请在设置文件的 n8/program 中填写它的路径"));
        return false;
    }
    // An argument list, never a shell: the server's folder text reaches N8 as one argument.
    process->start(program, { argument }, QIODevice::ReadWrite);
    // Only the start is awaited. The call returns while N8 keeps running, and the QProcess passed
    // in owns it.
    if (!process->waitForStarted(StartTimeoutMs)) {
        qCWarning(lcSelection) << "N8 did not start:" << program << process->errorString();
        warn(QStringLiteral("N8选版程序无法启动：") + program + QLatin1Char('\n') + process->errorString());
        return false;
    }
    qCDebug(lcSelection) << "N8 started:" << program << argument;
    return true;
}

QString N8Exchange::resultFolder(const N8FolderInfo &info)
{
    // The backslash joins the two server values as a Windows share path, which localFolder then
    // maps.
    const QString root = info.rootPath + QLatin1Char('\\');
    const QString finished = localFolder(root + FinishedMark + info.dirName);
    const QString plain = localFolder(root + info.dirName);
    if (finished.isEmpty() || plain.isEmpty()) {
        refuse(root + info.dirName);
        return QString();
    }
    if (QFileInfo(finished).isDir()) {
        const QString finishedResults = finished + QLatin1Char('/') + ResultFolderName;
        if (offShare(finished) || offShare(finishedResults)) {
            refuse(root + FinishedMark + info.dirName);
            return QString();
        }
        // A finished folder with no layout in it is skipped, and the plain folder is checked next.
        if (holdsLayout(finishedResults))
            return finished;
        qCWarning(lcSelection) << "finished N8 folder without a layout:" << finished;
    }
    const QDir results(plain + QLatin1Char('/') + ResultFolderName);
    if (offShare(results.path())) {
        refuse(root + info.dirName);
        return QString();
    }
    // The plain folder counts only with a "*.ok" mark; result files there without one are not
    // enough.
    if (results.exists() && holdsDoneMark(results))
        return plain;
    remind(QStringLiteral("选版未完成，无法同步选版信息"));
    return QString();
}

bool N8Exchange::readResult(const QString &folder, N8Result *result)
{
    const QString results = folder + QLatin1Char('/') + ResultFolderName + QLatin1Char('/');
    *result = N8Result();
    const QString resultJson = results + QStringLiteral("result.json");
    const QString productPath = results + ProductFileName;
    // Whatever is read here is posted to the server: nothing may come from off the share.
    for (const QString &path : { results, resultJson, productPath }) {
        if (offShare(path)) {
            refuse(path);
            return false;
        }
    }
    // If result.json exists, its text alone is posted as n8resultdata. comments keeps "[]" and
    // yqnumber stays 0.
    if (QFileInfo::exists(resultJson)) {
        QFile file(resultJson);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            remind(QStringLiteral("N8选版结果文件result.json不能读取"));
            return false;
        }
        result->n8resultdata = QString::fromUtf8(file.readAll());
        return true;
    }

    QFile productFile(productPath);
    if (!productFile.open(QIODevice::ReadOnly)) {
        remind(QStringLiteral("N8选版结果文件VgProduct.data不能读取"));
        return false;
    }
    QDomDocument products;
    QString parseError;
    if (!products.setContent(&productFile, &parseError)) {
        qCWarning(lcSelection) << "VgProduct.data:" << parseError;
        remind(QStringLiteral("N8选版结果文件VgProduct.data读取失败"));
        return false;
    }
    result->comments = productComments(products.documentElement());
    const QString photos = folder + QStringLiteral("/照片");
    const QString items = results + QStringLiteral("Item.data");
    // A photo folder or item file off the share is skipped quietly, giving 0 or an empty remark
    // instead of a refusal.
    result->yqnumber = offShare(photos) ? 0 : photoCount(photos);
    result->remark = offShare(items) ? QString() : itemRemark(items);
    return true;
}

QString N8Exchange::productComments(const QDomElement &root)
{
    QJsonArray products;
    for (QDomElement product = root.firstChildElement(); !product.isNull();
         product = product.nextSiblingElement()) {
        QJsonObject entry;
        // A product with no child elements becomes an empty object {}. Any other product always
        // carries "picnames", which is empty when it has no <items>.
        if (!product.firstChildElement().isNull()) {
            QJsonArray picnames;
            for (QDomElement child = product.firstChildElement(); !child.isNull();
                 child = child.nextSiblingElement()) {
                const QString tag = child.tagName();
                if (tag == QLatin1String("id") || tag == QLatin1String("comment")
                    || tag == QLatin1String("ordergoodid")) {
                    entry.insert(tag, child.text());
                } else if (tag == QLatin1String("items")) {
                    // If there are several <items> elements, the last one decides the picture
                    // list.
                    picnames = laidPictures(child);
                }
            }
            entry.insert(QStringLiteral("picnames"), picnames);
        }
        products.append(entry);
    }
    // <product><id>5</id><items><item><id>a</id></item></items></product> gives
    // [{"id":"5","picnames":["a"]}].
    return QString::fromUtf8(QJsonDocument(products).toJson(QJsonDocument::Compact));
}

int N8Exchange::photoCount(const QString &folder)
{
    // Names are matched with contains, not endsWith, so "a.jpg.bak" and a folder named "x.png"
    // both count. A missing folder gives 0.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    int count = 0;
    for (const QString &name : entries) {
        const QString lower = name.toLower();
        if (lower.contains(QLatin1String(".png")) || lower.contains(QLatin1String(".jpg")))
            ++count;
    }
    return count;
}

QString N8Exchange::itemRemark(const QString &itemFile)
{
    QFile file(itemFile);
    QDomDocument items;
    // An unreadable or unparsable file gives an empty remark, the same as a root element without a
    // comment.
    if (!file.open(QIODevice::ReadOnly) || !items.setContent(&file))
        return QString();
    return items.documentElement().attribute(QStringLiteral("comment"));
}

void N8Exchange::refuse(const QString &serverPath)
{
    // The log names the server path that was refused, and the user sees the same path.
    qCWarning(lcSelection) << "N8 folder refused:" << serverPath;
    warn(QStringLiteral("N8选版文件夹不在共享目录内，已拒绝访问：") + serverPath);
}

void N8Exchange::remind(const QString &text)
{
    // Reminders carry only an Ok button; warn leaves the buttons to MessageBox's defaults.
    MessageBox::information(m_panel, QStringLiteral("提醒"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void N8Exchange::warn(const QString &text)
{
    MessageBox::information(m_panel, QStringLiteral("警告"), text);
}
