/*
 * Converts a mark to and from the text the server stores. parse splits on "-", reads the four
 * corner numbers, the shape and the number in base 10, and joins the remaining pieces back into
 * the text. toString writes the same layout.
 */
#include "selection/markstring.h"

#include <QStringList>

namespace
{
bool readWholeNumber(const QString &text, int &number)
{
    bool ok = false;
    // toInt fails on empty text, spaces or any non-digit, so a corner such as "" or "1.5" rejects
    // the whole mark.
    number = text.toInt(&ok, 10);
    return ok;
}
} // namespace

std::optional<MarkString> MarkString::parse(const QString &mark)
{
    const QStringList pieces = mark.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (pieces.size() < 5)
        return std::nullopt;
    const QStringList corners = pieces.at(0).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (corners.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        if (!readWholeNumber(corners.at(i), values[i]))
            return std::nullopt;
    }
    MarkString result;
    // The shape must be exactly 0 or 1, which are the values of MkMarker::ShapeEnum.
    if (!readWholeNumber(pieces.at(1), result.shape) || (result.shape != 0 && result.shape != 1))
        return std::nullopt;
    if (!readWholeNumber(pieces.at(2), result.number) || result.number < 1 || result.number > maxNumber)
        return std::nullopt;
    result.rect = QRect(values[0], values[1], values[2], values[3]);
    // A colour that QColor cannot read falls back to red instead of rejecting the mark.
    result.color = QColor(pieces.at(3));
    if (!result.color.isValid())
        result.color = QColor(Qt::red);
    // For example, "1,2,3,4-0-5-#00ff00-a-b" splits into six pieces and gives the text "a-b".
    result.text = pieces.mid(4).join(QLatin1Char('-'));
    return result;
}

QString MarkString::toString() const
{
    QString safeText = text;
    safeText.replace(QLatin1Char('-'), QChar(0xFF0D));
    const QStringList corners { QString::number(qMax(0, rect.x())), QString::number(qMax(0, rect.y())),
        QString::number(rect.width()), QString::number(rect.height()) };
    return corners.join(QLatin1Char(',')) + QLatin1Char('-') + QString::number(shape) + QLatin1Char('-')
        + QString::number(number) + QLatin1Char('-') + color.name() + QLatin1Char('-') + safeText;
}
