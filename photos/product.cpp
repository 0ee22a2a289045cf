#include "photos/product.h"

void Product::setPicpathText(const QString &text)
{
    if (!text.isEmpty())
        picpath = text.split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
}
