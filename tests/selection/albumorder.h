#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// An order folder in a sandbox for the selection window's tests: its five album folders, with
// photos of one plain colour each, so that a thumbnail shows which photo it was made of.
class AlbumOrder
{
public:
    explicit AlbumOrder(const QString &folder);

    // The folder with its trailing "/", as the order desk hands a local folder over.
    QString folder() const { return m_folder; }
    void add(const QString &album, const QString &name, const QColor &colour);
    void remove(const QString &album, const QString &name);
    // The folders directly inside the order folder, sorted.
    QStringList subFolders() const;

    // The album panel's settings at quiet values: no questions before moves, no deletion rights,
    // no names under the thumbnails, the first ordering mode and 汰片 by number.
    static void useQuietAlbumSettings();

    // The colour at the centre of a list icon, to tell which photo it shows.
    static QColor centreColour(const class QIcon &icon);

private:
    QString m_folder;
};
