#pragma once

#include "photos/image.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

// An order folder made for a viewer test: photos of one colour with their small thumbnail
// and middle preview beside them, opened in the photo library.
class ViewOrder
{
public:
    explicit ViewOrder(const QString &root);
    ~ViewOrder();

    // Writes the photo file and its two large thumbnails; returns the photo's path.
    QString addFinished(const QString &name, const QSize &size, const QColor &colour = Qt::white);
    QString addRaw(const QString &name, const QSize &size, const QColor &colour = Qt::white);
    QString addDesign(const QString &name, const QSize &size, const QColor &colour = Qt::white);
    // Loads the album into the library and puts the position on its first photo.
    void open(PHOTOTYPE album);

    static QByteArray bytes(const QString &path);
    static void write(const QString &path, const QByteArray &content);

private:
    QString add(PHOTOTYPE album, const QString &name, const QSize &size, const QColor &colour);

    QString m_root;
};
