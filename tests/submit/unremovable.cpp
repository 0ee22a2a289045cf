/*
 * Implements UnremovableFile. When running as root, it sets the immutable attribute with chattr,
 * since folder permissions do not stop root from deleting. Otherwise, it leaves the file's folder
 * readable and enterable but not writable. The destructor undoes whichever of the two succeeded.
 */
#include "unremovable.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

UnremovableFile::UnremovableFile(const QString &path)
    : m_path(path)
{
    if (::geteuid() == 0) {
        m_immutable = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), path }) == 0;
        m_valid = m_immutable;
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    m_valid = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

UnremovableFile::~UnremovableFile()
{
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_path });
    else if (m_valid)
        QFile::setPermissions(QFileInfo(m_path).absolutePath(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
