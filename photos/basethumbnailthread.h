#pragma once

#include <QImage>
#include <QString>
#include <QThread>

// Loads one picture on a thread of its own and hands it back by `finishScale`.
class BaseThumbnailThread : public QThread
{
    Q_OBJECT
public:
    BaseThumbnailThread();
    // Width and height 0 deliver the picture at its own size.
    BaseThumbnailThread(QString path, int width, int height);

signals:
    void finishScale(QImage image);

protected:
    void run() override;

private:
    QString picPath;
    int scaleWidth = 0;
    int scaleHeight = 0;
};
