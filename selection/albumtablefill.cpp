#include "selection/albumtablefill.h"

#include <QStandardItemModel>

AlbumTableFill::AlbumTableFill(QStandardItemModel *model, Row row, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_row(std::move(row))
{
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &AlbumTableFill::fillSlice);
}

void AlbumTableFill::begin(const QList<Image> &photos)
{
    m_nextSlice.stop();
    m_model->removeRows(0, m_model->rowCount());
    m_photos = photos;
    m_filled = 0;
    fillSlice();
}

void AlbumTableFill::finish()
{
    while (m_filled < m_photos.size())
        fillSlice();
}

void AlbumTableFill::fillSlice()
{
    const int end = qMin(m_filled + kSliceRows, m_photos.size());
    if (end > m_filled) {
        // One insertion per slice: a row at a time makes the view redo its layout per row.
        m_model->insertRows(m_filled, end - m_filled);
        for (int row = m_filled; row < end; ++row) {
            const QList<QStandardItem *> items = m_row(m_photos.at(row));
            for (int column = 0; column < items.size(); ++column)
                m_model->setItem(row, column, items.at(column));
        }
        m_filled = end;
    }
    if (m_filled < m_photos.size()) {
        m_nextSlice.start();
    } else {
        m_nextSlice.stop();
        m_photos.clear();
        m_filled = 0;
    }
}
