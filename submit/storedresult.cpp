/*
 * Decides whether a selection result whose reply was lost reached the server, from what a later
 * order search or order detail says. fromSearch reads the order's lock flag from its row in the
 * search. heldValues records the compared fields of a detail before a send. seen packs the lock
 * state and those values into a map, which lockedWhenSent and heldWhenSent read back. fromDetail
 * compares a later detail field by field with the sent form body, and fromLockAndDetail keeps only
 * a Stored verdict from it.
 */
#include "submit/storedresult.h"

#include "core/config.h"
#include "core/formbody.h"
#include "core/formpost.h"

namespace
{
// Counts and amounts come back as the server writes them ("50.50" for "50.5", "0" for nothing).
bool sameValue(const QString &held, const QString &sent)
{
    if (held == sent)
        return true;
    bool heldIsNumber = true;
    bool sentIsNumber = true;
    const double heldNumber = held.isEmpty() ? 0 : held.toDouble(&heldIsNumber);
    const double sentNumber = sent.isEmpty() ? 0 : sent.toDouble(&sentIsNumber);
    return heldIsNumber && sentIsNumber && heldNumber == sentNumber;
}

// Every result post carries these fields under the names the detail gives them back.
const char *const comparedKeys[]
    = { "morephotonumber", "activenumber", "freephotonumber1", "freephotonumber2", "freephotonumber3",
          "buynumber", "yqnumber", "designnum", "twosales", "one_price", "two_price", "role12" };

// The map keys that seen() writes and that lockedWhenSent and heldWhenSent read back.
const QString lockedKey = QStringLiteral("locked");
const QString heldKey = QStringLiteral("held");
} // namespace

QByteArray StoredResult::lockSearchBody()
{
    return orderSearch(
        orderSearchByNumber, Config::orderpayforkey, Config::shop_id, Config::manager_id, Config::super_id);
}

StoredResult::Verdict StoredResult::fromSearch(const QJsonObject &search, const QString &orderPhotoId)
{
    const std::optional<QJsonArray> rows = FormPost::arrayAt(search, { QStringLiteral("order") });
    // A reply without an "order" array, or an empty order number, gives Unknown.
    if (!rows || orderPhotoId.isEmpty())
        return Verdict::Unknown;
    for (const QJsonValue &value : *rows) {
        const QJsonObject row = value.toObject();
        // The first row whose number matches decides; later rows with the same number are never
        // read.
        if (FormPost::textOrNumber(row, QStringLiteral("order_photo_id")) != orderPhotoId)
            continue;
        // The desk reads the flag as text or number alike; only "1" and "0" say something.
        const QString lock = FormPost::textOrNumber(row, QStringLiteral("islock"));
        if (lock == QLatin1String("1"))
            return Verdict::Stored;
        if (lock == QLatin1String("0"))
            return Verdict::NotStored;
        // Any other flag, such as "" or "2", cannot tell.
        return Verdict::Unknown;
    }
    return Verdict::Unknown;
}

QJsonObject StoredResult::heldValues(const QJsonObject &detail)
{
    const QJsonObject order = detail.value(QStringLiteral("order")).toObject();
    QJsonObject held;
    // A key that is missing or not text or number is left out, and fromDetail then counts that key
    // as moved.
    for (const char *key : comparedKeys) {
        if (FormPost::holdsTextOrNumber(order, QLatin1String(key)))
            held.insert(QLatin1String(key), order.value(QLatin1String(key)));
    }
    return held;
}

QVariant StoredResult::seen(bool locked, const QJsonObject &heldBefore)
{
    return QVariantMap { { lockedKey, locked }, { heldKey, heldBefore } };
}

bool StoredResult::lockedWhenSent(const QVariant &seen)
{
    return seen.toMap().value(lockedKey).toBool();
}

QJsonObject StoredResult::heldWhenSent(const QVariant &seen)
{
    return seen.toMap().value(heldKey).toJsonObject();
}

StoredResult::Verdict StoredResult::fromDetail(
    const QJsonObject &detail, const QByteArray &sent, const QJsonObject &heldBefore)
{
    const QJsonValue orderValue = detail.value(QStringLiteral("order"));
    if (!orderValue.isObject())
        return Verdict::Unknown;
    const QJsonObject order = orderValue.toObject();
    bool differs = false;
    bool moved = false;
    for (const char *key : comparedKeys) {
        const QLatin1String name(key);
        const std::optional<QString> sentValue = FormBody::value(sent, key);
        // A key missing from the sent body or the detail makes the whole verdict Unknown, even
        // after another key was found to differ.
        if (!sentValue || !FormPost::holdsTextOrNumber(order, name))
            return Verdict::Unknown;
        if (!sameValue(FormPost::textOrNumber(order, name), *sentValue))
            differs = true;
        else if (!FormPost::holdsTextOrNumber(heldBefore, name)
            || !sameValue(FormPost::textOrNumber(heldBefore, name), *sentValue))
            moved = true;
    }
    // Example: sent one_price "50.5", detail "50.50", held before "40": the value moved, so
    // Stored. If every value was already held before, the verdict is Unknown.
    if (differs)
        return Verdict::NotStored;
    return moved ? Verdict::Stored : Verdict::Unknown;
}

StoredResult::Verdict StoredResult::fromLockAndDetail(
    const QJsonObject &detail, const QByteArray &sent, const QJsonObject &heldBefore)
{
    // A NotStored from the detail becomes Unknown here as well.
    return fromDetail(detail, sent, heldBefore) == Verdict::Stored ? Verdict::Stored : Verdict::Unknown;
}
