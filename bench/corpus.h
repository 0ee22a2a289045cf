#pragma once

#include <QString>
#include <QStringList>

// A folder of camera-sized JPEGs made from the real photographs among the installed wallpapers:
// upscaled to 6000 x 4000 with ImageMagick, then mirrored or not, given grain of their own and
// encoded so that each file is distinct; about a third carry an EXIF orientation of 3, 6 or 8.
class Corpus
{
public:
    Corpus(const QString &folder, int count);

    // Makes whatever files of the corpus are missing; false with a message on standard error when
    // no source photograph or ImageMagick is at hand.
    bool make();
    QStringList files() const;

private:
    QStringList sourcePhotographs() const;
    bool makeBases(const QStringList &sources);
    QString basePath(int source) const;
    QString photoPath(int index) const;

    QString m_folder;
    int m_count;
};
