#pragma once

#include <QString>

// The rules of the submission window's date buttons.
class SubmitDates
{
public:
    // "yyyy-MM-dd" as the server and the pickers write it; anything else reads as no date.
    static bool isDate(const QString &text);
    // A day the server holds, fit to preset a picker with; empty when it is no real date.
    static QString preset(const QString &date);
    // What a date button shows: the day, one blank and the period text.
    static QString buttonText(const QString &date, const QString &periodText);
    // The same, with a lone blank shown as no text.
    static QString buttonTextOrEmpty(const QString &date, const QString &periodText);

    // Why a chosen 发货日期 is refused, or empty: not before today, not before the 加急日期.
    static QString pickupRefusal(const QString &date, const QString &today, const QString &urgentDate);
    // A chosen 看精修日期 is allowed when its local midnight lies within the bounds, both included.
    static bool retouchViewingAllowed(const QString &date, qint64 earliest, qint64 latest);
    // The Unix time of the date's local midnight; false for a text that is no date.
    static bool localMidnight(const QString &date, qint64 *seconds);
};
