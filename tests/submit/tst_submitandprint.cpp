#include "changes/Calendar/schedulewidget.h"
#include "core/calendarpicker.h"
#include "core/config.h"
#include "core/dirserver.h"
#include "core/slottext.h"
#include "delivery/setproexpress.h"
#include "delivery/settingemsdialog.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "submit/deletionrecord.h"
#include "submit/sheetwindow.h"
#include "submit/submitandprint.h"
#include "submitfixture.h"
#include "testutils.h"
#include "unremovable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace
{
// A product with name, quantity text and urgent flag. rowsFollowTheUrgentGoods varies only the
// flag.
Product line(const QString &name, const QString &amount, const QString &urgent)
{
    Product product;
    product.goodname = name;
    product.goodamount = amount;
    product.isurgent = urgent;
    return product;
}

// Formats in yyyy-MM-dd, the form the posts carry, so today(14) can be compared with a posted
// getphotodate directly.
QString today(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// All eleven shop switch names. init() sets each one to "1" through switchNamed, and tests name a
// single switch to change.
const QStringList allSwitches { "showkjxway", "showiskxg", "showgoodtype", "showbuyjx", "showbuymd",
    "showdbpxz", "showdesign", "showgivejx", "showwzf", "showidphoto", "showsupport" };

QString *switchNamed(const QString &name)
{
    static const QMap<QString, QString *> switches { { "showkjxway", &Config::showkjxway },
        { "showiskxg", &Config::showiskxg }, { "showgoodtype", &Config::showgoodtype },
        { "showbuyjx", &Config::showbuyjx }, { "showbuymd", &Config::showbuymd },
        { "showdbpxz", &Config::showdbpxz }, { "showdesign", &Config::showdesign },
        { "showgivejx", &Config::showgivejx }, { "showwzf", &Config::showwzf },
        { "showidphoto", &Config::showidphoto }, { "showsupport", &Config::showsupport } };
    // value() gives nullptr for a name outside the map, and callers dereference the result. Names
    // must therefore come from allSwitches.
    return switches.value(name);
}

// A detail reply that fills the whole form of an unlocked order.
QJsonObject fullDetail()
{
    // The edit flags are the number 1. A later row shows the text "1" counts as 0 for editfahuo.
    // Each period is an object with timeTxt and timeId, and the date buttons show date, a space,
    // then timeTxt.
    return QJsonObject {
        { "code", "1" },
        { "editfahuo", 1 },
        { "editkanban", 1 },
        { "editkanjingxiu", 1 },
        { "isprintdelwarn", "1" },
        { "isxps", "1" },
        { "role12data",
            QJsonArray { QJsonObject { { "id", "12" }, { "name", "秦选片" } },
                QJsonObject { { "id", "15" }, { "name", "韩选片" } } } },
        { "shop_set", QJsonObject { { "iswyx", "0" }, { "is_two_buy", "1" } } },
        { "order",
            QJsonObject { { "role12", "15" }, { "checktruing", "2025-06-12" },
                { "kanjinxiuarea", QJsonObject { { "timeTxt", "14:00-17:00" }, { "timeId", "2" } } },
                { "isurgenttime", "2025-06-08" }, { "comparedate", "2025-06-10" },
                { "kanbanarea", QJsonObject { { "timeTxt", "09:00-12:00" }, { "timeId", "1" } } },
                { "t_movie_time", "2025-06-15" }, { "activenumber", "20" }, { "freephotonumber1", "2" },
                { "freephotonumber2", "4" }, { "freephotonumber3", "1" }, { "designnum", "30" },
                { "buynumber", "5" }, { "yqnumber", "6" }, { "one_price", "100" }, { "two_price", "50" },
                { "twosales", "150" }, { "totaltwosales", "3680.00" }, { "pickuptime", "2025-06-20" },
                { "getphotoarea", QJsonObject { { "timeTxt", "18:00-20:00" }, { "timeId", "3" } } },
                { "morephotonumber", "10" }, { "isurgentphoto", "1" }, { "kjxway", "1" },
                { "islook_effect", "2" }, { "good_type", "3" }, { "pickuptype", "0" }, { "type", "0" } } },
    };
}

// Works on a copy. An undefined value removes the key from the order and anything else replaces
// it, so nested withOrder calls build one variant step by step.
QJsonObject withOrder(QJsonObject detail, const QString &key, const QJsonValue &value)
{
    QJsonObject order = detail.value("order").toObject();
    if (value.isUndefined())
        order.remove(key);
    else
        order.insert(key, value);
    detail.insert("order", order);
    return detail;
}

// The same rule as withOrder, applied to the detail's top level.
QJsonObject with(QJsonObject detail, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        detail.remove(key);
    else
        detail.insert(key, value);
    return detail;
}
} // namespace

// Also inherits the fixture, whose members (m_server, m_boxes, m_order, open and the other
// helpers) the tests use.
class TestSubmitandPrint : public QObject, SubmitandPrintFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowsFollowTheShopSwitches_data();
    void rowsFollowTheShopSwitches();
    void rowsFollowTheUrgentGoods_data();
    void rowsFollowTheUrgentGoods();
    void constructionState();
    void countsFromTheOrderFolder();
    void scaledMinimumSizes();
    void detailIntoTheForm_data();
    void detailIntoTheForm();
    void keepsTheSizeItsOpenerSets_data();
    void keepsTheSizeItsOpenerSets();
    void failedDetailKeepsSubmittingOff_data();
    void failedDetailKeepsSubmittingOff();
    void lockedOrderDisablesTheInputs();

    void submissionPostsCleansUpAndLocks();
    void checksStopTheSubmission_data();
    void checksStopTheSubmission();
    void emptyHourDatesAreCleared();
    void lockedOrderSkipsTheGoodsChecks();
    void resultRefusedOrDeclined_data();
    void resultRefusedOrDeclined();
    void cleanUpNamesFilesLeft();
    void oneSubmissionAtATime();
    void closingWhileTheResultIsOnItsWay_data();
    void closingWhileTheResultIsOnItsWay();
    void brokenRequestGivesTheButtonsBack_data();
    void brokenRequestGivesTheButtonsBack();
    void failedFollowUpRetriesOnlyTheDetail();
    void expressNeedsAnAddress_data();
    void expressNeedsAnAddress();
    void deletionRecordRefusalIsLogged();
    void microVideoDateFromThePicker();
    void deliveryRadios();
    void deletionRecordOutlivesTheWindow();
    void schedulePickers_data();
    void schedulePickers();
    void pickersOpenOnTheHeldDay_data();
    void pickersOpenOnTheHeldDay();
};

void TestSubmitandPrint::init()
{
    // The fixture's set-up runs first, and its Config values are then overridden for this file's
    // tests.
    setUp();
    Config::isPrintDelWarn = false;
    Config::scaleDpi = 1.0;
    for (const QString &name : allSwitches)
        *switchNamed(name) = "1";
    ProductData::m_products = { line("水晶相册", "1", "0"), line("实木摆台", "2", "1") };
    ProductData::product_urgentdate.clear();
    QList<QPair<QString, QByteArray>> files;
    // Seven raw files and three finished ones. countsFromTheOrderFolder expects rawImageNum 7 and
    // finalImageNum 3 from these.
    for (int i = 1; i <= 7; ++i)
        files.append({ QStringLiteral("照片/%1.jpg").arg(i), "raw" });
    for (const char *name : { "1.jpg", "2.jpg", "3.jpg" })
        files.append({ QStringLiteral("成品/") + name, "fine" });
    // A mix that tests the rejected folder's filtering. Only A.JPG and b.jpg appear in
    // deletePicPaths, as "a.jpg,b.jpg". The Thumbs file, the backup, the hidden file and the one
    // in a subfolder are left out of the list, yet the accepted submission removes them all.
    for (const char *name : { "A.JPG", "b.jpg", "Thumbs.db", "c.jpg.bak", ".hidden.jpg", "旧/d.jpg" })
        files.append({ QStringLiteral("汰片/") + QString::fromUtf8(name), "rejected" });
    makeOrderFolder(files);
}

void TestSubmitandPrint::cleanup()
{
    tearDown();
}

void TestSubmitandPrint::rowsFollowTheShopSwitches_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("only");
    QTest::addColumn<bool>("hidden");
    // "0" hides a switch's rows, but an empty switch shows them like "1". The last two rows set
    // one switch to "0" and expect only its own rows hidden.
    QTest::newRow("all \"0\"") << "0" << QString() << true;
    QTest::newRow("all empty") << "" << QString() << false;
    QTest::newRow("all \"1\"") << "1" << QString() << false;
    QTest::newRow("only 购买精修 \"0\"") << "0"
                                         << "showbuyjx" << true;
    QTest::newRow("only 设计版 \"0\"") << "0"
                                       << "showdesign" << true;
}

void TestSubmitandPrint::rowsFollowTheShopSwitches()
{
    QFETCH(QString, value);
    QFETCH(QString, only);
    QFETCH(bool, hidden);
    const QMap<QString, QStringList> rows { { "showkjxway", { "gb_kjxway" } },
        { "showiskxg", { "kxggroupbox" } }, { "showgoodtype", { "gb_cplx" } },
        { "showbuyjx", { "lb_buyBoardLineEdit", "buyBoardLineEdit" } },
        { "showbuymd", { "lb_originPhotoNum", "originPhotoNum" } },
        { "showdbpxz", { "lb_yangQianLineEd", "yangQianLineEd" } },
        { "showdesign", { "lb_designnumLineEdit", "designnumLineEdit" } },
        { "showgivejx", { "lb_giveBoardLineEdit", "giveBoardLineEdit" } },
        { "showwzf", { "lb_blessLineEdit", "blessLineEdit" } },
        { "showidphoto", { "lb_cardLineEdit", "cardLineEdit" } },
        { "showsupport", { "lb_tradeLineEdit", "tradeLineEdit" } } };
    for (const QString &name : allSwitches)
        *switchNamed(name) = only.isEmpty() || name == only ? value : QStringLiteral("1");
    SubmitandPrint *window = open(QJsonObject(), false);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        // A row is expected hidden only when the value hides and its switch is the one changed, or
        // all were.
        const bool expected = hidden && (only.isEmpty() || it.key() == only);
        for (const QString &widget : it.value())
            QVERIFY2(window->findChild<QWidget *>(widget)->isHidden() == expected, qPrintable(widget));
    }
}

void TestSubmitandPrint::rowsFollowTheUrgentGoods_data()
{
    QTest::addColumn<QStringList>("urgent");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("urgentRow");
    QTest::addColumn<bool>("pickupRow");
    // State 0 means no urgent goods, so only the pickup row shows. 1 means all are urgent, so the
    // pickup row goes. 2 means mixed, so both rows show. An empty flag counts as not urgent.
    QTest::newRow("no goods") << QStringList() << 0 << false << true;
    QTest::newRow("none urgent") << QStringList { "0", "0" } << 0 << false << true;
    QTest::newRow("flag unset") << QStringList { "", "" } << 0 << false << true;
    QTest::newRow("all urgent") << QStringList { "1", "1" } << 1 << true << false;
    QTest::newRow("some urgent") << QStringList { "1", "0" } << 2 << true << true;
}

void TestSubmitandPrint::rowsFollowTheUrgentGoods()
{
    QFETCH(QStringList, urgent);
    QFETCH(int, state);
    QFETCH(bool, urgentRow);
    QFETCH(bool, pickupRow);
    ProductData::m_products.clear();
    for (const QString &flag : urgent)
        ProductData::m_products.append(line("相册", "1", flag));
    SubmitandPrint *window = open(QJsonObject(), false);
    QCOMPARE(window->urgencyState(), state);
    QCOMPARE(!child<QPushButton>("pushButton_urgentDate")->isHidden(), urgentRow);
    QCOMPARE(!child<QLabel>("label_urgency")->isHidden(), urgentRow);
    QCOMPARE(!child<QPushButton>("pushButton_fetchDate")->isHidden(), pickupRow);
    QCOMPARE(!child<QLabel>("label_fetchgoods")->isHidden(), pickupRow);
}

void TestSubmitandPrint::constructionState()
{
    // With isPrintDelWarn on, the delete box starts ticked before any detail arrives.
    Config::isPrintDelWarn = true;
    SubmitandPrint *window = open(QJsonObject(), false);
    QCOMPARE(window->windowTitle(), QStringLiteral("提交打印"));
    QVERIFY(child<QRadioButton>("radioButton_isPartEMS")->isHidden());
    QVERIFY(child<QPushButton>("pushButton_thumbnail")->isHidden());
    QVERIFY(child<QGroupBox>("groupBox")->isHidden());
    QVERIFY(!child<QPushButton>("pushButton_urgentDate")->isEnabled());
    QVERIFY(child<QRadioButton>("radioButton_all")->isChecked());
    QVERIFY(child<QRadioButton>("radiobtn_ddk")->isChecked());
    QVERIFY(child<QCheckBox>("isdeletetpbtn")->isChecked());
    // Nothing can be submitted before the order detail has filled the form.
    QVERIFY(!child<QPushButton>("pushButton_2")->isEnabled());
    QVERIFY(!child<QPushButton>("pushButtonEMS")->isEnabled());
    // Before the detail arrives, no selector is chosen and the form reports "0".
    QCOMPARE(window->formValues().selectorId, QStringLiteral("0"));

    auto *count = child<QLineEdit>("buyBoardLineEdit");
    // The count field keeps digits only, so "1a2-3" ends as "123". The amount field accepts the
    // digits and the point and drops the trailing letter.
    QTest::keyClicks(count, "1a2-3");
    QCOMPARE(count->text(), QStringLiteral("123"));
    auto *amount = child<QLineEdit>("bcxppirce_lineEdit");
    QTest::keyClicks(amount, "12.5x");
    QCOMPARE(amount->text(), QStringLiteral("12.5"));
}

void TestSubmitandPrint::countsFromTheOrderFolder()
{
    SubmitandPrint *window = open();
    const SubmissionForm form = window->formValues();
    // The rejected names are given in lower case and the non-photo entries are filtered out, as
    // set up in init().
    QCOMPARE(form.deletePicPaths, QStringLiteral("a.jpg,b.jpg"));
    QCOMPARE(form.finalPicPaths, QStringLiteral("1.jpg,2.jpg,3.jpg"));
    QCOMPARE(form.rawImageNum, 7);
    QCOMPARE(form.finalImageNum, 3);
    QCOMPARE(form.deletedImageNum, ImageData::getInstance()->getDeletedImageNum());
    QCOMPARE(form.otherImageNum, 3 + 2);
    QCOMPARE(form.fineFileNum, 3);
}

void TestSubmitandPrint::scaledMinimumSizes()
{
    Config::scaleDpi = 1.5;
    open(QJsonObject(), false);
    // The scaled 140 pixels are the date buttons' least width; a whole date and period may need more.
    const QPushButton *date = child<QPushButton>("pb_wyxdate");
    // A height of 37 and a width of at least 210 (140 × 1.5) follow from scaleDpi 1.5.
    QCOMPARE(date->minimumHeight(), 37);
    QCOMPARE(date->minimumWidth(), qMax(210, slotTextWidth(date->font()) + 16));
    QCOMPARE(child<QLineEdit>("blessLineEdit")->minimumSize(), QSize(90, 34));
    // The scaled 150 pixels are the choice groups' least width; their three choices may need more.
    const QGroupBox *choices = child<QGroupBox>("gb_cplx");
    // 225 is 150 × 1.5, and the height 75 is fixed by the same scale.
    QCOMPARE(choices->minimumSize(), QSize(qMax(225, choices->minimumSizeHint().width()), 75));
}

void TestSubmitandPrint::detailIntoTheForm_data()
{
    QTest::addColumn<QJsonObject>("detail");
    QTest::addColumn<QStringList>("expected");
    const QJsonObject full = fullDetail();
    // Fetch text is date plus period, and editfahuo 1 keeps its button enabled. The selector list
    // holds the placeholder and both entries, 3 in all, with role12 "15" chosen. pickuptype "0"
    // ticks the pickup radio and type "0" ticks radioButton_all.
    QTest::newRow("a full detail")
        << full
        << QStringList { "pushButton_fetchDate.text=2025-06-20 18:00-20:00",
               "pushButton_fetchDate.enabled=true", "pushButton_checkBoardDate.text=2025-06-10 09:00-12:00",
               "pushButton_preciseRepairDate.text=2025-06-12 14:00-17:00",
               "pushButton_urgentDate.text=2025-06-08", "urgentdate=2025-06-08", "pb_wyxdate.text=2025-06-15",
               "giveBoardLineEdit.text=20", "blessLineEdit.text=2", "cardLineEdit.text=4",
               "tradeLineEdit.text=1", "designnumLineEdit.text=30", "originPhotoNum.text=5",
               "yangQianLineEd.text=6", "buyBoardLineEdit.text=10", "le_dxppirce.text=100",
               "le_fgpirce.text=50", "bcxppirce_lineEdit.text=150", "secondSumLineEdit.text=3680.00",
               "le_dxppirce.hidden=false", "lb_fgprice.hidden=false", "comboBox_xps.currentText=韩选片",
               "comboBox_xps.count=3", "comboBox_xps.enabled=true", "cb_urgent_photo.checked=true",
               "isdeletetpbtn.checked=true", "radiobtn_zxk.checked=true", "rb_kxg_bkxg.checked=true",
               "rb_cplx_wqr.checked=true", "radioButton.checked=true", "radioButton_all.checked=true",
               "pushButton_2.enabled=true" };
    // Only the number 1 enables the fetch button. The text "1" counts as 0 and locks it.
    QTest::newRow("editfahuo as the text \"1\" counts as 0")
        << with(full, "editfahuo", "1") << QStringList { "pushButton_fetchDate.enabled=false" };
    // A 0 edit flag disables a date button that holds a period.
    QTest::newRow("held periods locked by 0")
        << with(with(with(full, "editfahuo", 0), "editkanban", 0), "editkanjingxiu", 0)
        << QStringList { "pushButton_fetchDate.enabled=false", "pushButton_checkBoardDate.enabled=false",
               "pushButton_preciseRepairDate.enabled=false" };
    // With no held periods the lock does not apply, so fetch stays enabled even under editfahuo 0.
    // An empty fetch date shows as an empty button, while board and retouch show a lone space
    // (empty date, space, empty period).
    QTest::newRow("empty dates") << withOrder(
        withOrder(withOrder(withOrder(withOrder(withOrder(with(full, "editfahuo", 0), "pickuptime", ""),
                                          "getphotoarea", QJsonValue::Undefined),
                                "comparedate", ""),
                      "kanbanarea", QJsonValue::Undefined),
            "checktruing", ""),
        "kanjinxiuarea", QJsonValue::Undefined)
                                 << QStringList { "pushButton_fetchDate.text=",
                                        "pushButton_fetchDate.enabled=true",
                                        "pushButton_checkBoardDate.text= ",
                                        "pushButton_preciseRepairDate.text= " };
    // A period without a timeId is not treated as held, so editkanban 0 leaves the board button
    // open.
    QTest::newRow("board period without id stays open")
        << withOrder(with(full, "editkanban", 0), "kanbanarea", QJsonObject { { "timeTxt", "09:00-12:00" } })
        << QStringList { "pushButton_checkBoardDate.enabled=true",
               "pushButton_checkBoardDate.text=2025-06-10 09:00-12:00" };
    // Both pickuptype "1" and "2" select express.
    QTest::newRow("pickuptype 1") << withOrder(full, "pickuptype",
        "1") << QStringList { "radioButton_isEMS.checked=true", "radioButton.checked=false" };
    QTest::newRow("pickuptype 2") << withOrder(full, "pickuptype", "2")
                                  << QStringList { "radioButton_isEMS.checked=true" };
    // Unknown codes: kjxway "9" falls back to radiobtn_ddk. islook_effect "0" and good_type given
    // as the number 2 leave their radios all unticked.
    QTest::newRow("codes outside the table")
        << withOrder(withOrder(withOrder(full, "kjxway", "9"), "islook_effect", "0"), "good_type", 2)
        << QStringList { "radiobtn_ddk.checked=true", "rb_kxg_wd.checked=false", "rb_kxg_kxg.checked=false",
               "rb_kxg_bkxg.checked=false", "rb_cplx_wqr.checked=false", "rb_cplx_cjx.checked=false",
               "rb_cplx_ycp.checked=false" };
    QTest::newRow("type 1") << withOrder(full, "type", "1")
                            << QStringList { "radioButton_part.checked=true" };
    // An absent or numeric morephotonumber shows "0", while "-1" empties the field.
    QTest::newRow("morephotonumber absent") << withOrder(full, "morephotonumber", QJsonValue::Undefined)
                                            << QStringList { "buyBoardLineEdit.text=0" };
    QTest::newRow("morephotonumber -1")
        << withOrder(full, "morephotonumber", "-1") << QStringList { "buyBoardLineEdit.text=" };
    QTest::newRow("morephotonumber as a number")
        << withOrder(full, "morephotonumber", 7) << QStringList { "buyBoardLineEdit.text=0" };
    // An id that matches no selector leaves the placeholder chosen.
    QTest::newRow("selector matches nobody")
        << withOrder(full, "role12", "99") << QStringList { "comboBox_xps.currentText=请选择" };
    // No selectors and isxps "0" leave only the placeholder, with the box disabled.
    QTest::newRow("no selectors") << with(with(full, "role12data", QJsonArray()), "isxps", "0")
                                  << QStringList { "comboBox_xps.count=1", "comboBox_xps.currentText=请选择",
                                         "comboBox_xps.enabled=false" };
    // Without is_two_buy in shop_set, the split amount fields and their labels are hidden.
    QTest::newRow("two-buy absent") << with(full, "shop_set", QJsonObject())
                                    << QStringList { "le_dxppirce.hidden=true", "lb_dxprice.hidden=true",
                                           "le_fgpirce.hidden=true", "lb_fgprice.hidden=true" };
    QTest::newRow("isprintdelwarn absent") << with(full, "isprintdelwarn", QJsonValue::Undefined)
                                           << QStringList { "isdeletetpbtn.checked=false" };
    // Paired with the stale value set below: a detail with no urgent date must clear
    // product_urgentdate, not keep it.
    QTest::newRow("no urgent date") << withOrder(full, "isurgenttime", QJsonValue::Undefined)
                                    << QStringList { "pushButton_urgentDate.text=", "urgentdate=" };
    // With no order object the form falls back to defaults, yet submitting is still enabled
    // because a detail arrived.
    QTest::newRow("no order at all") << with(full, "order", QJsonValue::Undefined)
                                     << QStringList { "pushButton_fetchDate.text=", "buyBoardLineEdit.text=0",
                                            "pushButton_checkBoardDate.text= ", "pushButton_2.enabled=true" };
}

void TestSubmitandPrint::detailIntoTheForm()
{
    QFETCH(QJsonObject, detail);
    QFETCH(QStringList, expected);
    Config::isPrintDelWarn = true;
    // Set before the window opens, so every row proves the detail overwrote or cleared it.
    ProductData::product_urgentdate = "stale";
    SubmitandPrint *window = open(detail);
    for (const QString &expectation : expected) {
        // Each expectation is "widget.property=value", or "urgentdate=value" for the product data.
        // For example, "comboBox_xps.count=3" reads the count property of comboBox_xps and wants
        // "3".
        const int dot = expectation.indexOf('.');
        const int eq = expectation.indexOf('=');
        const QString wanted = expectation.mid(eq + 1);
        QString got;
        if (expectation.startsWith("urgentdate=")) {
            got = ProductData::product_urgentdate;
        } else {
            QWidget *widget = window->findChild<QWidget *>(expectation.left(dot));
            QVERIFY2(widget, qPrintable(expectation));
            const QString property = expectation.mid(dot + 1, eq - dot - 1);
            // hidden is not a widget property, so it is read through isHidden(). Other names go
            // through the meta-object property.
            got = property == QLatin1String("hidden") ? QVariant(widget->isHidden()).toString()
                                                      : widget->property(qPrintable(property)).toString();
        }
        QVERIFY2(got == wanted, qPrintable(expectation + " but got " + got));
    }
    // Whatever the reply put on the date buttons shows whole, and so do their labels, lined up.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Entries of cutTexts() are matched by their "name:" prefix, so none may belong to a date
    // button or its label.
    const QStringList cut = cutTexts(window);
    for (const QString name : { "label_fetchgoods", "pushButton_fetchDate", "label_urgency",
             "pushButton_urgentDate", "label_2", "pushButton_checkBoardDate", "label_preciseRepair",
             "pushButton_preciseRepairDate", "lab_wyx", "pb_wyxdate" }) {
        for (const QString &entry : cut)
            QVERIFY2(!entry.startsWith(name + ":"), qPrintable(entry));
    }
    // The micro-video label must line up with the board label's x position.
    QCOMPARE(window->findChild<QLabel *>("lab_wyx")->x(), window->findChild<QLabel *>("label_2")->x());
    // No row of detail, odd or not, may raise a message box.
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestSubmitandPrint::keepsTheSizeItsOpenerSets_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("points");
    QTest::newRow("scale 1, 9 points") << 1.0 << 9;
    QTest::newRow("scale 1, 10 points") << 1.0 << 10;
    QTest::newRow("scale 1.25, 10 points") << 1.25 << 10;
}

// The product panel fixes the window at 1200 x 300 (scaled): a form whose least size were larger would
// make the window grow past it (on a small screen past the screen), or be cut. With a desktop's usual
// font every text shows whole in that size.
void TestSubmitandPrint::keepsTheSizeItsOpenerSets()
{
    QFETCH(double, scale);
    QFETCH(int, points);
    Config::scaleDpi = scale;
    const QFont testFont = QApplication::font();
    QApplication::setFont(QFont(testFont.family(), points));
    SubmitandPrint *window = open(fullDetail());
    // For scale 1.25 this is 1500 × 375. int() truncates any fraction.
    const QSize size(int(1200 * scale), int(300 * scale));
    window->setMinimumSize(size);
    window->setMaximumSize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The layout's least size must fit inside the fixed size. Otherwise the window would be forced
    // larger or its contents cut.
    const QSize least = window->layout()->totalMinimumSize();
    QVERIFY2(least.width() <= size.width() && least.height() <= size.height(),
        qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    QCOMPARE(window->size(), size);
    // Retries until no text is cut, since the layout may settle after exposure.
    QTRY_COMPARE(cutTexts(window), QStringList());
    QApplication::setFont(testFont);
}

void TestSubmitandPrint::failedDetailKeepsSubmittingOff_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"订单不存在"})")
                             << "警告|查询订单信息错误：订单不存在";
    // A numeric code 1 is a failure: only the text "1" counts as success, and the message is
    // empty.
    QTest::newRow("numeric code") << 200 << QByteArray(R"({"code":1})") << "警告|查询订单信息错误：";
    // A reply that is not JSON raises no warning, only the question whether to query again.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QString();
    QTest::newRow("server error") << 500 << QByteArray("{}") << "警告|网络请求错误\n500";
}

void TestSubmitandPrint::failedDetailKeepsSubmittingOff()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    m_canned = std::make_unique<CannedHttpServer>(status, body);
    Config::url_query_printinfo = m_canned->url();
    // Answers are used in order. Where a warning comes first, Ok closes it and No declines the
    // retry question. Otherwise the first box is the retry question and gets No.
    m_boxes->answerNext(message.isEmpty() ? QMessageBox::No : QMessageBox::Ok);
    if (!message.isEmpty())
        m_boxes->answerNext(QMessageBox::No);
    SubmitandPrint *window = open(QJsonObject(), false);
    // The last box must be the retry question, whatever came before it.
    QTRY_VERIFY(!m_boxes->shown().isEmpty() && m_boxes->shown().last().text.contains("是否重新查询订单信息"));
    if (!message.isEmpty())
        QCOMPARE(shownTexts().first(), message);
    QCOMPARE(window->windowTitle(), QStringLiteral("提交打印"));
    // A failed detail keeps both submit buttons disabled, as at construction.
    QVERIFY(!child<QPushButton>("pushButton_2")->isEnabled());
    QVERIFY(!child<QPushButton>("pushButtonEMS")->isEnabled());

    // Asked again, the detail fills the form after all.
    m_server->useForConfig();
    m_boxes->clear();
    window->postQueryOrderInfo();
    QTRY_VERIFY(child<QPushButton>("pushButton_2")->isEnabled());
}

void TestSubmitandPrint::lockedOrderDisablesTheInputs()
{
    // A locked order disables all 31 inputs. The two check boxes and both submit buttons stay
    // enabled, so a locked order can still be submitted, as lockedOrderSkipsTheGoodsChecks shows.
    Config::isLocked = true;
    SubmitandPrint *window = open();
    const QStringList disabled { "pushButton_fetchDate", "pushButton_preciseRepairDate", "pb_wyxdate",
        "pushButton_urgentDate", "pushButton_checkBoardDate", "buyBoardLineEdit", "blessLineEdit",
        "cardLineEdit", "tradeLineEdit", "giveBoardLineEdit", "originPhotoNum", "yangQianLineEd",
        "designnumLineEdit", "comboBox_xps", "secondSumLineEdit", "bcxppirce_lineEdit", "le_dxppirce",
        "le_fgpirce", "radioButton", "radioButton_isEMS", "cb_urgent_photo", "isdeletetpbtn", "radiobtn_wd",
        "radiobtn_zxk", "radiobtn_ddk", "rb_cplx_cjx", "rb_cplx_wqr", "rb_cplx_ycp", "rb_kxg_bkxg",
        "rb_kxg_kxg", "rb_kxg_wd" };
    // Pins the list's length, so a name dropped from it fails here rather than silently checking
    // less.
    QCOMPARE(disabled.size(), 31);
    for (const QString &name : disabled)
        QVERIFY2(!window->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    for (const char *name : { "checkBox", "checkBox_chengpin", "pushButton_2", "pushButtonEMS" })
        QVERIFY2(window->findChild<QWidget *>(name)->isEnabled(), name);
    // The locked form is still filled from the detail.
    QCOMPARE(child<QLineEdit>("buyBoardLineEdit")->text(), QStringLiteral("10"));

    // Unlocked, the same call changes nothing.
    Config::isLocked = false;
    delete window;
    window = open();
    // With isLocked false, setLocked disables none of the inputs, except the three not checked
    // here.
    window->setLocked();
    for (const QString &name : disabled) {
        if (!name.startsWith("pushButton_urgentDate") && name != "secondSumLineEdit"
            && name != "pushButton_checkBoardDate")
            QVERIFY2(window->findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    }
}

void TestSubmitandPrint::submissionPostsCleansUpAndLocks()
{
    const QString outside = m_sandbox->filePath("elsewhere/keep.jpg");
    QVERIFY(writeTestFile(outside, "kept"));
    // A link inside the rejected folder pointing outside it. After the cleanup the link itself
    // remains and its target keeps its content, so removal neither follows nor deletes links.
    QVERIFY(QFile::link(outside, m_order + "汰片/link.jpg"));
    SubmitandPrint *window = open();
    QSignalSpy locked(window, &SubmitandPrint::sendSetLocked);
    QPointer<SubmitandPrint> guard(window);
    QVERIFY(child<QCheckBox>("isdeletetpbtn")->isChecked());
    fillRequired();
    child<QComboBox>("comboBox_xps")->setCurrentIndex(3);
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);

    QTRY_COMPARE(posts("order", "updategetphotodate2"), 1);
    const QJsonObject result = m_server->firstRecordFor("order", "updategetphotodate2");
    // The exact fields and their order in the result post.
    QCOMPARE(StandinProcess::fieldNames(result),
        (QStringList { "token", "order_photo_id", "shopid", "morephotonumber", "activenumber",
            "freephotonumber1", "freephotonumber2", "freephotonumber3", "buynumber", "yqnumber", "designnum",
            "companyid", "uid", "order_sample_infoid", "lastpic", "lastrepairpic", "getphotodate",
            "getphotoareaid", "CompareDate", "kanbanareaid", "checktruing", "kanjingxiuareaid", "type",
            "isurgentphoto", "good_type", "islook_effect", "kjxway", "isems", "finalpicpaths", "finalpicnum",
            "deletepicpaths", "deletepicnum", "twosales", "one_price", "two_price", "role12", "fwqlc_num" }));
    const auto field = [&result](const char *name) { return StandinProcess::fieldValue(result, name); };
    QCOMPARE(field("order_photo_id"), QStringLiteral("5001"));
    QCOMPARE(field("morephotonumber"), QStringLiteral("10"));
    QCOMPARE(field("getphotodate"), today(14));
    QCOMPARE(field("getphotoareaid"), QStringLiteral("31"));
    QCOMPARE(field("CompareDate"), today(3));
    QCOMPARE(field("kanbanareaid"), QStringLiteral("42"));
    QCOMPARE(field("checktruing"), QStringLiteral("0"));
    QCOMPARE(field("kanjingxiuareaid"), QStringLiteral("0"));
    QCOMPARE(field("good_type"), QStringLiteral("2"));
    QCOMPARE(field("kjxway"), QStringLiteral("2"));
    QCOMPARE(field("finalpicpaths"), QStringLiteral("1.jpg,2.jpg,3.jpg"));
    QCOMPARE(field("deletepicpaths"), QStringLiteral("a.jpg,b.jpg"));
    QCOMPARE(field("lastpic"), QStringLiteral("7"));
    QCOMPARE(field("lastrepairpic"), QStringLiteral("5"));
    QCOMPARE(field("role12"), QStringLiteral("21"));
    // The amount is posted with two decimals.
    QCOMPARE(field("twosales"), QStringLiteral("150.50"));

    // Accepted: the order locks at once, the rejected folder is emptied and the deletion recorded once.
    QTRY_COMPARE(posts("order", "postrecord"), 1);
    QVERIFY(Config::isLocked);
    QCOMPARE(locked.count(), 1);
    const QJsonObject record = m_server->firstRecordFor("order", "postrecord");
    QCOMPARE(StandinProcess::fieldNames(record),
        (QStringList { "token", "order_photo_id", "shopid", "companyid", "uid", "order_sample_infoid" }));
    QCOMPARE(StandinProcess::fieldValue(record, "token"), Config::token);
    // Every rejected entry goes, including the hidden file, the non-photos and the file in the
    // subfolder. The subfolder itself stays.
    for (const char *gone : { "A.JPG", "b.jpg", "Thumbs.db", "c.jpg.bak", ".hidden.jpg", "旧/d.jpg" })
        QVERIFY2(!QFileInfo::exists(m_order + "汰片/" + QString::fromUtf8(gone)), gone);
    QVERIFY(QFileInfo(m_order + "汰片/旧").isDir());
    QVERIFY(QFileInfo(m_order + "汰片/link.jpg").isSymLink());
    QCOMPARE(readTestFile(outside), QByteArray("kept"));
    // Finished photos are untouched.
    QVERIFY(QFileInfo::exists(m_order + "成品/1.jpg"));

    // The order detail is asked for once more, and the window closes.
    QTRY_COMPARE(posts("order", "orderdetail"), 2);
    // The guard turns null once the window is deleted.
    QTRY_VERIFY(guard.isNull());
    // The second detail query is not followed by a second result post.
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QVERIFY(shownTexts().isEmpty());
}

void TestSubmitandPrint::checksStopTheSubmission_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // Each row also applies the changes of later checks, so its message proves which check runs
    // first: zero quantities, bought count, compared count, micro-video date, amount, raw count,
    // then the sum.
    QTest::newRow("zero quantities, named in order") << "zero,buy,wyx"
                                                     << "产品 相册、摆台 数量为0，请重新设置";
    QTest::newRow("bought count") << "buy,compare,wyx"
                                  << "请输入购买精修张数！";
    QTest::newRow("compared count") << "compare,wyx"
                                    << "请输入对比片选中张数！";
    QTest::newRow("micro-video date after the button's checks") << "wyx,amount"
                                                                << "请选择微影像日期";
    QTest::newRow("amount") << "amount,raw"
                            << "请填写二销总额";
    QTest::newRow("raw count") << "raw,sum"
                               << "请填写购买毛底张数";
    QTest::newRow("split amounts") << "sum"
                                   << "当消金额加复购金额必须等于本次选片金额！";
    QTest::newRow("three decimals") << "decimals"
                                    << "复购金额格式不正确，最多两位小数";
}

void TestSubmitandPrint::checksStopTheSubmission()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    const QStringList changes = change.split(',');
    if (changes.contains("zero")) {
        ProductData::m_products = { line("相册", "0", "0"), line("油画框", "1", "0"), line("摆台", "0", "1"),
            line("电子相册", "", "0") };
    }
    // iswyx "1" brings the micro-video date check into play.
    QJsonObject detail
        = with(fullDetail(), "shop_set", QJsonObject { { "iswyx", "1" }, { "is_two_buy", "1" } });
    SubmitandPrint *window = open(detail);
    m_server->useForConfig();
    if (changes.contains("buy"))
        child<QLineEdit>("buyBoardLineEdit")->setText(" ");
    if (changes.contains("compare"))
        child<QLineEdit>("yangQianLineEd")->clear();
    if (changes.contains("wyx"))
        child<QPushButton>("pb_wyxdate")->setText(QString());
    if (changes.contains("amount"))
        child<QLineEdit>("bcxppirce_lineEdit")->clear();
    if (changes.contains("raw"))
        child<QLineEdit>("originPhotoNum")->clear();
    // 151 against 100 + 50 from the detail fails the sum.
    if (changes.contains("sum"))
        child<QLineEdit>("bcxppirce_lineEdit")->setText("151");
    if (changes.contains("decimals")) {
        // 100 + 49.995 equals 149.995, but the three decimals are refused before any sum is
        // compared.
        child<QLineEdit>("le_fgpirce")->setText("49.995");
        child<QLineEdit>("bcxppirce_lineEdit")->setText("149.995");
    }
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    // Exactly one warning per row. The window stays idle, nothing is posted and the order stays
    // open.
    QCOMPARE(shownTexts(), QStringList { "警告|" + message });
    QCOMPARE(window->windowTitle(), QStringLiteral("提交打印"));
    QVERIFY(child<QPushButton>("pushButton_2")->isEnabled());
    expectNothingMore();
    QCOMPARE(posts("order", "updategetphotodate2"), 0);
    QVERIFY(!Config::isLocked);
}

void TestSubmitandPrint::emptyHourDatesAreCleared()
{
    open();
    fillRequired();
    // A blank date with only an hour is cleared from both buttons on the press, even though the
    // bought-count check then refuses the submission.
    child<QPushButton>("pushButton_checkBoardDate")->setText(" :00");
    child<QPushButton>("pushButton_preciseRepairDate")->setText(" :00");
    child<QLineEdit>("buyBoardLineEdit")->clear();
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QCOMPARE(shownTexts(), QStringList { "警告|请输入购买精修张数！" });
    QCOMPARE(child<QPushButton>("pushButton_checkBoardDate")->text(), QString());
    QCOMPARE(child<QPushButton>("pushButton_preciseRepairDate")->text(), QString());
}

void TestSubmitandPrint::lockedOrderSkipsTheGoodsChecks()
{
    // An order that is already locked skips the zero-quantity and bought-count checks, but the
    // micro-video date is still required.
    Config::isLocked = true;
    Config::showbuyjx = "1";
    ProductData::m_products = { line("相册", "0", "0") };
    SubmitandPrint *window = open(with(fullDetail(), "shop_set", QJsonObject { { "iswyx", "1" } }));
    m_server->useForConfig();
    child<QLineEdit>("buyBoardLineEdit")->clear();
    child<QPushButton>("pb_wyxdate")->setText(QString());
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QCOMPARE(shownTexts(), QStringList { "警告|请选择微影像日期" });

    m_boxes->clear();
    child<QPushButton>("pb_wyxdate")->setText("2025-06-15");
    QSignalSpy locked(window, &SubmitandPrint::sendSetLocked);
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_COMPARE(posts("order", "updategetphotodate2"), 1);
    const QStringList names
        = StandinProcess::fieldNames(m_server->firstRecordFor("order", "updategetphotodate2"));
    // The locked submission leaves out lastpic and lastrepairpic.
    QVERIFY(!names.contains("lastpic"));
    QVERIFY(!names.contains("lastrepairpic"));
    QTRY_COMPARE(posts("order", "orderdetail"), 1);
    // Locked before: the rejected photos stay, whatever the box says, and nothing is recorded.
    QVERIFY(QFileInfo::exists(m_order + "汰片/b.jpg"));
    QCOMPARE(posts("order", "postrecord"), 0);
    // sendSetLocked is emitted once, even though the order was locked before.
    QCOMPARE(locked.count(), 1);
}

void TestSubmitandPrint::resultRefusedOrDeclined_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    // Refused by code, a numeric code 1 (shown with the server's message), a reply that is not
    // JSON (no box), and a transport error all leave the order open. The last row is accepted with
    // the delete box unticked, so the order locks but the rejected photos stay and no record is
    // posted.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"已锁定"})") << true << false
                             << "警告|提交打印错误：已锁定";
    QTest::newRow("numeric code 1") << 200 << QByteArray(R"({"code":1,"message":"ok"})") << true << false
                                    << "警告|提交打印错误：ok";
    QTest::newRow("not JSON") << 200 << QByteArray("Fatal error") << true << false << QString();
    QTest::newRow("transport error") << 502 << QByteArray() << true << false << "警告|网络请求错误\n502";
    QTest::newRow("accepted, box unticked")
        << 200 << QByteArray(R"({"code":"1"})") << false << true << QString();
}

void TestSubmitandPrint::resultRefusedOrDeclined()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ticked);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    SubmitandPrint *window = open();
    QPointer<SubmitandPrint> guard(window);
    CannedHttpServer result(status, body);
    Config::url_post_twosales_2 = result.url();
    fillRequired();
    child<QCheckBox>("isdeletetpbtn")->setChecked(ticked);
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    // The title changes as soon as the button is clicked, before any answer.
    QCOMPARE(window->windowTitle(), QStringLiteral("正在提交..."));
    if (accepted) {
        QTRY_COMPARE(posts("order", "orderdetail"), 2);
        QVERIFY(Config::isLocked);
        QTRY_VERIFY(guard.isNull());
    } else {
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("提交打印"));
        QVERIFY(child<QPushButton>("pushButton_2")->isEnabled());
        QVERIFY(!Config::isLocked);
        QCOMPARE(shownTexts(), message.isEmpty() ? QStringList() : QStringList { message });
    }
    expectNothingMore();
    QVERIFY(QFileInfo::exists(m_order + "汰片/b.jpg"));
    // No row posts a deletion record: the failures never get that far, and the unticked box skips
    // it.
    QCOMPARE(posts("order", "postrecord"), 0);
}

void TestSubmitandPrint::cleanUpNamesFilesLeft()
{
    QVERIFY(writeTestFile(m_order + "汰片/stuck/9.jpg", "x"));
    // The file is made so it cannot be removed. If the platform cannot do that, the test is
    // skipped.
    const UnremovableFile stuck(m_order + "汰片/stuck/9.jpg");
    if (!stuck.isValid())
        QSKIP("this machine cannot make a file that stays");
    open();
    fillRequired();
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_COMPARE(posts("order", "orderdetail"), 2);
    // The warning lists each file left behind by its path relative to the rejected folder. The
    // removable files still go, no record is posted, and the order still locks.
    QCOMPARE(shownTexts(), QStringList { "警告|以下汰片未能删除，请检查后手工删除：\nstuck/9.jpg" });
    QVERIFY(!QFileInfo::exists(m_order + "汰片/b.jpg"));
    expectNothingMore();
    QCOMPARE(posts("order", "postrecord"), 0);
    QVERIFY(Config::isLocked);
}

void TestSubmitandPrint::oneSubmissionAtATime()
{
    SubmitandPrint *window = open();
    fillRequired();
    auto *submit = child<QPushButton>("pushButton_2");
    QTest::mouseClick(submit, Qt::LeftButton);
    // One click disables both submit buttons immediately.
    QVERIFY(!submit->isEnabled());
    QVERIFY(!child<QPushButton>("pushButtonEMS")->isEnabled());
    // A click that reaches the slot anyway starts nothing.
    window->on_pushButton_2_clicked();
    QTRY_COMPARE(posts("order", "orderdetail"), 2);
    // The direct slot call adds no second result post.
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
}

void TestSubmitandPrint::closingWhileTheResultIsOnItsWay_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("Escape") << true;
}

// Closed while the server takes its time over the result, the window stays until the answer is in
// and handled: the order locks, the rejected photos go, and the result is posted once.
void TestSubmitandPrint::closingWhileTheResultIsOnItsWay()
{
    QFETCH(bool, escape);
    SubmitandPrint *window = open();
    fillRequired();
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 1500));
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_COMPARE(posts("order", "updategetphotodate2"), 1);
    if (escape)
        QTest::keyClick(window, Qt::Key_Escape);
    else
        QVERIFY(!window->close());
    QVERIFY(!m_window.isNull());
    QVERIFY(window->isVisible());

    // Ten seconds covers the held answer and the follow-up requests before the window deletes
    // itself.
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    QVERIFY(Config::isLocked);
    QCOMPARE(posts("order", "postrecord"), 1);
    QVERIFY(!QFileInfo::exists(m_order + "汰片/b.jpg"));
    QCOMPARE(posts("order", "orderdetail"), 2);
    // A SheetWindow is expected open once the handling ends.
    QVERIFY(openSheet<SheetWindow>());
    // Clears the hold so later tests get prompt answers.
    QVERIFY(m_server->holdAnswers(QStringLiteral("order"), QStringLiteral("updategetphotodate2"), 0));
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QVERIFY(shownTexts().isEmpty());
}

void TestSubmitandPrint::brokenRequestGivesTheButtonsBack_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("express");
    QTest::addColumn<QString>("endpoint"); // the request that breaks
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("cause");
    // Silent never answers, ResetAfterBody drops the connection after the body, and Dripping sends
    // the answer too slowly to finish.
    const int silent = MisbehavingHttpServer::Silent;
    const int reset = MisbehavingHttpServer::ResetAfterBody;
    const int dripping = MisbehavingHttpServer::Dripping;
    const QString noAnswer = QStringLiteral("服务器 2 秒无应答");
    const QString broken = QStringLiteral("与服务器的连接中断");
    const QString notWhole = QStringLiteral("服务器 3 秒内未完成应答");
    QTest::newRow("提交选片结果, silent result") << "pushButton_2" << false << "result" << silent << noAnswer;
    QTest::newRow("提交选片结果, reset result") << "pushButton_2" << false << "result" << reset << broken;
    QTest::newRow("提交选片结果, dripping result")
        << "pushButton_2" << false << "result" << dripping << notWhole;
    QTest::newRow("提交选片结果, silent address")
        << "pushButton_2" << true << "address" << silent << noAnswer;
    QTest::newRow("快递单, silent address") << "pushButtonEMS" << true << "address" << silent << noAnswer;
    QTest::newRow("快递单, reset result") << "pushButtonEMS" << true << "result" << reset << broken;
    QTest::newRow("快递单, dripping address") << "pushButtonEMS" << true << "address" << dripping << notWhole;
}

// A request that never gets an answer, whose answer drips, or whose connection breaks, reaches
// the server once and ends as a transfer error: once the window knows the server holds no result,
// it gives its buttons back, and the employee may press again.
void TestSubmitandPrint::brokenRequestGivesTheButtonsBack()
{
    QFETCH(QString, button);
    QFETCH(bool, express);
    QFETCH(QString, endpoint);
    QFETCH(int, fault);
    QFETCH(QString, cause);
    // The 2 s transfer timeout and 3 s request deadline match the causes expected in the messages.
    // Both are held only for this test's scope.
    const ShortTransferTimeout timeout(2000);
    const ShortRequestDeadline deadline(3000);
    MisbehavingHttpServer broken((MisbehavingHttpServer::Fault(fault)));
    SubmitandPrint *window = open();
    fillRequired();
    child<QRadioButton>("radioButton_isEMS")->setChecked(express);
    CannedHttpServer address(200, QByteArray(R"({"code":"1","orderaddress":{"id":"3"}})"));
    Config::url_query_emsinfo = address.url();
    // A reference to the Config string, so assigning it redirects either the result post or the
    // address query.
    QString &target
        = endpoint == QLatin1String("result") ? Config::url_post_twosales_2 : Config::url_query_emsinfo;
    target = broken.url();
    auto *pressed = child<QPushButton>(button.toLatin1().constData());
    QTest::mouseClick(pressed, Qt::LeftButton);
    QVERIFY(!pressed->isEnabled());
    // A press that reaches the slot anyway starts nothing.
    QVERIFY(QMetaObject::invokeMethod(window, qPrintable(QStringLiteral("on_%1_clicked").arg(button))));

    // A result whose answer was lost is looked up in the order detail before the buttons come back.
    QStringList expected { "警告|网络请求错误\n" + cause };
    // Only a broken result post is followed by the detail lookup and the prompt to submit again. A
    // broken address query has no result to look up.
    if (endpoint == QLatin1String("result"))
        expected << "提示|选片结果未保存到服务器，请重新提交。";
    QTRY_COMPARE_WITH_TIMEOUT(shownTexts(), expected, 10000);
    // The broken request arrived exactly once, and it stays at one after expectNothingMore, so
    // nothing was retried.
    QCOMPARE(broken.arrived(), 1);
    QVERIFY(pressed->isEnabled());
    QCOMPARE(window->windowTitle(), QStringLiteral("提交打印"));
    QVERIFY(!Config::isLocked);
    QVERIFY(QFileInfo::exists(m_order + "汰片/b.jpg"));
    expectNothingMore();
    QCOMPARE(broken.arrived(), 1);
    QCOMPARE(posts("order", "updategetphotodate2"), 0);

    // With the server back, the same press goes through.
    m_server->useForConfig();
    Config::url_query_emsinfo = address.url();
    m_boxes->clear();
    QTest::mouseClick(pressed, Qt::LeftButton);
    QTRY_COMPARE(posts("order", "updategetphotodate2"), 1);
}

void TestSubmitandPrint::failedFollowUpRetriesOnlyTheDetail()
{
    SubmitandPrint *window = open();
    fillRequired();
    m_canned = std::make_unique<CannedHttpServer>(200, QByteArray(R"({"code":"0","message":"忙"})"));
    Config::url_query_printinfo = m_canned->url();
    // The four boxes take these answers in order: Ok for the first detail error, and Yes to the
    // success notice, which queries the detail again. That query fails, so the next Ok closes the
    // repeated error and No closes the fourth box.
    m_boxes->answerNext(QMessageBox::Ok);
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::Ok);
    m_boxes->answerNext(QMessageBox::No);
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_COMPARE(m_boxes->shown().size(), 4);
    QCOMPARE(shownTexts().at(0), QStringLiteral("警告|查询订单信息错误：忙"));
    QVERIFY(shownTexts().at(1).contains("选片结果已提交成功"));
    QCOMPARE(shownTexts().at(2), QStringLiteral("警告|查询订单信息错误：忙"));
    expectNothingMore();
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QVERIFY(Config::isLocked);
    // The result is in: 提交选片结果 stays for what follows it, and its press reads the detail again,
    // never the result.
    QVERIFY(child<QPushButton>("pushButton_2")->isEnabled());
    // After the result is in, the express button stays disabled while submitting stays enabled for
    // the follow-up.
    QVERIFY(!child<QPushButton>("pushButtonEMS")->isEnabled());
    m_boxes->answerNext(QMessageBox::Ok);
    m_boxes->answerNext(QMessageBox::No);
    window->on_pushButton_2_clicked();
    QTRY_COMPARE(m_boxes->shown().size(), 6);
    QCOMPARE(shownTexts().at(4), QStringLiteral("警告|查询订单信息错误：忙"));
    expectNothingMore();
    // The extra press queried only the detail. The result post count is still 1.
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    QVERIFY(child<QPushButton>("pushButton_2")->isEnabled());
}

void TestSubmitandPrint::expressNeedsAnAddress_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("results");
    // An empty address object or a non-object address opens the address editor. A refused query
    // only warns. A real address lets the result go out with isems "2".
    QTest::newRow("no address") << QByteArray(R"({"code":"1","orderaddress":{}})") << "警告|请输入快递信息"
                                << 0;
    QTest::newRow("address not an object")
        << QByteArray(R"({"code":"1","orderaddress":"x"})") << "警告|请输入快递信息" << 0;
    QTest::newRow("refused") << QByteArray(R"({"code":"0","message":"无权限"})")
                             << "警告|查询快递信息错误：无权限" << 0;
    QTest::newRow("an address") << QByteArray(
        R"({"code":"1","orderaddress":{"id":"3","address":"解放路1号"}})")
                                << QString() << 1;
}

void TestSubmitandPrint::expressNeedsAnAddress()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(int, results);
    open();
    CannedHttpServer addresses(200, reply);
    Config::url_query_emsinfo = addresses.url();
    fillRequired();
    child<QRadioButton>("radioButton_isEMS")->setChecked(true);
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>("pushButton_2")->isEnabled());
    if (results > 0) {
        QTRY_COMPARE(posts("order", "updategetphotodate2"), results);
        QCOMPARE(
            StandinProcess::fieldValue(m_server->firstRecordFor("order", "updategetphotodate2"), "isems"),
            QStringLiteral("2"));
    } else {
        QTRY_COMPARE(shownTexts(), QStringList { message });
        QVERIFY(child<QPushButton>("pushButton_2")->isEnabled());
        // Without an address the address editor opens, for a new address of the order.
        QPointer<SettingEMSDialog> editor;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<SettingEMSDialog *>(top))
                editor = found;
        }
        // The editor opens only for the missing-address warning, not for a refusal.
        QCOMPARE(!editor.isNull(), message == QStringLiteral("警告|请输入快递信息"));
        if (editor) {
            QVERIFY(editor->isVisible());
            QVERIFY(editor->isModal());
            // The editor deletes itself on close, which the null pointer below confirms.
            QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));
            editor->close();
            QTRY_VERIFY(editor.isNull());
        }
        expectNothingMore();
        QCOMPARE(posts("order", "updategetphotodate2"), 0);
    }
}

void TestSubmitandPrint::deletionRecordRefusalIsLogged()
{
    // Sets an order id the server refuses. The refusal must be logged as a warning, not shown in a
    // box, and the record deletes itself afterwards.
    Config::order_id = "no-such-order";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deletion record refused: 订单不存在"));
    QPointer<DeletionRecord> record = DeletionRecord::send();
    QTRY_VERIFY(record.isNull());
    QCOMPARE(posts("order", "postrecord"), 1);
    QVERIFY(shownTexts().isEmpty());
}

void TestSubmitandPrint::microVideoDateFromThePicker()
{
    SubmitandPrint *window = open();
    auto *button = child<QPushButton>("pb_wyxdate");
    QTest::mouseClick(button, Qt::LeftButton);
    // The picker is a modal child of the window. Its urgentDate signal writes the chosen date onto
    // the button, and an empty date clears it.
    auto *picker = window->findChild<CalendarPicker *>();
    QVERIFY(picker);
    QCOMPARE(picker->windowTitle(), QStringLiteral("选择微影像日期"));
    QVERIFY(picker->isModal());
    emit picker->urgentDate("2025-07-01");
    QCOMPARE(button->text(), QStringLiteral("2025-07-01"));
    emit picker->urgentDate(QString());
    QCOMPARE(button->text(), QString());
}

void TestSubmitandPrint::deliveryRadios()
{
    SubmitandPrint *window = open();
    // Set after open(), so the express table takes this scale when the click opens it.
    Config::scaleDpi = 1.25;
    Config::IsAllEms = false;
    // On its circle, where a radio button that its row widens still takes the click.
    const auto clickRadio = [&](const char *name) {
        QRadioButton *radio = child<QRadioButton>(name);
        // Clicks at half the button's height on both axes, which lands on the radio's circle.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
    };
    clickRadio("radioButton_isEMS");
    QVERIFY(Config::IsAllEms);
    // Every click opens the per-product express table.
    QPointer<SetProExpress> express = window->findChild<SetProExpress *>();
    QVERIFY(express);
    QVERIFY(express->isVisible());
    QCOMPARE(express->minimumSize(), QSize(1250, 750));
    express->close();
    QTRY_VERIFY(express.isNull());
    clickRadio("radioButton");
    QVERIFY(!Config::IsAllEms);
    // Going back to pickup clears IsAllEms, and the form then reports no express.
    QVERIFY(window->formValues().express == false);
}

void TestSubmitandPrint::deletionRecordOutlivesTheWindow()
{
    SubmitandPrint *window = open();
    fillRequired();
    // The window goes as soon as the order locks, before the record could have been answered.
    connect(window, &SubmitandPrint::sendSetLocked, window, &QObject::deleteLater);
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_VERIFY(m_window.isNull());
    QTRY_COMPARE(posts("order", "postrecord"), 1);
    QVERIFY(!QFileInfo::exists(m_order + "汰片/b.jpg"));
}

namespace
{
// Returns the last visible ScheduleDialog among the top-level widgets, or nullptr if none is open.
ScheduleDialog *openPicker()
{
    ScheduleDialog *found = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *picker = qobject_cast<ScheduleDialog *>(top); picker && picker->isVisible())
            found = picker;
    }
    return found;
}

// The picker's own month and day requests outlive it; their answers must not reach the next test.
void settlePickerRequests(const StandinProcess &server)
{
    QVERIFY(QTest::qWaitFor([&server] {
        return !server.recordsFor("Getphoto", "getDateDutyGetPhotos").isEmpty()
            || !server.recordsFor("Getphoto", "get_kanban_month").isEmpty()
            || !server.recordsFor("Getphoto", "get_kanjinxiu_month").isEmpty();
    }));
    // After the first of the picker's requests arrives, 300 ms lets the rest be answered within
    // this test.
    QTest::qWait(300);
}

// Seconds since the epoch at local midnight of the given day, the form min_kjxts and max_kjxts
// take in the detail.
qint64 midnight(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).startOfDay().toSecsSinceEpoch();
}
} // namespace

void TestSubmitandPrint::schedulePickers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("urgentDate");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("shown");
    const QString fetch = QStringLiteral("pushButton_fetchDate");
    const QString board = QStringLiteral("pushButton_checkBoardDate");
    const QString retouch = QStringLiteral("pushButton_preciseRepairDate");
    const QString held = QStringLiteral("held");
    // The fetch date may not be before today or before the urgent date, and a date on either is
    // accepted. The board date shows "date " when there is no period text. The retouch date must
    // lie from day 1 to day 30. An empty date clears the button.
    QTest::newRow("发货 today") << fetch << today() << "上午"
                                << ""
                                << "" << today() + " 上午";
    QTest::newRow("发货 yesterday") << fetch << today(-1) << "上午"
                                    << ""
                                    << "发货日期不得早于当前日期" << held;
    QTest::newRow("发货 before the urgent date")
        << fetch << today(4) << "下午" << today(5) << "发货日期不得早于加急日期" << held;
    QTest::newRow("发货 on the urgent date")
        << fetch << today(5) << "下午" << today(5) << "" << today(5) + " 下午";
    QTest::newRow("发货 cleared") << fetch << ""
                                  << "" << today(5) << ""
                                  << "";
    QTest::newRow("看版 without period text") << board << today(2) << ""
                                              << ""
                                              << "" << today(2) + " ";
    QTest::newRow("看版 cleared") << board << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("看精修 first allowed day") << retouch << today(1) << "下午"
                                              << ""
                                              << "" << today(1) + " 下午";
    QTest::newRow("看精修 last allowed day") << retouch << today(30) << "上午"
                                             << ""
                                             << "" << today(30) + " 上午";
    QTest::newRow("看精修 too early") << retouch << today() << "上午"
                                      << ""
                                      << "看精修日期须在1至30天内" << held;
    QTest::newRow("看精修 too late") << retouch << today(31) << "上午"
                                     << ""
                                     << "看精修日期须在1至30天内" << held;
    QTest::newRow("看精修 cleared") << retouch << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "";
}

void TestSubmitandPrint::schedulePickers()
{
    QFETCH(QString, button);
    QFETCH(QString, date);
    QFETCH(QString, period);
    QFETCH(QString, urgentDate);
    QFETCH(QString, refusal);
    QFETCH(QString, shown);
    // Sets the retouch window to midnight of day 1 through midnight of day 30, with kjx_msg as the
    // refusal shown outside it.
    QJsonObject detail = withOrder(fullDetail(), "min_kjxts", double(midnight(1)));
    detail = withOrder(detail, "max_kjxts", double(midnight(30)));
    detail = withOrder(detail, "kjx_msg", "看精修日期须在1至30天内");
    detail = withOrder(detail, "pickuptime", today(10));
    detail = withOrder(detail, "comparedate", today(3));
    detail = withOrder(detail, "checktruing", today(8));
    SubmitandPrint *window = open(detail);
    m_server->useForConfig();
    // Set after open(), because the detail's isurgenttime writes product_urgentdate while the
    // window fills.
    ProductData::product_urgentdate = urgentDate;
    auto *dateButton = window->findChild<QPushButton *>(button);
    const QString before = dateButton->text();
    const SubmissionForm heldForm = window->formValues();
    QTest::mouseClick(dateButton, Qt::LeftButton);
    QPointer<ScheduleDialog> picker = openPicker();
    QVERIFY(picker);
    QVERIFY(picker->isModal());
    settlePickerRequests(*m_server);
    // A period id of "7" goes only with a period text, so fetchTimeId can be checked against it.
    const QString periodId = period.isEmpty() ? QString() : QStringLiteral("7");
    emit picker->selectedScehduleSgnl(TimeSchedule { date, period, periodId });

    const SubmissionForm form = window->formValues();
    const QString heldDate = button == QLatin1String("pushButton_fetchDate") ? form.fetchDate
        : button == QLatin1String("pushButton_checkBoardDate")               ? form.checkBoardDate
                                                                             : form.preciseRepairDate;
    // On refusal, the button text and the held fetch and retouch values stay as before, and the
    // picker stays open for another choice.
    if (!refusal.isEmpty()) {
        QCOMPARE(shownTexts(), QStringList { "警告|" + refusal });
        QCOMPARE(dateButton->text(), before);
        QCOMPARE(form.fetchDate, heldForm.fetchDate);
        QCOMPARE(form.preciseRepairDate, heldForm.preciseRepairDate);
        QCOMPARE(form.preciseRepairTimeId, heldForm.preciseRepairTimeId);
        QVERIFY(picker && picker->isVisible());
        picker->close();
        return;
    }
    QVERIFY(shownTexts().isEmpty());
    QCOMPARE(dateButton->text(), shown);
    QCOMPARE(heldDate, date);
    if (button == QLatin1String("pushButton_fetchDate"))
        QCOMPARE(form.fetchTimeId, periodId);
    // The receiving slot closes the picker; 清除 closes it by itself.
    if (date.isEmpty() && picker)
        picker->close();
    QTRY_VERIFY(picker.isNull());
}

void TestSubmitandPrint::pickersOpenOnTheHeldDay_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("month");
    // A valid held day opens the picker on its month, written without a leading zero as yyyy-M.
    // The server's null date and an impossible date fall back to the current month.
    QTest::newRow("a held day") << "2031-03-20"
                                << "2031-3";
    QTest::newRow("the server's null date") << "0000-00-00" << QDate::currentDate().toString("yyyy-M");
    QTest::newRow("not a day") << "2031-02-30" << QDate::currentDate().toString("yyyy-M");
}

void TestSubmitandPrint::pickersOpenOnTheHeldDay()
{
    QFETCH(QString, held);
    QFETCH(QString, month);
    Config::scaleDpi = 1.5;
    open(withOrder(fullDetail(), "pickuptime", held));
    m_server->useForConfig();
    m_server->clearRecords();
    QTest::mouseClick(child<QPushButton>("pushButton_fetchDate"), Qt::LeftButton);
    QPointer<ScheduleDialog> picker = openPicker();
    QVERIFY(picker);
    // The picker's least size at scaleDpi 1.5.
    QCOMPARE(picker->minimumSize(), QSize(1500, 900));
    QTRY_VERIFY(!m_server->recordsFor("Getphoto", "getDateDutyGetPhotos").isEmpty());
    QCOMPARE(
        StandinProcess::fieldValue(m_server->firstRecordFor("Getphoto", "getDateDutyGetPhotos"), "month"),
        month);
    settlePickerRequests(*m_server);
    picker->close();
    QTRY_VERIFY(picker.isNull());
}

QTEST_MAIN(TestSubmitandPrint)
#include "tst_submitandprint.moc"
