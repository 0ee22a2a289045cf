/*
 * Watches each album folder for opens through one non-blocking inotify descriptor and counts them
 * only when asked. opened() drains every queued event, so the count covers all file opens since
 * construction that the kernel still held. A folder that could not be watched, a failed read or a
 * queue overflow turns every later result into -1.
 */
#include "originalreads.h"

#include <QFile>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

OriginalReads::OriginalReads(const QStringList &albumFolders)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    for (const QString &folder : albumFolders) {
        if (m_fd < 0 || inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) < 0)
            m_lost = true;
    }
}

OriginalReads::~OriginalReads()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int OriginalReads::opened()
{
    alignas(inotify_event) char buffer[64 * 1024];
    while (m_fd >= 0) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno != EAGAIN)
                m_lost = true;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                m_lost = true;
            else if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0)
                ++m_opened;
            // Each record is the fixed inotify_event header followed by len bytes of name, so the
            // next record starts just past that name.
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    return m_lost ? -1 : m_opened;
}
