#pragma once

#include "photos/image.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QStandardItem;
class QStandardItemModel;

// Fills the album table a slice of rows at a time: the first slice at once, the others from the
// event loop, so that a large album never holds the GUI thread for long. Row i is always photo i
// of the list the fill began with; beginning again drops what is left of the fill before.
class AlbumTableFill : public QObject
{
public:
    static constexpr int kSliceRows = 200;
    // The items of one photo's row, by column.
    using Row = std::function<QList<QStandardItem *>(const Image &photo)>;

    AlbumTableFill(QStandardItemModel *model, Row row, QObject *parent);

    // Empties the table and fills it with `photos`.
    void begin(const QList<Image> &photos);
    // Fills what is left at once, for whoever reads rows by their number.
    void finish();

private:
    void fillSlice();

    QStandardItemModel *m_model;
    Row m_row;
    QList<Image> m_photos;
    int m_filled = 0;
    QTimer m_nextSlice;
};
