#pragma once

#include "photos/product.h"
#include "submit/submissionform.h"

#include <QList>
#include <QString>

// The checks of a submission, shared by its three paths. Each returns the text of the "警告"
// box that stops the submission, or an empty text when the form passes.
class SubmissionChecks
{
public:
    // The names of the goods lines whose quantity is exactly "0", in list order, joined by "、".
    static QString zeroQuantityNames(const QList<Product> &products);
    static QString zeroQuantityRefusal(const QList<Product> &products);
    // 购买精修张数 and 对比片选中张数 where the shop makes them compulsory.
    static QString requiredCountsRefusal(const SubmissionForm &form);
    // The checks before the result post. An empty emptyAmountText skips the check that
    // 本次选片金额 is filled in (the express path has none).
    static QString resultRefusal(const SubmissionForm &form, const QString &emptyAmountText);

    // An amount of money in whole fen: digits with at most two decimals, an optional sign;
    // the empty text is 0. False for anything else.
    static bool amountInFen(const QString &text, qint64 *fen);
};
