#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One goods line of the opened order, copied by value. The photo library needs only the photo
// names of a line and its print flag; the rest of the record and its parsers join it with the
// product panel.
class Product
{
public:
    // The names of the photos assigned to the line, in order; the server sends them as one text.
    QStringList picpath;
    // The line goes on the printed sheets.
    bool isPrint = false;

    // The server's "picpath" text split at every "|", empty parts kept; an empty text keeps the
    // current list.
    void setPicpathText(const QString &text);
    bool usesPhoto(const QString &name) const { return picpath.contains(name, Qt::CaseSensitive); }
};
