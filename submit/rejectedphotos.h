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
    // folders, and neither follows nor removes symbolic links, not even one swapped in during the
    // clean-up. Returns the files that are still there. Refuses, removing nothing, any folder but
    // the opened order's own, and that one when it is a link; `refusal` then says why, for the user.
    static QStringList removeFiles(
        const QString &folder, bool *refused = nullptr, QString *refusal = nullptr);
    // What the user is told about a clean-up that did not remove every file, its refusal or the
    // files left, named within the folder; empty when it did.
    static QString leftWarning(const QString &folder, const QStringList &left, const QString &refusal);
};
