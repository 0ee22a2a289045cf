/*
 * Presents the attached playlist as a flat, one-column list whose lines show each entry's decoded
 * file name, unless a value was put on the line through setData. The playlist's insert, remove and
 * change signals are relayed as the matching model notifications. Each of them drops all put
 * values, because those are keyed by row and would land on the wrong line once rows shift.
 */
#include "media/playlistmodel.h"

#include <QFileInfo>
#include <QMediaPlaylist>
#include <QUrl>

PlaylistModel::PlaylistModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

int PlaylistModel::rowCount(const QModelIndex &parent) const
{
    return m_playlist && !parent.isValid() ? m_playlist->mediaCount() : 0;
}

int PlaylistModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QModelIndex PlaylistModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only top-level cells in column 0 whose row lies within the playlist's media count get a
    // valid index.
    if (!m_playlist || parent.isValid() || column != 0 || row < 0 || row >= m_playlist->mediaCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex PlaylistModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QVariant PlaylistModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    // A value put on the line through setData takes the place of the file name.
    const QVariant cached = m_data.value(index);
    if (cached.isValid())
        return cached;
    if (index.column() != 0 || !m_playlist)
        return QVariant();
    const QUrl location = m_playlist->media(index.row()).request().url();
    // The URL path is fully decoded before its last part is taken, so "a%20b.mp4" shows as "a
    // b.mp4".
    return QFileInfo(location.path(QUrl::FullyDecoded)).fileName();
}

bool PlaylistModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    // The role is ignored and any value is stored, but data reads it back for the display role
    // only; the call always reports success.
    m_data[index] = value;
    emit dataChanged(index, index);
    return true;
}

void PlaylistModel::setPlaylist(QMediaPlaylist *playlist)
{
    if (m_playlist)
        disconnect(m_playlist, nullptr, this, nullptr);
    beginResetModel();
    m_playlist = playlist;
    m_data.clear();
    if (m_playlist) {
        connect(m_playlist, &QMediaPlaylist::mediaAboutToBeInserted, this, &PlaylistModel::beginInsertItems);
        connect(m_playlist, &QMediaPlaylist::mediaInserted, this, &PlaylistModel::endInsertItems);
        connect(m_playlist, &QMediaPlaylist::mediaAboutToBeRemoved, this, &PlaylistModel::beginRemoveItems);
        connect(m_playlist, &QMediaPlaylist::mediaRemoved, this, &PlaylistModel::endRemoveItems);
        connect(m_playlist, &QMediaPlaylist::mediaChanged, this, &PlaylistModel::changeItems);
    }
    endResetModel();
}

void PlaylistModel::beginInsertItems(int start, int end)
{
    m_data.clear();
    beginInsertRows(QModelIndex(), start, end);
}

void PlaylistModel::endInsertItems()
{
    endInsertRows();
}

void PlaylistModel::beginRemoveItems(int start, int end)
{
    m_data.clear();
    beginRemoveRows(QModelIndex(), start, end);
}

void PlaylistModel::endRemoveItems()
{
    endRemoveRows();
}

void PlaylistModel::changeItems(int start, int end)
{
    m_data.clear();
    emit dataChanged(index(start, 0), index(end, 0));
}
