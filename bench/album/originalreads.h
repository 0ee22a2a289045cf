#pragma once

#include <QStringList>

// Counts the photo files opened in the album folders (inotify): a listing whose thumbnails all
// exist opens none of them. Folder listings are not counted, only files.
class OriginalReads
{
public:
    explicit OriginalReads(const QStringList &albumFolders);
    ~OriginalReads();
    OriginalReads(const OriginalReads &) = delete;
    OriginalReads &operator=(const OriginalReads &) = delete;

    // The files opened since the watch began; -1 when it could not watch or lost events.
    int opened();

private:
    int m_fd = -1;
    int m_opened = 0;
    bool m_lost = false;
};
