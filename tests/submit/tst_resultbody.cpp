/*
 * Checks that ResultBody::build turns a SubmissionForm and the Config identifiers into a
 * percent-encoded body of name=value fields joined by '&', in the order of
 * ResultBody::selectionResult(). The golden rows fix the whole body for lock and urgency cases.
 * The other tests look at single rules: empty dates sent as 0, an empty period id left out, choice
 * codes and flags, and escaping of reserved and non-ASCII characters. StandinProcess::fields
 * splits a body back into decoded name/value pairs, so the expected texts hold plain values.
 * initTestCase sets the Config statics once, and every test relies on them.
 */
#include "core/config.h"
#include "submit/resultbody.h"
#include "submitfixture.h"
#include "testutils.h"

#include <QtTest>

namespace
{
// The window's form (filledForm()) with every date held, a micro-video date, bigger counts and
// amounts, and choices in another order, so that each field has a value of its own.
SubmissionForm everyFieldForm()
{
    // Fields not set below keep filledForm()'s values, which give the golden rows
    // morephotonumber=10, designnum=30 and CompareDate=2025-06-10.
    SubmissionForm form = filledForm();
    form.sponsored = QStringLiteral("0");
    form.boughtRaw = QStringLiteral("5");
    form.selectionAmount = QStringLiteral("1500.50");
    form.currentAmount = QStringLiteral("1000");
    form.repurchaseAmount = QStringLiteral("500.5");
    form.fetchTimeTxt = QStringLiteral("09:00-12:00");
    form.checkBoardButtonText.clear();
    form.preciseRepairDate = QStringLiteral("2025-06-12");
    form.preciseRepairTimeId = QStringLiteral("3");
    form.microVideoDate = QStringLiteral("2025-06-15");
    // The three choices are set to different values so each code shows separately: ThirdChoice
    // gives good_type=2, FirstChoice gives islook_effect=3, and SecondChoice gives kjxway=1.
    form.goodType = SubmissionForm::ThirdChoice;
    form.lookEffect = SubmissionForm::FirstChoice;
    form.retouchViewing = SubmissionForm::SecondChoice;
    // express false is sent as isems=0; choicesAndFlags shows that true gives 2.
    form.express = false;
    // The counts set below match these lists, three final and two deleted paths, and are sent as
    // finalpicnum=3 and deletepicnum=2.
    form.finalPicPaths = QStringLiteral("1.jpg,2.jpg,3.jpg");
    form.deletePicPaths = QStringLiteral("a.jpg,b.jpg");
    // Sent as lastpic=40 and lastrepairpic=5, and only when the form is not locked.
    form.rawImageNum = 40;
    form.otherImageNum = 5;
    form.finalImageNum = 3;
    form.deletedImageNum = 2;
    form.fineFileNum = 3;
    return form;
}
} // namespace

class TestResultBody : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void golden_data();
    void golden();
    void emptyDatesSendZero();
    void dateWithoutPeriodIdLeavesTheIdOut();
    void choicesAndFlags_data();
    void choicesAndFlags();
    void valuesArePercentEncoded();
};

void TestResultBody::initTestCase()
{
    // The '&' in the token lets valuesArePercentEncoded see it sent as %26.
    Config::token = QStringLiteral("tok&en");
    Config::order_id = QStringLiteral("5001");
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
    Config::manager_id = QStringLiteral("1001");
    Config::order_sample_infoid = QStringLiteral("8001");
}

void TestResultBody::golden_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("urgency");
    QTest::addColumn<QString>("expected");

    const QString head = QStringLiteral(
        "token=tok&en|order_photo_id=5001|shopid=101|morephotonumber=10|activenumber=20|freephotonumber1=2|"
        "freephotonumber2=4|freephotonumber3=0|buynumber=5|yqnumber=6|designnum=30|companyid=9|uid=1001|"
        "order_sample_infoid=8001|");
    // These two fields are dropped from the body when the form is locked.
    const QString counts = QStringLiteral("lastpic=40|lastrepairpic=5|");
    // Dropped when urgencyState is 1. getphotoareaid also goes when fetchTimeTxt is empty (see
    // emptyDatesSendZero).
    const QString pickup = QStringLiteral("getphotodate=2025-06-20|getphotoareaid=1|");
    // t_movie_time comes from microVideoDate, CompareDate and kanbanareaid from the check-board
    // date and period, and checktruing and kanjingxiuareaid from the precise-repair date and
    // period.
    const QString tail = QStringLiteral(
        "t_movie_time=2025-06-15|CompareDate=2025-06-10|kanbanareaid=2|checktruing=2025-06-12|"
        "kanjingxiuareaid=3|type=0|isurgentphoto=1|good_type=2|islook_effect=3|kjxway=1|isems=0|"
        "finalpicpaths=1.jpg,2.jpg,3.jpg|finalpicnum=3|deletepicpaths=a.jpg,b.jpg|deletepicnum=2|"
        "twosales=1500.50|one_price=1000|two_price=500.5|role12=12|fwqlc_num=3");
    // Urgency 2 and urgency 0 give the same body; only 1 removes the pick-up fields.
    QTest::newRow("unlocked, some urgent") << false << 2 << head + counts + pickup + tail;
    QTest::newRow("locked: no photo counts") << true << 2 << head + pickup + tail;
    QTest::newRow("all urgent: no pick-up date") << false << 1 << head + counts + tail;
    QTest::newRow("none urgent") << false << 0 << head + counts + pickup + tail;
}

void TestResultBody::golden()
{
    QFETCH(bool, locked);
    QFETCH(int, urgency);
    QFETCH(QString, expected);
    SubmissionForm form = everyFieldForm();
    form.locked = locked;
    form.urgencyState = urgency;
    QStringList got;
    // Parsing the body back into fields lets the comparison use decoded values joined by '|', so
    // '&' in the token can't be confused with a separator.
    const auto fields = StandinProcess::fields(ResultBody::build(ResultBody::selectionResult(), form));
    for (const auto &field : fields)
        got.append(field.first + QLatin1Char('=') + field.second);
    QCOMPARE(got.join(QLatin1Char('|')), expected);
    // 38 is the field count of the fullest row: 14 head, 2 count, 2 pick-up and 20 tail fields.
    QCOMPARE(ResultBody::selectionResult().size(), 38);
}

void TestResultBody::emptyDatesSendZero()
{
    SubmissionForm form = everyFieldForm();
    form.checkBoardDate.clear();
    // A period id is set while its date is empty, to show that both are sent as 0.
    form.checkBoardTimeId = QStringLiteral("2");
    form.preciseRepairDate.clear();
    form.fetchTimeTxt.clear();
    form.microVideoDate.clear();
    const QByteArray body = ResultBody::build(ResultBody::selectionResult(), form);
    QVERIFY(body.contains(
        "&getphotodate=2025-06-20&CompareDate=0&kanbanareaid=0&checktruing=0&kanjingxiuareaid=0&"));
    QVERIFY(!body.contains("getphotoareaid"));
    QVERIFY(!body.contains("t_movie_time"));
}

void TestResultBody::dateWithoutPeriodIdLeavesTheIdOut()
{
    SubmissionForm form = everyFieldForm();
    // The date stays set, so CompareDate is sent while kanbanareaid is dropped, not zeroed.
    form.checkBoardTimeId.clear();
    const QByteArray body = ResultBody::build(ResultBody::selectionResult(), form);
    QVERIFY(body.contains("&CompareDate=2025-06-10&checktruing=2025-06-12&"));
    QVERIFY(!body.contains("kanbanareaid"));
}

void TestResultBody::choicesAndFlags_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typeValue");
    QTest::addColumn<QString>("emsValue");
    // NoChoice sends each choice field with an empty value, not leaving it out; the lookup below
    // would return "<missing>" for an absent field.
    QTest::newRow("none checked") << int(SubmissionForm::NoChoice) << false << QString() << "0"
                                  << "0";
    QTest::newRow("first") << int(SubmissionForm::FirstChoice) << true << "3"
                           << "1"
                           << "2";
    QTest::newRow("second") << int(SubmissionForm::SecondChoice) << false << "1"
                            << "0"
                            << "0";
    QTest::newRow("third") << int(SubmissionForm::ThirdChoice) << true << "2"
                           << "1"
                           << "2";
}

void TestResultBody::choicesAndFlags()
{
    QFETCH(int, choice);
    QFETCH(bool, set);
    QFETCH(QString, code);
    QFETCH(QString, typeValue);
    QFETCH(QString, emsValue);
    SubmissionForm form = everyFieldForm();
    // All three choices take the same value, so one code column checks all of them: First gives 3,
    // Second gives 1, Third gives 2.
    form.goodType = form.lookEffect = form.retouchViewing = choice;
    // partlySelected drives type (1 or 0) and express drives isems (2 or 0).
    form.partlySelected = form.express = set;
    const auto fields = StandinProcess::fields(ResultBody::build(ResultBody::selectionResult(), form));
    const auto value = [&fields](const QString &name) {
        for (const auto &field : fields) {
            if (field.first == name)
                return field.second;
        }
        return QStringLiteral("<missing>");
    };
    QCOMPARE(value(QStringLiteral("good_type")), code);
    QCOMPARE(value(QStringLiteral("islook_effect")), code);
    QCOMPARE(value(QStringLiteral("kjxway")), code);
    QCOMPARE(value(QStringLiteral("type")), typeValue);
    QCOMPARE(value(QStringLiteral("isems")), emsValue);
}

void TestResultBody::valuesArePercentEncoded()
{
    SubmissionForm form = everyFieldForm();
    // The design-page value carries "&lastpic=999". If it were not escaped, it would add a second
    // lastpic field.
    form.designPages = QStringLiteral("3&lastpic=999");
    form.finalPicPaths = QStringLiteral("婚纱 1.jpg,a+b=c.jpg");
    const QByteArray body = ResultBody::build(ResultBody::selectionResult(), form);
    QVERIFY(body.startsWith("token=tok%26en&order_photo_id=5001&"));
    QVERIFY(body.contains("&designnum=3%26lastpic%3D999&"));
    // The escaped value holds "lastpic%3D", so the single match is the real lastpic field.
    QCOMPARE(body.count("lastpic="), 1);
    // Non-ASCII text goes out as its UTF-8 bytes, and the space, comma, '+' and '=' are escaped as
    // %20, %2C, %2B and %3D.
    QVERIFY(body.contains("&finalpicpaths=%E5%A9%9A%E7%BA%B1%201.jpg%2Ca%2Bb%3Dc.jpg&"));
}

QTEST_GUILESS_MAIN(TestResultBody)
#include "tst_resultbody.moc"
