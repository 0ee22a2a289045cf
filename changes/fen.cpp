/*
 * Converts amounts between decimal text and a whole count of fen. fromText parses the text with
 * one regular expression and rounds on the third decimal. toText prints the count with exactly two
 * decimals.
 */
#include "changes/fen.h"

#include <QRegularExpression>

namespace
{
// Fifteen whole digits keep every amount far inside a 64-bit count of fen.
const int maxWholeDigits = 15;
} // namespace

qint64 Fen::fromText(const QString &text)
{
    // The captures are the sign, the whole digits and the fraction digits, and either digit group
    // may be empty.
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = decimal.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // A lone sign or dot has neither digit group and counts as 0, as does a whole part longer than
    // fifteen digits.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > maxWholeDigits)
        return 0;
    qint64 fen = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    // The fraction is padded to two digits: "3000.5" gives cents "50", so 300000 + 50 = 300050
    // fen.
    const QString cents = (fraction + QStringLiteral("00")).left(2);
    fen += cents.toLongLong();
    // Only the third decimal decides the rounding. "0.125" gives 12 + 1 = 13 fen, and the sign is
    // applied only after this, so rounding goes away from zero.
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5'))
        fen += 1;
    return match.captured(1) == QLatin1String("-") ? -fen : fen;
}

QString Fen::toText(qint64 fen)
{
    // Working on the magnitude makes -5 fen print as "-0.05", since the sign is written once in
    // front of both parts.
    const qint64 magnitude = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
