/*
 * Converts amount text to a whole count of fen and back. splitDecimal checks the decimal shape and
 * splits it into sign, whole digits and fraction digits. toFen builds an unsigned count from those
 * parts, and each reader applies the sign afterwards.
 */
#include "core/fen.h"

#include <QRegularExpression>

namespace
{
// Fifteen whole digits keep every amount far inside a 64-bit count of fen.
const int maxLenientWholeDigits = 15;
const int maxStrictWholeDigits = 12;

struct Decimal {
    bool negative = false;
    QString whole;
    QString fraction;
};

// Both readings share the shape of a decimal number; they differ in what they accept of it.
std::optional<Decimal> splitDecimal(const QString &text)
{
    // Both "3." and "-.5" match.
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = decimal.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Decimal parts { match.captured(1) == QLatin1String("-"), match.captured(2), match.captured(3) };
    // A lone sign or a lone dot matches but has no digits.
    if (parts.whole.isEmpty() && parts.fraction.isEmpty())
        return std::nullopt;
    return parts;
}

qint64 toFen(const Decimal &parts)
{
    const qint64 whole = parts.whole.isEmpty() ? 0 : parts.whole.toLongLong();
    // Pads, then keeps two fraction digits: "5" gives "50", so 50 fen; "567" gives 56.
    const qint64 cents = (parts.fraction + QStringLiteral("00")).left(2).toLongLong();
    return whole * 100 + cents;
}
} // namespace

qint64 Fen::fromText(const QString &text)
{
    const std::optional<Decimal> parts = splitDecimal(text.trimmed());
    if (!parts || parts->whole.size() > maxLenientWholeDigits)
        return 0;
    qint64 fen = toFen(*parts);
    // Rounding is applied to the magnitude before the sign, so "-0.125" becomes -13.
    if (parts->fraction.size() > 2 && parts->fraction.at(2) >= QLatin1Char('5'))
        fen += 1;
    return parts->negative ? -fen : fen;
}

std::optional<qint64> Fen::strictFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Checked first, because splitDecimal would reject empty text.
    if (trimmed.isEmpty())
        return 0;
    const std::optional<Decimal> parts = splitDecimal(trimmed);
    if (!parts || parts->whole.size() > maxStrictWholeDigits || parts->fraction.size() > 2)
        return std::nullopt;
    const qint64 fen = toFen(*parts);
    return parts->negative ? -fen : fen;
}

QString Fen::toText(qint64 fen)
{
    // -5 prints as "-0.05".
    const qint64 magnitude = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
