// Stands in for the N8 album-design program: started with "n8vg://" and the order's N8 folder as
// the server writes it, it lays the folder's photos into the goods of "VgProduct.data", marks the
// folder finished ("[已选]" before its name) and leaves its result files, as N8 does when the
// designer closes it.
//
// It finds the share through the client's settings file ($XUANPIAN_SETTINGS). Further knobs:
//   N8STANDIN_DELAY_MS     wait this long first, as a designer at work would
//   N8STANDIN_RESULT_JSON  non-empty: also write "result.json"
//   N8STANDIN_ARGS_LOG     append the arguments received, one line per start, to this file
//   N8STANDIN_CRASH        non-empty: die of a signal right after marking the folder finished,
//                          before any result is written, as a program that crashes would
#include "core/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>

#include <algorithm>

#include <csignal>
#include <cstdio>

namespace
{
const QString FinishedMark = QStringLiteral("[已选]");

int fail(int code, const QString &why)
{
    std::fprintf(stderr, "n8-standin: %s\n", qPrintable(why));
    return code;
}

bool save(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

void logArguments(const QStringList &arguments)
{
    const QString log = qEnvironmentVariable("N8STANDIN_ARGS_LOG");
    if (log.isEmpty())
        return;
    QFile file(log);
    if (file.open(QIODevice::Append))
        file.write(arguments.join(QLatin1Char(' ')).toUtf8() + '\n');
}

void replaceChild(QDomDocument &document, QDomElement &product, const QString &tag, const QString &text)
{
    QDomElement old = product.firstChildElement(tag);
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(text));
    if (old.isNull())
        product.appendChild(element);
    else
        product.replaceChild(element, old);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    logArguments(arguments);
    if (arguments.size() != 1 || !arguments.first().startsWith(QLatin1String("n8vg://")))
        return fail(2, QStringLiteral("usage: n8-standin n8vg://FOLDER"));
    Config::loadSettings(QString());
    QString folder = Config::returnPicPath(arguments.first().mid(7));
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty())
        return fail(3, QStringLiteral("not a folder on the share: ") + arguments.first());

    const int delay = qEnvironmentVariableIntValue("N8STANDIN_DELAY_MS");
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));

    const QFileInfo given(folder);
    QString name = given.fileName();
    if (name.startsWith(FinishedMark))
        name = name.mid(FinishedMark.size());
    const QString plain = given.path() + QLatin1Char('/') + name;
    const QString finished = given.path() + QLatin1Char('/') + FinishedMark + name;
    if (!QFileInfo(finished).isDir() && !QDir().rename(plain, finished))
        return fail(4, QStringLiteral("cannot mark the folder finished: ") + plain);
    if (!qEnvironmentVariableIsEmpty("N8STANDIN_CRASH"))
        std::raise(SIGKILL);

    const QString results = finished + QStringLiteral("/选版结果/");
    QFile productFile(results + QStringLiteral("VgProduct.data"));
    QDomDocument products;
    if (!productFile.open(QIODevice::ReadOnly) || !products.setContent(&productFile))
        return fail(5, QStringLiteral("no product list in ") + results);
    productFile.close();

    const QStringList photos = QDir(finished + QStringLiteral("/照片"))
                                   .entryList({ QStringLiteral("*.jpg"), QStringLiteral("*.png") },
                                       QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The first product is the album and takes most pages; the others a picture or two each.
    QJsonArray layout;
    int next = 0;
    int used = 0;
    int index = 0;
    for (QDomElement product = products.documentElement().firstChildElement(QStringLiteral("n8vg_product"));
         !product.isNull(); product = product.nextSiblingElement(QStringLiteral("n8vg_product")), ++index) {
        const int count = photos.isEmpty() ? 0 : std::min(index == 0 ? 10 : 2, int(photos.size()));
        QDomElement items = products.createElement(QStringLiteral("items"));
        QJsonArray picnames;
        for (int i = 0; i < count; ++i) {
            const QString photo = photos.at((next + i) % photos.size());
            QDomElement item = products.createElement(QStringLiteral("item"));
            QDomElement id = products.createElement(QStringLiteral("id"));
            id.appendChild(products.createTextNode(photo));
            item.appendChild(id);
            items.appendChild(item);
            picnames.append(photo);
        }
        next += count;
        used += count;
        const QDomElement oldItems = product.firstChildElement(QStringLiteral("items"));
        if (oldItems.isNull())
            product.appendChild(items);
        else
            product.replaceChild(items, oldItems);
        const QString goodsLine = product.firstChildElement(QStringLiteral("id")).text();
        const QString comment = QStringLiteral("排版%1张").arg(count);
        replaceChild(products, product, QStringLiteral("ordergoodid"), goodsLine);
        replaceChild(products, product, QStringLiteral("comment"), comment);
        layout.append(QJsonObject { { QStringLiteral("ordergoodid"), goodsLine },
            { QStringLiteral("comment"), comment }, { QStringLiteral("picnames"), picnames } });
    }

    const QString remark = QStringLiteral("N8选版完成：%1个产品，%2张照片").arg(layout.size()).arg(used);
    QDomDocument itemList;
    itemList.appendChild(itemList.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = itemList.createElement(QStringLiteral("n8vg_itemlist"));
    root.setAttribute(QStringLiteral("comment"), remark);
    itemList.appendChild(root);

    if (!save(results + QStringLiteral("VgProduct.data"), products.toByteArray(1))
        || !save(results + QStringLiteral("Item.data"), itemList.toByteArray(1)))
        return fail(6, QStringLiteral("cannot write the result into ") + results);
    if (!qEnvironmentVariableIsEmpty("N8STANDIN_RESULT_JSON")
        && !save(results + QStringLiteral("result.json"), QJsonDocument(layout).toJson()))
        return fail(6, QStringLiteral("cannot write result.json into ") + results);
    if (!save(results + name + QStringLiteral(".ok"), QByteArray()))
        return fail(6, QStringLiteral("cannot mark the layout done in ") + results);
    std::printf("n8-standin: laid out %d products in %s\n", int(layout.size()), qPrintable(finished));
    return 0;
}
