/*
 * Checks a selection result before it is sent. Each refusal function returns the message to show,
 * or an empty string when the input passes, and the first failing check in its fixed order gives
 * the message.
 */
#include "submit/submissionchecks.h"

#include "core/config.h"
#include "core/fen.h"

QString SubmissionChecks::zeroQuantityNames(const QList<Product> &products)
{
    QStringList names;
    for (const Product &line : products) {
        // Only the exact text "0" counts; "0.0" or an empty amount does not.
        if (line.goodamount == QLatin1String("0"))
            names.append(line.goodname);
    }
    // Empty when no product has quantity "0".
    return names.join(QStringLiteral("、"));
}

QString SubmissionChecks::zeroQuantityRefusal(const QList<Product> &products)
{
    const QString names = zeroQuantityNames(products);
    if (names.isEmpty())
        return QString();
    return QStringLiteral("产品 ") + names + QStringLiteral(" 数量为0，请重新设置");
}

QString SubmissionChecks::requiredCountsRefusal(const SubmissionForm &form)
{
    // Whitespace alone counts as empty, and each field is required only when its setting is "1".
    if (form.boughtRetouch.trimmed().isEmpty() && Config::showbuyjx == QLatin1String("1"))
        return QStringLiteral("请输入购买精修张数！");
    if (form.compareSelected.trimmed().isEmpty() && Config::showdbpxz == QLatin1String("1"))
        return QStringLiteral("请输入对比片选中张数！");
    return QString();
}

QString SubmissionChecks::resultRefusal(const SubmissionForm &form, const QString &emptyAmountText)
{
    if (form.isWyx == QLatin1String("1") && form.microVideoDate.isEmpty())
        return QStringLiteral("请选择微影像日期");
    // An empty emptyAmountText turns this check off.
    if (!emptyAmountText.isEmpty() && form.selectionAmount.isEmpty())
        return emptyAmountText;
    if (form.boughtRaw.isEmpty() && Config::showbuymd == QLatin1String("1"))
        return QStringLiteral("请填写购买毛底张数");
    if (form.isTwoBuy == QLatin1String("1")) {
        // Compared in whole fen: as doubles, 0.1 + 0.2 would not equal 0.3.
        const struct {
            const QString &text;
            const char *label;
        } amounts[] = { { form.currentAmount, "当消金额" }, { form.repurchaseAmount, "复购金额" },
            { form.selectionAmount, "本次选片金额" } };
        // Example: "0.1" and "0.2" give 10 and 20 fen, which add up to the 30 fen of "0.3".
        qint64 fen[3] = {};
        for (int i = 0; i < 3; ++i) {
            if (!amountInFen(amounts[i].text, &fen[i]))
                return QString::fromUtf8(amounts[i].label) + QStringLiteral("格式不正确，最多两位小数");
        }
        if (fen[0] + fen[1] != fen[2])
            return QStringLiteral("当消金额加复购金额必须等于本次选片金额！");
    }
    return QString();
}

bool SubmissionChecks::amountInFen(const QString &text, qint64 *fen)
{
    const std::optional<qint64> value = Fen::strictFromText(text);
    // On failure *fen is left as it was.
    if (value)
        *fen = *value;
    return value.has_value();
}
