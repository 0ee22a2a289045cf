#pragma once

#include <QImage>
#include <QString>
#include <QThread>

// Twin of ThumbThread that always reports, even a picture that could not be read.
// Nothing in the program starts one.
class Thumb : public QThread
{
    Q_OBJECT
public:
    Thumb();
    explicit Thumb(QObject *parent);
    Thumb(QString path, int width, int height, bool fullSize);
    void setParams(QString path, int width, int height, bool fullSize);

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
