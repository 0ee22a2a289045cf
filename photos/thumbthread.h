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

signals:
    void finishScale(QImage image, QString path, bool fullSize);

protected:
    void run() override;
    // Thumb reports a picture that cannot be read, as a null image read "at full size".
    bool m_reportsFailures = false;

private:
    void loadImg();

    QString m_path;
    int m_width = 0;
    int m_height = 0;
    bool m_fullSize = false;
};
