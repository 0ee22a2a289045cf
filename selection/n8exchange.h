#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class QDomElement;
class QProcess;
class QWidget;

// One goods entry that N8 lays out.
struct N8Goods {
    QString goodid;
    QString goodname;
    QString width;
    QString length; // the reply's "long"; N8 reads it from the element named height
};

// The N8 folder information of the open order, every value read with an empty default.
struct N8FolderInfo {
    QString folderPath; // "n8path_path": the order's N8 folder as a Windows share path
    QString firstArgument; // "n8path": what N8 is given before the order is laid out
    QString finishedArgument; // "n8path2": what it is given once the finished folder exists
    QString rootPath; // "n8path_root_path": the folder holding the order's N8 folder
    QString dirName; // "n8path_dir_path": the order's N8 folder name
    QList<N8Goods> goods;

    static N8FolderInfo fromReply(const QJsonObject &reply);
};

// What the result post carries besides the order fields, in its field order.
struct N8Result {
    QString comments = QStringLiteral("[]");
    int yqnumber = 0;
    QString remark;
    QString n8resultdata;
};

// The file side of the album exchange with the N8 program: the product list it works on, its
// start, and the result it leaves in the order's N8 folder. The server names the folders as
// Windows share paths; every file use goes through the mapping into the mount root, while the
// program itself gets the server's text unchanged. Messages are shown over the album panel.
class N8Exchange
{
public:
    explicit N8Exchange(QWidget *panel);

    static QByteArray infoBody();
    static QByteArray resultBody(const N8Result &result);

    // "VgProduct.data" as N8 expects it: UTF-8 without BOM, one element per line, LF endings.
    static QByteArray productList(const QList<N8Goods> &goods);
    // The server folder under the mount root without a trailing slash; empty when refused.
    static QString localFolder(const QString &serverPath);
    // The folder N8 leaves once the layout is done: "[已选]" before the last name.
    static QString finishedFolder(const QString &localFolder);

    enum class FileOutcome {
        Created, // the whole content is in place
        AlreadyThere, // an earlier run or N8 wrote it: left as it is
        FolderMissing, // the folder is not there and could not be made
        Failed, // nothing was left behind
    };
    // Creates `file` in `dir` with `content`, written beside it and renamed into place, so that no
    // run ever finds it empty or cut short. An existing file is never touched.
    static FileOutcome createFile(
        const QString &dir, const QString &file, const QByteArray &content, QString *failure = nullptr);
    // "n8vg://" and the server's argument for the state of the order's folder.
    static QString programArgument(const N8FolderInfo &info, const QString &localFolder);

    // Writes the product list where missing and starts the program on the order, or leaves a
    // program still running from an earlier run. True when the program runs; otherwise the user
    // was told why.
    bool launch(const N8FolderInfo &info, QProcess *process);

    // The folder that holds a finished layout: the finished folder, else the plain one when its
    // result folder holds a "*.ok" mark. Empty after telling the user.
    QString resultFolder(const N8FolderInfo &info);
    // Reads the layout left in `folder`; false after telling the user.
    bool readResult(const QString &folder, N8Result *result);

    // The product list as N8 left it, one compact JSON object per product.
    static QString productComments(const QDomElement &root);
    // Pictures in the folder: names holding ".jpg" or ".png", whatever the case.
    static int photoCount(const QString &folder);
    // The "comment" of the item file's root element; empty when it cannot be read.
    static QString itemRemark(const QString &itemFile);

    static const QString ResultFolderName;
    static const QString ProductFileName;

private:
    bool start(QProcess *process, const QString &argument);
    void refuse(const QString &serverPath);
    void remind(const QString &text);
    void warn(const QString &text);

    QWidget *m_panel;
};
