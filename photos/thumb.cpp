/*
 * Every constructor sets m_reportsFailures after the base is built.
 */
#include "photos/thumb.h"

Thumb::Thumb()
{
    m_reportsFailures = true;
}

Thumb::Thumb(QObject *parent)
{
    setParent(parent);
    m_reportsFailures = true;
}

Thumb::Thumb(QString path, int width, int height, bool fullSize)
    : ThumbThread(path, width, height, fullSize)
{
    m_reportsFailures = true;
}
