#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Amounts as the server and the user write them ("3000.5", "-100", "") held exactly in whole fen,
// so that no sum or difference is ever off by a fen as it would be in floating point.
namespace Fen
{
// Lenient, for amounts the server sent: text that is not a plain decimal number (empty included)
// counts as 0, digits past the second decimal round half away from zero.
qint64 fromText(const QString &text);
// Strict, for amounts the user typed: empty is 0; at most twelve whole digits and two decimals,
// anything else has no value.
std::optional<qint64> strictFromText(const QString &text);
// Two decimals, a minus sign for a negative amount: "1999.50", "-100.00", "0.00".
QString toText(qint64 fen);
} // namespace Fen
