#pragma once

#include "photos/image.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

// The order's photo information as the server sends it: the videos of the order and, per photo
// that has any, its crop and the number of its retouch marks. Read whole before anything uses it,
// so a reply of the wrong shape never leaves half of it applied.
struct PhotoInformation {
    QStringList testVideoPaths;
    QStringList retouchVideoPaths;
    // One photo per record: file name, mark summary as requirement text, crop and ellipse flag.
    QList<Image> records;

    static PhotoInformation fromReply(const QJsonObject &reply);
    // "已有N个标注", or empty without marks.
    static QString markSummary(int markCount);
};
