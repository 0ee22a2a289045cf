#pragma once

#include <QImage>
#include <QString>
#include <QThread>

// One-picture loader thread. Nothing in the program starts one; it is kept for the loading
// modes 3 to 5 it was written for.
class ThumbThread : public QThread
{
    Q_OBJECT
public:
    ThumbThread();
    ThumbThread(QString path, int width, int height, bool fullSize);
    void setParams(QString path, int width, int height, bool fullSize);

    // Reads `path`, scaled by the loading mode unless `fullSize`; `*readFullSize` tells whether
    // the picture came at its own size. Shared with Thumb.
    static QImage readPicture(const QString &path, bool fullSize, bool *opened, bool *readFullSize);

signals:
    void finishScale(QImage image, QString path, bool fullSize);

protected:
    void run() override;

private:
    void loadImg();

    QString m_path;
    int m_width = 0;
    int m_height = 0;
    bool m_fullSize = false;
};
