/*
 * Holds the date checks behind the submission window's buttons: strict day parsing, the button
 * texts, the refusal of an early 发货日期, and the check of a 看精修 day against Unix-second bounds
 * through its local midnight.
 */
#include "submit/submitdates.h"

#include "core/datecompare.h"

#include <QDate>
#include <QDateTime>

namespace
{
const QString dayFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

bool SubmitDates::isDate(const QString &text)
{
    // The length check rejects any extra text, so a day followed by a time (16 characters) reads
    // as no date.
    return text.size() == dayFormat.size() && QDate::fromString(text, dayFormat).isValid();
}

QString SubmitDates::preset(const QString &date)
{
    return isDate(date) ? date : QString();
}

QString SubmitDates::buttonText(const QString &date, const QString &periodText)
{
    return date + QLatin1Char(' ') + periodText;
}

QString SubmitDates::buttonTextOrEmpty(const QString &date, const QString &periodText)
{
    const QString text = buttonText(date, periodText);
    // Empty day and period give exactly one blank.
    return text == QLatin1String(" ") ? QString() : text;
}

QString SubmitDates::pickupRefusal(const QString &date, const QString &today, const QString &urgentDate)
{
    if (date.isEmpty())
        return QString();
    // Today is checked first, so a day before both today and the 加急日期 gets the today message. An
    // empty 加急日期 skips the second check.
    if (isFirstDateEarlier(date, today))
        return QStringLiteral("发货日期不得早于当前日期");
    if (!urgentDate.isEmpty() && isFirstDateEarlier(date, urgentDate))
        return QStringLiteral("发货日期不得早于加急日期");
    return QString();
}

bool SubmitDates::retouchViewingAllowed(const QString &date, qint64 earliest, qint64 latest)
{
    qint64 midnight = 0;
    // A text that is no date fails before midnight is read, so it is never allowed.
    return localMidnight(date, &midnight) && midnight >= earliest && midnight <= latest;
}

bool SubmitDates::localMidnight(const QString &date, qint64 *seconds)
{
    if (!isDate(date))
        return false;
    // Local time, as the server counts the bounds; a day whose midnight is skipped by a
    // daylight-saving change starts at the first hour it has.
    const QDateTime start = QDate::fromString(date, dayFormat).startOfDay();
    // A day with no valid start yields false rather than a bogus time.
    if (!start.isValid())
        return false;
    *seconds = start.toSecsSinceEpoch();
    return true;
}
