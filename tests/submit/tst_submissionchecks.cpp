/*
 * Unit tests of the pure checks in SubmissionChecks: the zero-quantity product refusal, the
 * required retouch and compared counts that Config switches turn on, the result checks applied in
 * a fixed order, and the parsing of amount text into integer fen. Most form cases start from
 * passingForm(), which clears every check while the switches are on, and change only the fields a
 * case is about. The returned refusal text therefore names the first failing check. init() puts
 * the three switches back to "1" before each test, because requiredCounts writes them globally and
 * they would otherwise leak into later tests.
 */
#include "core/config.h"
#include "submit/submissionchecks.h"

#include <QtTest>

namespace
{
// Builds a product with only a name and a quantity text. Every other field keeps its default.
Product line(const QString &name, const QString &amount)
{
    Product product;
    product.goodname = name;
    product.goodamount = amount;
    return product;
}

// A form that passes every check with every switch on.
SubmissionForm passingForm()
{
    SubmissionForm form;
    // The counts are non-empty, so requiredCountsRefusal passes with both switches on. "0" for
    // bought raw is still a filled value.
    form.boughtRetouch = QStringLiteral("10");
    form.compareSelected = QStringLiteral("6");
    form.boughtRaw = QStringLiteral("0");
    form.selectionAmount = QStringLiteral("150");
    // Here 100 + 50 equals the selection amount of 150, which the sum check requires while
    // isTwoBuy is "1".
    form.currentAmount = QStringLiteral("100");
    form.repurchaseAmount = QStringLiteral("50");
    // A non-empty date satisfies the micro-video check, which applies because isWyx is "1".
    form.microVideoDate = QStringLiteral("2025-06-15");
    form.isWyx = QStringLiteral("1");
    form.isTwoBuy = QStringLiteral("1");
    return form;
}
} // namespace

class TestSubmissionChecks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void zeroQuantityNames();
    void requiredCounts_data();
    void requiredCounts();
    void resultChecksInOrder_data();
    void resultChecksInOrder();
    void emptyAmountCheckOnlyWhereAsked();
    void amountsInFen_data();
    void amountsInFen();
};

void TestSubmissionChecks::init()
{
    // Chained assignment: all three switches become "1".
    Config::showbuyjx = Config::showdbpxz = Config::showbuymd = QStringLiteral("1");
}

void TestSubmissionChecks::zeroQuantityNames()
{
    // Only the exact text "0" counts as zero. "00" for 水晶 and the empty quantity of 电子相册 are not
    // named. The names are joined with 、 in list order.
    const QList<Product> goods { line(QStringLiteral("相册"), QStringLiteral("0")),
        line(QStringLiteral("油画框"), QStringLiteral("1")),
        line(QStringLiteral("摆台"), QStringLiteral("0")), line(QStringLiteral("电子相册"), QString()),
        line(QStringLiteral("水晶"), QStringLiteral("00")) };
    QCOMPARE(SubmissionChecks::zeroQuantityNames(goods), QStringLiteral("相册、摆台"));
    QCOMPARE(
        SubmissionChecks::zeroQuantityRefusal(goods), QStringLiteral("产品 相册、摆台 数量为0，请重新设置"));
    // An empty list and a list with no zero quantity both give an empty refusal, which callers can
    // treat as "go on".
    QCOMPARE(SubmissionChecks::zeroQuantityRefusal({}), QString());
    QCOMPARE(SubmissionChecks::zeroQuantityRefusal({ line(QStringLiteral("相册"), QStringLiteral("2")) }),
        QString());
}

void TestSubmissionChecks::requiredCounts_data()
{
    QTest::addColumn<QString>("bought");
    QTest::addColumn<QString>("compared");
    QTest::addColumn<QString>("buyjx");
    QTest::addColumn<QString>("dbpxz");
    QTest::addColumn<QString>("refusal");
    // A compared count of "0" passes. Only empty or blank text counts as missing.
    QTest::newRow("both filled") << "3"
                                 << "0"
                                 << "1"
                                 << "1" << QString();
    // Blanks alone count as missing, so the count text is trimmed before it is tested.
    QTest::newRow("bought blanks only") << "  "
                                        << "2"
                                        << "1"
                                        << "1"
                                        << "请输入购买精修张数！";
    // With both counts empty, only the bought-count refusal comes back: that check runs first and
    // the function stops there.
    QTest::newRow("bought before compared") << ""
                                            << ""
                                            << "1"
                                            << "1"
                                            << "请输入购买精修张数！";
    QTest::newRow("compared missing") << "3"
                                      << ""
                                      << "1"
                                      << "1"
                                      << "请输入对比片选中张数！";
    // With buyjx "0" and dbpxz empty, neither count is demanded, although both are empty. So an
    // empty switch does not turn the compared check on here.
    QTest::newRow("switches off") << ""
                                  << ""
                                  << "0"
                                  << "" << QString();
}

void TestSubmissionChecks::requiredCounts()
{
    QFETCH(QString, bought);
    QFETCH(QString, compared);
    QFETCH(QString, buyjx);
    QFETCH(QString, dbpxz);
    QFETCH(QString, refusal);
    Config::showbuyjx = buyjx;
    Config::showdbpxz = dbpxz;
    SubmissionForm form = passingForm();
    form.boughtRetouch = bought;
    form.compareSelected = compared;
    QCOMPARE(SubmissionChecks::requiredCountsRefusal(form), refusal);
}

void TestSubmissionChecks::resultChecksInOrder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("passes") << "" << QString();
    // Each row also applies the breaking changes of every later check. The expected text therefore
    // proves precedence: micro-video date, then the empty amount, then the raw count, then the
    // sum.
    QTest::newRow("micro-video date first") << "wyx,amount,raw,sum"
                                            << "请选择微影像日期";
    QTest::newRow("then the amount") << "amount,raw,sum"
                                     << "请填写二销总额";
    QTest::newRow("then the raw count") << "raw,sum"
                                        << "请填写购买毛底张数";
    QTest::newRow("then the sum") << "sum"
                                  << "当消金额加复购金额必须等于本次选片金额！";
    // The sum must match exactly. This holds for 0.1 + 0.2 against 0.3 (10 + 20 = 30 fen), even
    // though it fails in binary floating point.
    QTest::newRow("0.1 + 0.2 = 0.3") << "tenths" << QString();
    // 100 + 50.5 is 150.5, one half short of nothing: it exceeds 150, so the sum check refuses it.
    QTest::newRow("100 + 50.5 against 150") << "half"
                                            << "当消金额加复购金额必须等于本次选片金额！";
    // Empty current and repurchase amounts count as 0 fen, and 0 + 0 matches a selection amount of
    // "0".
    QTest::newRow("empty splits against 0") << "zero" << QString();
    // A badly formatted amount is refused by its own field's message, not by the sum check.
    // "50.005" names the repurchase field and "1e2" names the current amount.
    QTest::newRow("three decimals") << "fine"
                                    << "复购金额格式不正确，最多两位小数";
    QTest::newRow("exponent") << "exponent"
                              << "当消金额格式不正确，最多两位小数";
    // With isTwoBuy "0" the sum check is skipped, though the selection amount "1501" no longer
    // matches 100 + 50.
    QTest::newRow("two-buy off") << "sum,off" << QString();
}

void TestSubmissionChecks::resultChecksInOrder()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    SubmissionForm form = passingForm();
    // SkipEmptyParts makes the empty change of the "passes" row an empty list, so passingForm()
    // goes in unchanged.
    const QStringList changes = change.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (changes.contains(QLatin1String("wyx")))
        form.microVideoDate.clear();
    // The append runs before the clear below. In a row listing both "sum" and "amount", the field
    // ends empty and the empty-amount check fires instead of the sum.
    if (changes.contains(QLatin1String("sum")))
        form.selectionAmount += QLatin1Char('1');
    if (changes.contains(QLatin1String("amount")))
        form.selectionAmount.clear();
    if (changes.contains(QLatin1String("raw")))
        form.boughtRaw.clear();
    if (changes.contains(QLatin1String("off")))
        form.isTwoBuy = QStringLiteral("0");
    if (changes.contains(QLatin1String("tenths"))) {
        form.currentAmount = QStringLiteral("0.1");
        form.repurchaseAmount = QStringLiteral("0.2");
        form.selectionAmount = QStringLiteral("0.3");
    }
    if (changes.contains(QLatin1String("half")))
        form.repurchaseAmount = QStringLiteral("50.5");
    if (changes.contains(QLatin1String("zero"))) {
        form.currentAmount.clear();
        form.repurchaseAmount.clear();
        form.selectionAmount = QStringLiteral("0");
    }
    if (changes.contains(QLatin1String("fine")))
        form.repurchaseAmount = QStringLiteral("50.005");
    if (changes.contains(QLatin1String("exponent")))
        form.currentAmount = QStringLiteral("1e2");
    // The second argument is the refusal used for an empty selection amount. Passing the two-sales
    // wording makes "then the amount" return exactly that text.
    QCOMPARE(SubmissionChecks::resultRefusal(form, QStringLiteral("请填写二销总额")), refusal);
}

void TestSubmissionChecks::emptyAmountCheckOnlyWhereAsked()
{
    SubmissionForm form = passingForm();
    // Two-buy is off, so the only check the empty selection amount can trip is the empty-amount
    // one driven by the second argument.
    form.isTwoBuy = QStringLiteral("0");
    form.selectionAmount.clear();
    QCOMPARE(SubmissionChecks::resultRefusal(form, QStringLiteral("请填写本次选片金额")),
        QStringLiteral("请填写本次选片金额"));
    // A null refusal text switches the empty-amount check off, so the same form passes.
    QCOMPARE(SubmissionChecks::resultRefusal(form, QString()), QString());
}

void TestSubmissionChecks::amountsInFen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("fen");
    // Empty text is valid and worth 0 fen, which is why empty splits pass the sum check above.
    QTest::newRow("empty") << "" << true << qint64(0);
    QTest::newRow("whole") << "150" << true << qint64(15000);
    // "50.5" reads as 50 yuan and 5 tenths, 50 × 100 + 50 = 5050 fen. One decimal is scaled as
    // tenths, not as fen.
    QTest::newRow("one decimal") << "50.5" << true << qint64(5050);
    QTest::newRow("two decimals") << "0.07" << true << qint64(7);
    // A point at either end is accepted: "12." is 1200 fen and ".5" is 50 fen.
    QTest::newRow("trailing point") << "12." << true << qint64(1200);
    QTest::newRow("leading point") << ".5" << true << qint64(50);
    // The sign applies to the whole value: "-3.20" gives −320, not −300 + 20.
    QTest::newRow("negative") << "-3.20" << true << qint64(-320);
    // Surrounding blanks are trimmed before parsing.
    QTest::newRow("blanks around") << " 8 " << true << qint64(800);
    // Every invalid case returns false. Its fen value is not checked, so these rows only fix the
    // rejection.
    QTest::newRow("three decimals") << "1.234" << false << qint64(0);
    QTest::newRow("exponent") << "1e3" << false << qint64(0);
    QTest::newRow("point alone") << "." << false << qint64(0);
    QTest::newRow("sign alone") << "-" << false << qint64(0);
    QTest::newRow("comma") << "1,5" << false << qint64(0);
    // Fourteen whole digits are refused even without a decimal part.
    QTest::newRow("too many digits") << "12345678901234" << false << qint64(0);
}

void TestSubmissionChecks::amountsInFen()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, fen);
    // Starts at −1, so a valid case proves the function wrote the output rather than leaving it
    // alone.
    qint64 got = -1;
    QCOMPARE(SubmissionChecks::amountInFen(text, &got), valid);
    if (valid)
        QCOMPARE(got, fen);
}

QTEST_GUILESS_MAIN(TestSubmissionChecks)
#include "tst_submissionchecks.moc"
