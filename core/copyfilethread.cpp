#include "core/copyfilethread.h"

#include "core/fileoperation.h"
#include "core/logging.h"

CopyFileThread::CopyFileThread(QString src, QString dst)
    : m_srcPath(src)
    , m_dstPath(dst)
    , m_mode(0)
{
    setAutoDelete(true);
}

CopyFileThread::CopyFileThread(QString src)
    : m_srcPath(src)
    , m_mode(1)
{
    setAutoDelete(true);
}

void CopyFileThread::run()
{
    switch (m_mode) {
    case 1:
        if (!FileOperation::removeFile(m_srcPath))
            qCWarning(lcCore) << "background removal failed:" << m_srcPath;
        break;
    case 2:
        break;
    default: {
        // A move never replaces a file already at the target, and nobody waits for the job,
        // so a failed copy is logged and the source stays where it is. The copy and the removal
        // act on the one file the move found.
        const QString source = FileOperation::photoPath(m_srcPath);
        if (!FileOperation::copyFile(source, m_dstPath, false)) {
            qCWarning(lcCore) << "background move failed, source kept:" << source << "->" << m_dstPath;
            break;
        }
        if (!FileOperation::removeFile(source))
            qCWarning(lcCore) << "background move left its source behind:" << source;
        break;
    }
    }
}
