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
    // Each row goes in with its items: setting the items of empty rows one cell at a time
    // announces every cell to the view, which costs many times more.
    for (int row = m_filled; row < end; ++row)
        m_model->insertRow(row, m_row(m_photos.at(row)));
    m_filled = qMax(m_filled, end);
    if (m_filled < m_photos.size()) {
        m_nextSlice.start();
    } else {
        m_nextSlice.stop();
        m_photos.clear();
        m_filled = 0;
    }
}
