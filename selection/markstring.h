#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

// One retouching mark as the server keeps it: "x,y,w,h-shape-number-#rrggbb-text", the
// rectangle in the annotation editor's picture-label pixels, shape 0 ellipse and 1 rectangle.
// The production sheet reads the same strings, taking the fifth "-" piece as the text.
class MarkString
{
public:
    // Mark numbers run from 1 to this; a string outside it is not one this client could write.
    static constexpr int maxNumber = 999;

    QRect rect;
    int shape = 1;
    int number = 1;
    QColor color;
    QString text;

    // The mark of a string, or nothing when it does not hold five "-" pieces, four whole
    // numbers, a shape of 0 or 1 and a number in 1..maxNumber. A text holding "-" (written
    // by an older client) keeps everything after the fourth "-".
    static std::optional<MarkString> parse(const QString &mark);
    // The string to store; x and y below 0 are raised to 0, and a "-" in the text becomes a
    // full-width "－" so that every reader finds the text in the fifth piece.
    QString toString() const;
};
