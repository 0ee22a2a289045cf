/*
 * Declares the list model that mirrors a QMediaPlaylist for a view, with values put on single
 * lines that override the shown file name until the playlist changes.
 */
#pragma once

#include <QAbstractItemModel>
#include <QMap>

class QMediaPlaylist;

// One line per playlist entry, showing the entry's file name. The playlist is not owned.
class PlaylistModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit PlaylistModel(QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QMediaPlaylist *playlist() const { return m_playlist; }
    void setPlaylist(QMediaPlaylist *playlist);

private slots:
    void beginInsertItems(int start, int end);
    void endInsertItems();
    void beginRemoveItems(int start, int end);
    void endRemoveItems();
    // Called for entries replaced in place; the row count stays the same, but every put value is
    // dropped.
    void changeItems(int start, int end);

private:
    QMediaPlaylist *m_playlist = nullptr;
    // Values put through setData, keyed by index; emptied by every playlist change and by
    // setPlaylist.
    QMap<QModelIndex, QVariant> m_data;
};
