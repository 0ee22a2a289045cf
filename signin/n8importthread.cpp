/*
 * Copies one file on a thread pool, then posts the caller's four progress values to the receiver's
 * importCopyN8ProgressSlot by a queued call, so that slot runs in the receiver's thread. The post
 * happens whether or not the copy worked.
 */
#include "signin/n8importthread.h"

#include "signin/signinlogging.h"

#include <QDir>
#include <QFile>
#include <QWidget>

N8ImportThread::N8ImportThread(
    int index, int count, int messageKind, const QString &message, const N8FileInfo &n8File, QWidget *target)
    : current(index)
    , total(count)
    , kind(messageKind)
    , text(message)
    , file(n8File)
    , receiver(target)
{
    setAutoDelete(true);
}

void N8ImportThread::run()
{
    import();
}

void N8ImportThread::import()
{
    copyFile(file.getFromPath(), file.getToPath());
    QMetaObject::invokeMethod(receiver, "importCopyN8ProgressSlot", Qt::QueuedConnection, Q_ARG(int, current),
        Q_ARG(int, total), Q_ARG(int, kind), Q_ARG(QString, text));
}

bool N8ImportThread::copyFile(const QString &from, const QString &to)
{
    if (from == to)
        return true;
    if (!QFile::exists(from))
        return false;
    // The folder is the target up to its last slash: a/b/c.n8 gives a/b.
    const QString folder = to.left(to.lastIndexOf(QLatin1Char('/')));
    if (!folder.isEmpty() && !QDir(folder).exists()) {
        QDir().mkpath(folder);
        qCDebug(lcSignin) << "文件夹路径" << folder;
    }
    return QFile::copy(from, to);
}
