#pragma once

#include <QRunnable>
#include <QString>

class QWidget;

// The two ends of one N8 file copy.
class N8FileInfo
{
public:
    QString getFromPath() const { return fromPath; }
    void setFromPath(const QString &path) { fromPath = path; }
    QString getToPath() const { return toPath; }
    void setToPath(const QString &path) { toPath = path; }

private:
    QString fromPath;
    QString toPath;
};

// Copies one N8 file on the thread pool and tells the receiver, which names its progress by the
// three numbers and the text it gave.
class N8ImportThread : public QRunnable
{
public:
    N8ImportThread(
        int current, int total, int kind, const QString &text, const N8FileInfo &file, QWidget *receiver);

    void run() override;
    // Copies without replacing an existing target; creates the target's folder when missing.
    static bool copyFile(const QString &from, const QString &to);

private:
    void import();

    int current;
    int total;
    int kind;
    QString text;
    N8FileInfo file;
    QWidget *receiver;
};
