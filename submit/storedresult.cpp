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
} // namespace

QByteArray StoredResult::lockSearchBody()
{
    return orderSearch(
        orderSearchByNumber, Config::orderpayforkey, Config::shop_id, Config::manager_id, Config::super_id);
}

StoredResult::Verdict StoredResult::fromSearch(const QJsonObject &search, const QString &orderPhotoId)
{
    const std::optional<QJsonArray> rows = FormPost::arrayAt(search, { QStringLiteral("order") });
    if (!rows || orderPhotoId.isEmpty())
        return Verdict::Unknown;
    for (const QJsonValue &value : *rows) {
        const QJsonObject row = value.toObject();
        if (FormPost::textOrNumber(row, QStringLiteral("order_photo_id")) != orderPhotoId)
            continue;
        // The desk reads the flag as text or number alike; only "1" and "0" say something.
        const QString lock = FormPost::textOrNumber(row, QStringLiteral("islock"));
        if (lock == QLatin1String("1"))
            return Verdict::Stored;
        if (lock == QLatin1String("0"))
            return Verdict::NotStored;
        return Verdict::Unknown;
    }
    return Verdict::Unknown;
}

StoredResult::Verdict StoredResult::fromDetail(const QJsonObject &detail, const QByteArray &sent)
{
    const QJsonValue orderValue = detail.value(QStringLiteral("order"));
    if (!orderValue.isObject())
        return Verdict::Unknown;
    const QJsonObject order = orderValue.toObject();
    // Every result post carries these fields under the names the detail gives them back.
    static const char *const keys[]
        = { "morephotonumber", "activenumber", "freephotonumber1", "freephotonumber2", "freephotonumber3",
              "buynumber", "yqnumber", "designnum", "twosales", "one_price", "two_price", "role12" };
    bool differs = false;
    for (const char *key : keys) {
        const std::optional<QString> sentValue = FormBody::value(sent, key);
        if (!sentValue || !FormPost::holdsTextOrNumber(order, QLatin1String(key)))
            return Verdict::Unknown;
        if (!sameValue(FormPost::textOrNumber(order, QLatin1String(key)), *sentValue))
            differs = true;
    }
    return differs ? Verdict::NotStored : Verdict::Stored;
}

StoredResult::Verdict StoredResult::fromLockAndDetail(const QJsonObject &detail, const QByteArray &sent)
{
    return fromDetail(detail, sent) == Verdict::Stored ? Verdict::Stored : Verdict::Unknown;
}
