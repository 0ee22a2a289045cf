#include "core/slottext.h"

#include <QFontMetrics>
#include <QPushButton>

int slotTextWidth(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("0000-00-00 00:00-00:00"));
}

void letButtonsShrinkToText(QWidget *root)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        const QString shown = button->text().remove(QLatin1Char('&'));
        if (button->minimumWidth() > 0 || shown.isEmpty())
            continue;
        // 12: the frame and the padding either side of the text; 16 more for a menu's arrow.
        button->setMinimumWidth(
            button->fontMetrics().horizontalAdvance(shown) + 12 + (button->menu() ? 16 : 0));
    }
}
