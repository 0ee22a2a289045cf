/*
 * Tests the ProductRequirement window by opening it parentless, filling it by either road (setData
 * with separate values or setProData with a whole Product), and pressing its confirm button while
 * a spy catches the one productReq result. Each test checks which count fields the fill leaves
 * shown, empty or disabled, and which ones the result carries or leaves out. It also checks the
 * result's target, line id, order id and text, and that the window frees itself afterwards. init
 * puts the shared Config globals back before every test, because some tests change them.
 */
#include "core/config.h"
#include "demogoods.h"
#include "products/productrequirement.h"
#include "testutils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// Lets Product serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Product)

namespace
{
// Object names of the four count fields, in the order P数, 加P数, 数量, 张数 that the fields and counts
// columns use.
const char *const countFields[]
    = { "lineEdit_page", "lineEdit_addpage", "lineEdit_number", "lineEdit_zhangshu" };

using DemoGoods::albumLine;

// Gives null when no line edit has that name, as in OrderMode, so callers must only use it on a
// line window.
QLineEdit *field(QWidget *window, const char *name)
{
    return window->findChild<QLineEdit *>(QString::fromLatin1(name));
}

QTextEdit *textOf(QWidget *window)
{
    return window->findChild<QTextEdit *>(QStringLiteral("textEdit"));
}

// "30" for a shown value, "30 off" for a disabled one, "" for an empty enabled field.
QString fieldState(QWidget *window, const char *name)
{
    const QLineEdit *edit = field(window, name);
    // trimmed drops the leading space when the text is empty, so a disabled empty field reads
    // "off", as the other-category rows expect.
    return edit->isEnabled() ? edit->text() : (edit->text() + QStringLiteral(" off")).trimmed();
}

QString count(const std::optional<QString> &value)
{
    // "-" marks an absent optional, so a count left out stays distinct from a count sent as an
    // empty string.
    return value ? *value : QStringLiteral("-");
}

// P数, 加P数, 数量, 张数 of a result; "-" for a count left out.
QStringList countsOf(const ProductRequirementResult &result)
{
    return { count(result.page), count(result.addPage), count(result.number), count(result.zhangshu) };
}

// Builds a parentless window in LineMode; bySeparateValues picks setData, fed the Product's fields
// one by one, over setProData with the whole Product. Nothing here frees the window: the tests
// count on confirm or close to delete it.
ProductRequirement *openFor(const Product &line, bool bySeparateValues)
{
    auto *window = new ProductRequirement(nullptr);
    if (bySeparateValues)
        window->setData(ProductRequirement::LineMode, line.descr, line.goodpnumber, line.goodamount,
            line.goodpagenumber, line.goodtypeid, line.p_num, line.isexist, line.isChild, line.id);
    else
        window->setProData(ProductRequirement::LineMode, line);
    window->show();
    return window;
}

// Clicks the button named "pushButton" and returns the payload of the first productReq. A count
// other than one only warns, so the caller's own checks report the mismatch; with no emission it
// returns a default result.
ProductRequirementResult confirm(ProductRequirement *window)
{
    // The spy is attached before the click so that an emission made during the click is recorded.
    QSignalSpy spy(window, &ProductRequirement::productReq);
    window->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    if (spy.size() != 1)
        qWarning("productReq fired %d times", spy.size());
    // First emission, first argument.
    return spy.isEmpty() ? ProductRequirementResult() : spy.first().first().value<ProductRequirementResult>();
}
} // namespace

class TestProductRequirement : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lineModeFieldsAndResult_data();
    void lineModeFieldsAndResult();
    void editedCountsAreReturned();
    void lettersCannotBeTyped();
    void appliedResultKeepsCountsItDidNotOffer();
    void markupIsDroppedFromTheText();
    void orderModeShowsTextOnly_data();
    void orderModeShowsTextOnly();
    void targetIsTheOrderOpenAtFilling();
    void twoWindowsKeepTheirTargets();
    void secondFillIsIgnored();
    void confirmClosesAndFrees();
    void closingWithoutConfirmSendsNothing();
};

void TestProductRequirement::init()
{
    // targetIsTheOrderOpenAtFilling moves the order to 5002 and one row turns isPnumEdit off;
    // without this reset those values would leak into later tests.
    Config::order_id = QStringLiteral("5001");
    Config::isPnumEdit = true;
}

// Each row pairs a line with the shown state of the four fields and with what an unchanged
// confirmation returns. In the locked row, isPnumEdit false disables P数 ("30 off"), and its count
// is left out ("-") while the other three pass.
void TestProductRequirement::lineModeFieldsAndResult_data()
{
    QTest::addColumn<Product>("line");
    QTest::addColumn<bool>("pnumEdit");
    QTest::addColumn<QStringList>("fields"); // P数, 加P数, 数量, 张数 as shown
    QTest::addColumn<QStringList>("counts"); // what an unchanged confirmation returns

    const Product album = albumLine();
    QTest::newRow("33 line") << album << true << QStringList { "30", "4", "1", "15" }
                             << QStringList { "30", "4", "1", "15" };
    QTest::newRow("33 line, P数 locked")
        << album << false << QStringList { "30 off", "4", "1", "15" } << QStringList { "-", "4", "1", "15" };

    // With goodtypeid 40, only 数量 stays enabled; the line still holds 30, 4 and 15, but those
    // fields show empty and disabled and the result omits them.
    Product other = album;
    other.id = QStringLiteral("70010");
    other.goodtypeid = QStringLiteral("40");
    QTest::newRow("other category") << other << true << QStringList { "off", "off", "1", "off" }
                                    << QStringList { "-", "-", "1", "-" };

    // isexist on that line also disables 数量, so all four counts are left out.
    Product package = other;
    package.isexist = true;
    QTest::newRow("package") << package << true << QStringList { "off", "off", "1 off", "off" }
                             << QStringList { "-", "-", "-", "-" };

    // isChild on an album line disables only 数量; the other three counts still pass.
    Product child = album;
    child.isChild = true;
    QTest::newRow("33 sub-item") << child << true << QStringList { "30", "4", "1 off", "15" }
                                 << QStringList { "30", "4", "-", "15" };

    // Clearing goodpagenumber and p_num leaves 张数 and 加P数 enabled but empty (""), and the result
    // omits both rather than sending empty strings.
    Product unset = album;
    unset.goodpagenumber.clear();
    unset.p_num.clear();
    QTest::newRow("33 line without 张数")
        << unset << true << QStringList { "30", "", "1", "" } << QStringList { "30", "-", "1", "-" };
}

void TestProductRequirement::lineModeFieldsAndResult()
{
    QFETCH(Product, line);
    QFETCH(bool, pnumEdit);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, counts);
    Config::isPnumEdit = pnumEdit;
    // Both fill roads follow the same rules.
    for (const bool bySeparateValues : { false, true }) {
        // QPointer turns null once the window is deleted, so the final check does not touch freed
        // memory.
        QPointer<ProductRequirement> window = openFor(line, bySeparateValues);
        QCOMPARE(window->windowTitle(), QStringLiteral("制作要求"));
        QCOMPARE(window->currentMode(), int(ProductRequirement::LineMode));
        QStringList shown;
        for (const char *name : countFields)
            shown.append(fieldState(window, name));
        QCOMPARE(shown, fields);
        QCOMPARE(textOf(window)->toPlainText(), line.descr);
        QVERIFY(textOf(window)->isEnabled());

        const ProductRequirementResult result = confirm(window);
        QCOMPARE(result.target, ProductRequirementResult::GoodsLine);
        QCOMPARE(result.lineId, line.id);
        QCOMPARE(result.orderId, QStringLiteral("5001"));
        QCOMPARE(result.requirement, line.descr);
        QCOMPARE(countsOf(result), counts);
        // The deletion comes through the event loop after confirm, so QTRY waits for it rather
        // than checking at once.
        QTRY_VERIFY(window.isNull());
    }
}

void TestProductRequirement::editedCountsAreReturned()
{
    ProductRequirement *window = openFor(albumLine(), false);
    // Clearing first matters: keyClicks appends, so typing 40 into "30" would give "3040".
    field(window, "lineEdit_page")->clear();
    QTest::keyClicks(field(window, "lineEdit_page"), QStringLiteral("40"));
    field(window, "lineEdit_zhangshu")->clear();
    textOf(window)->setPlainText(QStringLiteral("封底用IMG_1015"));
    const ProductRequirementResult result = confirm(window);
    QCOMPARE(result.requirement, QStringLiteral("封底用IMG_1015"));
    // A field the user emptied keeps the stored count rather than erasing it.
    QCOMPARE(countsOf(result), (QStringList { "40", "4", "1", "-" }));
}

// With 加P数 empty, typing "a-5 x" keeps only the digit: the letters, the minus sign and the space
// are refused, and the result carries "5".
void TestProductRequirement::lettersCannotBeTyped()
{
    Product line = albumLine();
    line.p_num.clear();
    ProductRequirement *window = openFor(line, false);
    QTest::keyClicks(field(window, "lineEdit_addpage"), QStringLiteral("a-5 x"));
    QCOMPARE(field(window, "lineEdit_addpage")->text(), QStringLiteral("5"));
    QCOMPARE(count(confirm(window).addPage), QStringLiteral("5"));
}

// applyTo writes only the counts the result carries; here the line is of category 40, so P数, 加P数
// and 张数 keep 30, 4 and 15, and only the text changes.
void TestProductRequirement::appliedResultKeepsCountsItDidNotOffer()
{
    // The server may hold counts for a line of another category; the window shows them as empty.
    Product line = albumLine();
    line.goodtypeid = QStringLiteral("40");
    ProductRequirement *window = openFor(line, false);
    textOf(window)->setPlainText(QStringLiteral("新要求"));
    const ProductRequirementResult result = confirm(window);
    Product stored = line;
    result.applyTo(stored);
    QCOMPARE(stored.descr, QStringLiteral("新要求"));
    QCOMPARE(stored.goodpnumber, QStringLiteral("30"));
    QCOMPARE(stored.p_num, QStringLiteral("4"));
    QCOMPARE(stored.goodpagenumber, QStringLiteral("15"));
    QCOMPARE(stored.goodamount, QStringLiteral("1"));
}

void TestProductRequirement::markupIsDroppedFromTheText()
{
    Product line = albumLine();
    line.descr = QStringLiteral("<b>加急</b>处理");
    ProductRequirement *window = openFor(line, false);
    // The descr goes in with tags and comes out without them, both in the editor and in the
    // result.
    QCOMPARE(textOf(window)->toPlainText(), QStringLiteral("加急处理"));
    QCOMPARE(confirm(window).requirement, QStringLiteral("加急处理"));
}

void TestProductRequirement::orderModeShowsTextOnly_data()
{
    // Runs order mode through each fill road.
    QTest::addColumn<bool>("bySeparateValues");
    QTest::newRow("setData") << true;
    QTest::newRow("setProData") << false;
}

void TestProductRequirement::orderModeShowsTextOnly()
{
    QFETCH(bool, bySeparateValues);
    auto *window = new ProductRequirement(nullptr);
    const QString text = QStringLiteral("整体色调偏暖，皮肤通透自然。");
    if (bySeparateValues) {
        // Count values are passed here on purpose: OrderMode must ignore them and return no
        // counts.
        window->setData(ProductRequirement::OrderMode, text, QStringLiteral("30"), QStringLiteral("1"),
            QStringLiteral("15"), QStringLiteral("33"), QStringLiteral("4"), false, false,
            QStringLiteral("70001"));
    } else {
        Product line = albumLine();
        line.descr = text;
        window->setProData(ProductRequirement::OrderMode, line);
    }
    window->show();
    // The fields are absent, not only hidden: no line edit or label exists in this mode.
    QVERIFY(window->findChildren<QLineEdit *>().isEmpty());
    QVERIFY(window->findChildren<QLabel *>().isEmpty());
    QCOMPARE(textOf(window)->toPlainText(), text);
    const ProductRequirementResult result = confirm(window);
    QCOMPARE(result.target, ProductRequirementResult::WholeOrder);
    QCOMPARE(result.orderId, QStringLiteral("5001"));
    QVERIFY(result.lineId.isEmpty());
    QCOMPARE(result.requirement, text);
    QCOMPARE(countsOf(result), (QStringList { "-", "-", "-", "-" }));
}

void TestProductRequirement::targetIsTheOrderOpenAtFilling()
{
    ProductRequirement *window = openFor(albumLine(), false);
    // The window has no parent: it can outlive the selection window of its order.
    Config::order_id = QStringLiteral("5002");
    // The order id is taken when the window is filled, so changing Config::order_id to 5002 before
    // confirming does not move the target.
    QCOMPARE(confirm(window).orderId, QStringLiteral("5001"));
}

void TestProductRequirement::twoWindowsKeepTheirTargets()
{
    Product second = albumLine();
    second.id = QStringLiteral("70004");
    second.goodtypeid = QStringLiteral("40");
    second.descr = QStringLiteral("放大装裱");
    ProductRequirement *lineWindow = openFor(albumLine(), false);
    // This window is filled by setData and is of category 40, so only 数量 comes back ("1").
    ProductRequirement *otherLineWindow = openFor(second, true);
    auto *orderWindow = new ProductRequirement(nullptr);
    // All line values are empty; order mode reads only the text.
    orderWindow->setData(ProductRequirement::OrderMode, QStringLiteral("整体偏暖"), QString(), QString(),
        QString(), QString(), QString(), false, false, QString());
    orderWindow->show();

    // Confirmed in another order than they were opened in: each still names its own target.
    const ProductRequirementResult forOrder = confirm(orderWindow);
    const ProductRequirementResult forSecond = confirm(otherLineWindow);
    const ProductRequirementResult forAlbum = confirm(lineWindow);
    QCOMPARE(forOrder.target, ProductRequirementResult::WholeOrder);
    QCOMPARE(forOrder.requirement, QStringLiteral("整体偏暖"));
    QCOMPARE(forSecond.target, ProductRequirementResult::GoodsLine);
    QCOMPARE(forSecond.lineId, QStringLiteral("70004"));
    QCOMPARE(forSecond.requirement, QStringLiteral("放大装裱"));
    QCOMPARE(countsOf(forSecond), (QStringList { "-", "-", "1", "-" }));
    QCOMPARE(forAlbum.target, ProductRequirementResult::GoodsLine);
    QCOMPARE(forAlbum.lineId, QStringLiteral("70001"));
    QCOMPARE(forAlbum.requirement, QStringLiteral("封面选用IMG_1001"));
    QCOMPARE(countsOf(forAlbum), (QStringList { "30", "4", "1", "15" }));
}

void TestProductRequirement::secondFillIsIgnored()
{
    auto *window = new ProductRequirement(nullptr);
    window->setData(ProductRequirement::OrderMode, QStringLiteral("整体"), QString(), QString(), QString(),
        QString(), QString(), false, false, QString());
    // The count fields are gone; a line fill now must not reach them.
    window->setProData(ProductRequirement::LineMode, albumLine());
    QCOMPARE(window->currentMode(), int(ProductRequirement::OrderMode));
    QCOMPARE(textOf(window)->toPlainText(), QStringLiteral("整体"));
    QCOMPARE(confirm(window).target, ProductRequirementResult::WholeOrder);
}

void TestProductRequirement::confirmClosesAndFrees()
{
    QPointer<ProductRequirement> window = openFor(albumLine(), false);
    // The window is a dialog even though it has no parent.
    QVERIFY(window->windowFlags() & Qt::Dialog);
    confirm(window);
    // Right after confirm the window still exists but is hidden; it is freed only later.
    QVERIFY(!window.isNull() && !window->isVisible());
    QTRY_VERIFY(window.isNull());
}

void TestProductRequirement::closingWithoutConfirmSendsNothing()
{
    QPointer<ProductRequirement> window = openFor(albumLine(), false);
    // data() hands the spy the raw window, which is still alive at this point.
    QSignalSpy spy(window.data(), &ProductRequirement::productReq);
    window->close();
    QTRY_VERIFY(window.isNull());
    // Closing without confirming emits nothing, yet the window is still freed.
    QCOMPARE(spy.size(), 0);
}

// QTEST_MAIN supplies main; the .moc include supplies the meta-object of the test class declared
// in this file.
QTEST_MAIN(TestProductRequirement)
#include "tst_productrequirement.moc"
