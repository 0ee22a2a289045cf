#pragma once

#include <QImage>
#include <QString>

// The picture files behind the upload list: the small previews of its rows and the rebuild of a
// finished photo's missing upload thumbnail. Photos themselves are only ever read.
class UploadThumbnails
{
public:
    // The order's folders a rebuild reads and writes, copied on the GUI thread for a job.
    struct Folders {
        QString order;
        QString finished;
        QString rejected;
        QString listThumbs;
        static Folders ofOpenOrder();
    };

    enum class Outcome { Made, NoOriginal, Refused };
    struct Rebuilt {
        Outcome outcome = Outcome::NoOriginal;
        // Why a found photo gave no thumbnail, for the user.
        QString problem;
    };

    // The full-size photo of that name in "成品/", else in "汰片/"; empty when neither has it.
    static QString findOriginal(const Folders &folders, const QString &fileName);

    // Makes the 1000-pixel thumbnail at `thumbPath` from the photo `fileName` and, where its folder
    // can be had, the 200-pixel one beside the others. Only a photo that decodes cleanly is used,
    // and copies go only into real folders of the order, never through a link: a linked thumbnail
    // folder may lead onto the photos themselves or out of the order. Both files are written whole
    // or not at all. Runs on any thread.
    static Rebuilt rebuild(const Folders &folders, const QString &thumbPath, const QString &fileName);

    // The picture of a row fitted into side x side, decoded straight at that size: a finished
    // photo's from its 200-pixel thumbnail where there is one, else from `path`. Null when unreadable.
    static QImage preview(const QString &path, const QString &fileName, bool finishedPhoto, int side);
};
