/*
 * Stores a template picture's path and its frames, which are returned by value in the order they
 * were added.
 */
#include "core/homeimage.h"

HomeImage::HomeImage(QString path)
    : m_imagePath(std::move(path))
{
}

void HomeImage::addImageFrame(HomeImage::ImageFrame frame)
{
    m_frames.append(frame);
}

QString HomeImage::getImagePath() const
{
    return m_imagePath;
}

QList<HomeImage::ImageFrame> HomeImage::getImageFrames() const
{
    return m_frames;
}
