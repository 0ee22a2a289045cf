#pragma once

#include <QString>
#include <QtGlobal>

// Amounts as the server writes them ("3000.5", "-100", "") held exactly in whole fen, so that
// no sum or difference is ever off by a fen as it would be in floating point.
namespace Fen
{
// Text that is not a plain decimal number (empty included) counts as 0. Digits past the second
// decimal round half away from zero.
qint64 fromText(const QString &text);
// Two decimals, a minus sign for a negative amount: "1999.50", "-100.00", "0.00".
QString toText(qint64 fen);
} // namespace Fen
