#pragma once

#include <QString>
#include <QStringList>

// The opened order's rejected-photo folder (汰片) as the submission sees it: the names it
// reports to the server and the clean-up after an accepted submission.
class RejectedPhotos
{
public:
    struct Names {
        QString joined; // lower-cased, joined by "," with nothing after the last
        int count = 0;
    };

    // The rejected folder of the opened order; empty while no order folder is set.
    static QString folder();
    // The files directly in the folder whose names end in ".jpg" in any case, by name. A link is
    // no rejected photo of the order: the clean-up leaves it.
    static Names photoNames(const QString &folder);
    // Removes every regular file below the folder, at any depth and hidden ones too; keeps the
    // folders, and neither follows nor removes symbolic links. Returns the files that are
    // still there. Refuses, removing nothing, any folder but the opened order's own.
    static QStringList removeFiles(const QString &folder, bool *refused = nullptr);
};
