#include "photos/thumb.h"

#include "photos/thumbthread.h"

Thumb::Thumb() = default;

Thumb::Thumb(QObject *parent)
    : QThread(parent)
{
}

Thumb::Thumb(QString path, int width, int height, bool fullSize)
{
    setParams(path, width, height, fullSize);
}

void Thumb::setParams(QString path, int width, int height, bool fullSize)
{
    m_path = path;
    m_width = width;
    m_height = height;
    m_fullSize = fullSize;
}

void Thumb::run()
{
    loadImg();
}

void Thumb::loadImg()
{
    bool opened = false;
    bool readFullSize = true;
    const QImage image = ThumbThread::readPicture(m_path, m_fullSize, &opened, &readFullSize);
    emit finishScale(image, m_path, opened ? readFullSize : true);
}
