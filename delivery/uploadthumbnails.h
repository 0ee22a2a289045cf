#pragma once

#include <QImage>
#include <QString>

// The picture files behind the upload list: the small previews of its rows and the rebuild of a
// finished photo's missing upload thumbnail. Photos themselves are only ever read.
class UploadThumbnails
{
public:
    // The full-size photo of that name in "成品/", else in "汰片/"; empty when neither has it.
    static QString findOriginal(const QString &fileName);

    // Makes the 1000-pixel thumbnail at `thumbPath` from the photo `fileName` and, where its folder
    // can be had, the 200-pixel one beside the others. Both are written whole or not at all; false
    // when there is no readable photo or the 1000-pixel file could not be written.
    static bool rebuild(const QString &thumbPath, const QString &fileName);

    // The picture of a row fitted into side x side, decoded straight at that size: a finished
    // photo's from its 200-pixel thumbnail where there is one, else from `path`. Null when unreadable.
    static QImage preview(const QString &path, const QString &fileName, bool finishedPhoto, int side);
};
