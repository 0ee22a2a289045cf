#include "core/slottext.h"

#include <QFontMetrics>

int slotTextWidth(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("0000-00-00 00:00-00:00"));
}
