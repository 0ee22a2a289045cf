#include "submit/storedresult.h"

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

bool StoredResult::holds(const QJsonObject &detail, const SubmissionForm &sent)
{
    const QJsonObject order = detail.value(QStringLiteral("order")).toObject();
    const auto text = [&order](const char *key) { return FormPost::text(order, QLatin1String(key)); };
    if (text("islock") != QLatin1String("1"))
        return false;
    if (!sent.locked)
        return true;
    const struct {
        const char *key;
        const QString &value;
    } values[] = {
        { "morephotonumber", sent.boughtRetouch },
        { "activenumber", sent.freeRetouch },
        { "freephotonumber1", sent.blessing },
        { "freephotonumber2", sent.idPhotos },
        { "freephotonumber3", sent.sponsored },
        { "buynumber", sent.boughtRaw },
        { "yqnumber", sent.compareSelected },
        { "designnum", sent.designPages },
        { "twosales", sent.selectionAmount },
        { "one_price", sent.currentAmount },
        { "two_price", sent.repurchaseAmount },
        { "role12", sent.selectorId },
    };
    for (const auto &value : values) {
        if (!order.contains(QLatin1String(value.key)) || !sameValue(text(value.key), value.value))
            return false;
    }
    return true;
}
