#include "core/datecompare.h"

#include <QStringList>

namespace
{
int datePart(const QStringList &parts, int index)
{
    // A short text has no such part; it reads as 0 rather than beyond the end.
    return index < parts.size() ? parts.at(index).toInt() : 0;
}
} // namespace

bool isFirstDateEarlier(QString first, QString second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    const QStringList firstParts = first.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    const QStringList secondParts = second.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    for (int i = 0; i < 3; ++i) {
        const int a = datePart(firstParts, i);
        const int b = datePart(secondParts, i);
        if (a != b)
            return a < b;
    }
    return false;
}
