#pragma once

#include <QString>

// The program's own thumbnail pass over the raw album of an order folder: one job per photo on
// the global thread pool, all three thumbnail sizes made because the folders are empty.
class ThumbnailPass
{
public:
    struct Result {
        double seconds = 0;
        int photos = 0;
    };
    static Result run(const QString &orderFolder);
};
