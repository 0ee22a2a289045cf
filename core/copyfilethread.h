#pragma once

#include <QRunnable>
#include <QString>

// A pool job that moves or removes one file in the background; the pool deletes it after run().
class CopyFileThread : public QRunnable
{
public:
    CopyFileThread(QString src, QString dst);
    explicit CopyFileThread(QString src);

    void run() override;

private:
    QString m_srcPath;
    QString m_dstPath;
    int m_mode;
};
