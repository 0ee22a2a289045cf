/*
 * Keeps the remembered sign-in in one file on the Desktop through QDataStream. read gives back the
 * user name and, from files that still carry one, the Base64 password decoded to text. write
 * stores only the name and replaces the file whole, so after one successful write any old password
 * is gone from the file.
 */
#include "signin/accountfile.h"

#include "core/fileoperation.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

QString AccountFile::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
        + QStringLiteral("/.user_select.dat");
}

AccountFile::Content AccountFile::read(const QString &path)
{
    Content content;
    QFile file(path);
    if (file.size() == 0 || !file.open(QIODevice::ReadOnly))
        return content;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_4_4);
    QString encodedPassword;
    stream >> content.userName;
    if (stream.status() != QDataStream::Ok)
        return Content();
    stream >> encodedPassword;
    if (stream.status() != QDataStream::Ok || encodedPassword.isEmpty())
        return content;
    QByteArray decoded = QByteArray::fromBase64(encodedPassword.toLatin1());
    // Decoding stops at the first NUL byte: the bytes a, b, 0, c give the password ab.
    const int zero = decoded.indexOf('\0');
    if (zero >= 0)
        decoded.truncate(zero);
    content.legacyPassword = QString::fromUtf8(decoded);
    return content;
}

bool AccountFile::write(const QString &path, const QString &userName)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_4_4);
    stream << userName;
    return stream.status() == QDataStream::Ok && FileOperation::commitWhole(file);
}
