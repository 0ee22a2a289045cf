#pragma once

#include "core/config.h"

#include <QComboBox>
#include <QString>

// The demo order of the stand-in, as the order desk leaves it in Config.
inline void useDemoOrder()
{
    Config::order_id = QStringLiteral("5001");
    Config::orderOneId = QStringLiteral("O20240001");
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("1");
    Config::order_sample_infoid = QStringLiteral("8001");
    Config::manager_id = QStringLiteral("77");
}

// Chooses an item as the user does from the popup: the combo shows it and reports the activation.
// With a name listed twice, occurrence picks which of them.
inline bool choose(QComboBox *box, const QString &text, int occurrence = 0)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) != text || occurrence-- > 0)
            continue;
        box->setCurrentIndex(i);
        emit box->activated(i);
        emit box->textActivated(text);
        return true;
    }
    return false;
}
