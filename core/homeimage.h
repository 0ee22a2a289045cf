#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// A room-template picture with the frames photos are placed into.
class HomeImage
{
public:
    // One frame of the template, by its four corners in template pixels, clockwise from top left.
    struct ImageFrame {
        QPoint topLeft;
        QPoint topRight;
        QPoint bottomRight;
        QPoint bottomLeft;
    };

    explicit HomeImage(QString path);

    void addImageFrame(HomeImage::ImageFrame frame);
    QString getImagePath() const;
    QList<HomeImage::ImageFrame> getImageFrames() const;

private:
    QString m_imagePath;
    QList<HomeImage::ImageFrame> m_frames;
};
