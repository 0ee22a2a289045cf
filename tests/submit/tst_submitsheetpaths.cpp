/*
 * Drives the submission window through its three sheet paths (the result sheet from pushButton_2,
 * the express sheet from pushButtonEMS and the thumbnail sheet) and checks which posts reach the
 * fixture's server, which message boxes appear, which rejected photos under 汰片 survive and which
 * window replaces the submission window. init resets the static Config fields and both product
 * lists and builds an order folder before every test, and cleanup tears the fixture down. Two
 * tests call ResultBody directly to pin the order of fields and which ones appear under which
 * conditions. The others queue message-box answers before clicking, since the boxes come up during
 * the chain the click starts, then wait with QTRY macros for the submission window to go. Some
 * tests point a Config URL at a CannedHttpServer so that a follow-up read fails or returns no
 * goods.
 */
#include "core/config.h"
#include "core/dirserver.h"
#include "delivery/setexpressaddress.h"
#include "delivery/setproexpress.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "submit/printemsinfo.h"
#include "submit/resultbody.h"
#include "submit/submitandprint.h"
#include "submit/thumbnailviewwindow.h"
#include "submit/webviewwindow.h"
#include "submitfixture.h"
#include "testutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace
{
// Builds one print-and-express line with amount 1; urgent passes straight into isurgent as a
// string, so init gets one non-urgent and one urgent line.
Product line(const QString &id, const QString &name, const QString &urgent)
{
    Product product;
    product.id = id;
    product.goodname = name;
    product.goodamount = QStringLiteral("1");
    product.isurgent = urgent;
    product.isPrint = true;
    product.isems = true;
    return product;
}
} // namespace

// The fixture base is inherited privately, the default for class, so its helpers are reached only
// from these slots.
class TestSubmitSheetPaths : public QObject, SubmitandPrintFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void expressBody();
    void thumbnailBody();
    void productionSheetHandOver();
    void expressNeedsTheExpressChoice();
    void expressPath_data();
    void expressPath();
    void lockedOrderExpressPath_data();
    void lockedOrderExpressPath();
    void thumbnailPath_data();
    void thumbnailPath();
    void cleanUpThatDidNotHappenIsNotRecorded_data();
    void cleanUpThatDidNotHappenIsNotRecorded();
    void failedExpressDataDeletesNothing();
    void pathGoesOnOnceTheResultIsIn_data();
    void pathGoesOnOnceTheResultIsIn();
    void sheetWaitsForThePostsOfTheExpressWindows();

private:
    QStringList rejectedLeft() const;
};

// Config fields are static and outlive each test, so every value a test depends on is set again
// here after setUp.
void TestSubmitSheetPaths::init()
{
    setUp();
    Config::orderpayforkey = "XP100001";
    Config::orderServNum = "1";
    Config::order_photodate = "2025-06-01";
    Config::user_type = "0";
    Config::url_two_barpath.clear();
    // Pointers let one statement set all three show flags to "1".
    for (QString *shown : { &Config::showbuyjx, &Config::showbuymd, &Config::showdbpxz })
        *shown = "1";
    ProductData::m_products = { line("7001", "婚纱精修相册", "0"), line("7002", "全家福套餐", "1") };
    // The print list is a copy of the same two lines, so each sheet below expects exactly two
    // products.
    ProductData::m_printProducts = ProductData::m_products;
    // Two finished photos and two rejected ones, one of them in the subfolder 旧; rejectedLeft
    // looks for exactly these two rejected files.
    makeOrderFolder({ { "成品/1.jpg", "photo" }, { "成品/2.jpg", "photo" }, { "汰片/a.jpg", "photo" },
        { "汰片/旧/b.jpg", "photo" } });
}

void TestSubmitSheetPaths::cleanup()
{
    tearDown();
}

// Lists the two rejected photos still on disk, always in the order a.jpg then 旧/b.jpg. An empty
// list means both were deleted, and both names means none was. The names go through fromUtf8
// because the subfolder name is not ASCII.
QStringList TestSubmitSheetPaths::rejectedLeft() const
{
    QStringList left;
    for (const char *name : { "a.jpg", "旧/b.jpg" }) {
        if (QFileInfo::exists(m_order + "汰片/" + QString::fromUtf8(name)))
            left << QString::fromUtf8(name);
    }
    return left;
}

void TestSubmitSheetPaths::expressBody()
{
    // Read from Config so that the expected body starts with whatever token the fixture set.
    const QString token = Config::token;
    // The whole URL-encoded body is compared, so a field that moves, is renamed or is encoded
    // differently fails here; the comma in finalpicpaths comes out as %2C.
    QCOMPARE(QString::fromUtf8(ResultBody::build(ResultBody::expressResult(), filledForm())),
        "token=" + token
            + "&order_photo_id=5001&shopid=101&morephotonumber=10&activenumber=20&freephotonumber1=2"
              "&freephotonumber2=4&freephotonumber3=&buynumber=0&yqnumber=6&designnum=30&companyid=9&uid=1001"
              "&order_sample_infoid=8001&lastpic=7&lastrepairpic=3&getphotodate=2025-06-20&getphotoareaid=1"
              "&CompareDate=2025-06-10&kanbanareaid=2&type=0&isurgentphoto=1&isems=2&finalpicpaths=1.jpg%2C2."
              "jpg"
              "&finalpicnum=2&deletepicpaths=a.jpg&deletepicnum=1&twosales=150.50&one_price=100&two_price=50."
              "5"
              "&checktruing=0&kanjingxiuareaid=0&role12=12&fwqlc_num=2");
    QCOMPARE(ResultBody::expressResult().size(), 35);

    // Locked, every line urgent, no 看版日期: the conditional fields follow.
    SubmissionForm form = filledForm();
    // Each change switches one conditional field: locked drops the pick-up fields, and the cleared
    // board date makes CompareDate and kanbanareaid go as 0.
    form.locked = true;
    form.urgencyState = 1;
    form.checkBoardDate.clear();
    form.preciseRepairDate = "2025-06-12";
    form.preciseRepairTimeId = "";
    const QString body = QString::fromUtf8(ResultBody::build(ResultBody::expressResult(), form));
    QVERIFY(!body.contains("lastpic") && !body.contains("getphotodate") && !body.contains("getphotoareaid"));
    // With no board date the pair is still sent, but both values are 0 instead of being left out.
    QVERIFY(body.contains("&CompareDate=0&kanbanareaid=0&type=0"));
    // checktruing now carries the precise repair date, and kanjingxiuareaid no longer sits between
    // it and role12 once the repair time id is empty.
    QVERIFY(body.contains("&checktruing=2025-06-12&role12=12"));
}

void TestSubmitSheetPaths::thumbnailBody()
{
    const QString token = Config::token;
    // Unlike the express body, CompareDate and checktruing each appear twice here. The second
    // CompareDate is the board date with a URL-encoded suffix, and the second checktruing is
    // empty.
    QCOMPARE(QString::fromUtf8(ResultBody::build(ResultBody::thumbnailResult(), filledForm())),
        "token=" + token
            + "&order_photo_id=5001&shopid=101&morephotonumber=10&activenumber=20&freephotonumber1=2"
              "&freephotonumber2=4&freephotonumber3=&buynumber=0&yqnumber=6&designnum=30&companyid=9&uid=1001"
              "&order_sample_infoid=8001&lastpic=7&lastrepairpic=3&getphotodate=2025-06-20&getphotoareaid=1"
              "&CompareDate=2025-06-10&kanbanareaid=2&checktruing=0&kanjingxiuareaid=0&type=0&isurgentphoto=1"
              "&CompareDate=2025-06-10%20%E4%B8%8B%E5%8D%88&good_type=0&islook_effect=1&kjxway=2"
              "&finalpicpaths=1.jpg%2C2.jpg&finalpicnum=2&deletepicpaths=a.jpg&deletepicnum=1&isems=2"
              "&twosales=150.50&one_price=100&two_price=50.5&checktruing=&role12=12&fwqlc_num=2");
    QCOMPARE(ResultBody::thumbnailResult().size(), 40);

    // Without a 看版日期 the first CompareDate and its period stay out; the second still goes.
    SubmissionForm form = filledForm();
    form.checkBoardDate.clear();
    form.checkBoardButtonText.clear();
    // NoChoice makes good_type go with an empty value, as the check further down shows.
    form.goodType = SubmissionForm::NoChoice;
    const QString body = QString::fromUtf8(ResultBody::build(ResultBody::thumbnailResult(), form));
    // t_movie_time never appears in this body, with or without a board date.
    QVERIFY(body.contains("&t_movie_time") == false);
    QVERIFY(body.contains("&getphotoareaid=1&checktruing=0&kanjingxiuareaid=0"));
    QVERIFY(body.contains("&isurgentphoto=1&CompareDate=&good_type=&islook_effect=1"));
    // Only one CompareDate remains: the second one, empty.
    QCOMPARE(body.count("CompareDate="), 1);
}

void TestSubmitSheetPaths::productionSheetHandOver()
{
    open();
    fillRequired();
    // Unticks checkBox before the press, so the flags read from the sheet below come from this
    // state.
    child<QCheckBox>("checkBox")->setChecked(false);
    // Read before the click, because the submission window is deleted during the hand-over and its
    // buttons can no longer be read after it.
    const QString urgentDate = child<QPushButton>("pushButton_urgentDate")->text();
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    // Waits for the sheet first, then for the submission window to be destroyed; QPointer m_window
    // goes null only once the window is deleted.
    QTRY_VERIFY(openSheet<WebViewWindow>() != nullptr);
    WebViewWindow *sheet = openSheet<WebViewWindow>();
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(sheet->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(sheet->isMaximized());
    // The path has changed user_type from the "0" that init sets.
    QCOMPARE(Config::user_type, QStringLiteral("1"));
    QCOMPARE(sheet->shopname, QStringLiteral("旗舰店"));
    QCOMPARE(sheet->orderpayforkey, QStringLiteral("XP100001"));
    QCOMPARE(sheet->selectphotoname, sheet->selectphoto);
    QCOMPARE(sheet->address, QStringLiteral("广东省广州市天河区天河路385号太古汇二座1201"));
    QVERIFY(sheet->getphotodate_html.endsWith(QStringLiteral(" 上午")));
    QCOMPARE(sheet->checktruing, QStringLiteral("     看精修方式:到店看"));
    QCOMPARE(sheet->urgentdate, urgentDate);
    QVERIFY(!sheet->isPrintThumbnails);
    QVERIFY(sheet->isPrintFinishedArea);
    QCOMPARE(sheet->servicetime.size(), 1);
    // Two products, matching the two lines built in init.
    QCOMPARE(sheet->products.size(), 2);
    QVERIFY(Config::isLocked);
}

void TestSubmitSheetPaths::expressNeedsTheExpressChoice()
{
    open();
    fillRequired();
    // The default radio stays ticked, so the express button meets no express choice.
    QVERIFY(child<QRadioButton>("radioButton")->isChecked());
    QTest::mouseClick(child<QPushButton>("pushButtonEMS"), Qt::LeftButton);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("请选择快递，请重新设置"));
    // Checks that no further box or post follows the single warning: neither the address read nor
    // the result is posted.
    expectNothingMore();
    QCOMPARE(posts("order", "getorderaddress"), 0);
    QCOMPARE(posts("order", "updategetphotodate2"), 0);
}

void TestSubmitSheetPaths::expressPath_data()
{
    // Each row answers the deletion question ahead of time: Yes removes the rejected photos, No
    // keeps them.
    QTest::addColumn<bool>("remove");
    QTest::newRow("rejected photos removed") << true;
    QTest::newRow("rejected photos kept") << false;
}

void TestSubmitSheetPaths::expressPath()
{
    QFETCH(bool, remove);
    open();
    fillRequired();
    // The spy is attached before the click so that it counts the one lock signal the path emits.
    QSignalSpy locked(m_window.data(), &SubmitandPrint::sendSetLocked);
    child<QRadioButton>("radioButton_isEMS")->setChecked(true);
    m_boxes->answerNext(remove ? QMessageBox::Yes : QMessageBox::No);
    QTest::mouseClick(child<QPushButton>("pushButtonEMS"), Qt::LeftButton);

    QTRY_VERIFY(openSheet<PrintEmsInfo>() != nullptr);
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(posts("order", "getorderaddress"), 1);
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    const QJsonObject result = m_server->firstRecordFor("order", "updategetphotodate2");
    // The express result goes out with 34 fields, in exactly this order; fieldNames keeps that
    // order.
    QCOMPARE(StandinProcess::fieldNames(result),
        (QStringList { "token", "order_photo_id", "shopid", "morephotonumber", "activenumber",
            "freephotonumber1", "freephotonumber2", "freephotonumber3", "buynumber", "yqnumber", "designnum",
            "companyid", "uid", "order_sample_infoid", "lastpic", "lastrepairpic", "getphotodate",
            "getphotoareaid", "CompareDate", "kanbanareaid", "type", "isurgentphoto", "isems",
            "finalpicpaths", "finalpicnum", "deletepicpaths", "deletepicnum", "twosales", "one_price",
            "two_price", "checktruing", "kanjingxiuareaid", "role12", "fwqlc_num" }));
    QCOMPARE(StandinProcess::fieldValue(result, "isems"), QStringLiteral("2"));
    // The express data is read once, and the deletion question is asked only after it arrives.
    QCOMPARE(posts("ordernew", "printems"), 1);

    // The question, with an empty title, once the order's express data has arrived.
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().title, QString());
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("是否删除汰片？"));
    QCOMPARE(rejectedLeft(), remove ? QStringList() : QStringList({ "a.jpg", "旧/b.jpg" }));
    // The deletion is recorded as the window closes.
    QTRY_COMPARE(posts("order", "postrecord"), remove ? 1 : 0);
    QVERIFY(Config::isLocked);
    // The lock signal fires exactly once, even though both the result and the express data go
    // through.
    QCOMPARE(locked.count(), 1);

    PrintEmsInfo *form = openSheet<PrintEmsInfo>();
    QVERIFY(form->isMaximized());
    QCOMPARE(form->selectername, QStringLiteral("秦选片"));
    QCOMPARE(form->orderpayforkey, QStringLiteral("XP100001"));
    QVERIFY(!form->emsInfo.getgooddate.isEmpty());
    QCOMPARE(form->products.size(), 2);
}

void TestSubmitSheetPaths::lockedOrderExpressPath_data()
{
    QTest::addColumn<bool>("goods");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("express goods") << true << QStringList();
    // When the goods list is empty, a notice is shown and the sheet still opens.
    QTest::newRow("no express goods") << false << QStringList { "提示|没有查询到任何产品" };
}

void TestSubmitSheetPaths::lockedOrderExpressPath()
{
    QFETCH(bool, goods);
    QFETCH(QStringList, notices);
    // Created only for the row without goods and held until the test ends, so the URL stays
    // answered while the window queries it.
    std::unique_ptr<CannedHttpServer> noGoods;
    if (!goods) {
        noGoods = std::make_unique<CannedHttpServer>(
            200, R"({"code":"1","selectername":"秦选片","ordergoods":[]})");
        Config::url_query_printproductinfo = noGoods->url();
    }
    // Set before open so the window starts with an already locked order.
    Config::isLocked = true;
    open();
    QSignalSpy locked(m_window.data(), &SubmitandPrint::sendSetLocked);
    // A locked order's radios are disabled; its stored choice may still be express.
    child<QRadioButton>("radioButton_isEMS")->setChecked(true);
    QTest::mouseClick(child<QPushButton>("pushButtonEMS"), Qt::LeftButton);

    QTRY_VERIFY(openSheet<PrintEmsInfo>() != nullptr);
    QTRY_VERIFY(m_window.isNull());
    // A locked order does not post its result again; only the express data is read.
    QCOMPARE(posts("order", "updategetphotodate2"), 0);
    QCOMPARE(posts("ordernew", "printems"), goods ? 1 : 0);
    QCOMPARE(posts("order", "postrecord"), 0);
    // A locked order is never asked about rejected photos, so both stay and no record is posted.
    QCOMPARE(rejectedLeft(), QStringList({ "a.jpg", "旧/b.jpg" }));
    QCOMPARE(shownTexts(), notices);
    // The lock signal is still emitted once, even though the order was locked before the press.
    QCOMPARE(locked.count(), 1);
    QCOMPARE(openSheet<PrintEmsInfo>()->selectername, QStringLiteral("秦选片"));
}

void TestSubmitSheetPaths::thumbnailPath_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("rejected photos removed") << true;
    QTest::newRow("rejected photos kept") << false;
}

void TestSubmitSheetPaths::thumbnailPath()
{
    QFETCH(bool, remove);
    open();
    fillRequired();
    // The thumbnail button is hidden, so the test calls its slot by name through the meta-object
    // instead of clicking it.
    QVERIFY(child<QPushButton>("pushButton_thumbnail")->isHidden());
    child<QCheckBox>("checkBox_chengpin")->setChecked(false);
    m_boxes->answerNext(remove ? QMessageBox::Yes : QMessageBox::No);
    QMetaObject::invokeMethod(m_window, "on_pushButton_thumbnail_clicked");

    QTRY_VERIFY(openSheet<ThumbnailViewWindow>() != nullptr);
    QTRY_VERIFY(m_window.isNull());
    const QJsonObject result = m_server->firstRecordFor("order", "updategetphotodate2");
    const QStringList names = StandinProcess::fieldNames(result);
    // 39 field names, with CompareDate and checktruing twice each; the duplicates reach the server
    // in order and are not merged.
    QCOMPARE(names.size(), 39);
    QCOMPARE(names.count("CompareDate"), 2);
    QCOMPARE(names.count("checktruing"), 2);
    QCOMPARE(names.mid(names.indexOf("isurgentphoto"), 5),
        QStringList({ "isurgentphoto", "CompareDate", "good_type", "islook_effect", "kjxway" }));
    // 有产品 is the third radio: "2" on this path as on the others; 看效果 the second, "1".
    QCOMPARE(StandinProcess::fieldValue(result, "good_type"), QStringLiteral("2"));
    // orderdetail is posted twice on this path.
    QCOMPARE(posts("order", "orderdetail"), 2);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().text, QStringLiteral("是否删除汰片？"));
    QCOMPARE(rejectedLeft(), remove ? QStringList() : QStringList({ "a.jpg", "旧/b.jpg" }));
    // This path has never recorded the deletion with the server.
    expectNothingMore();
    QCOMPARE(posts("order", "postrecord"), 0);
    QVERIFY(Config::isLocked);

    ThumbnailViewWindow *sheet = openSheet<ThumbnailViewWindow>();
    // customer joins the couple's names and, after a newline, a prefix and the order key; phones
    // puts one number per line.
    QCOMPARE(sheet->customer, QStringLiteral("林雨桐-张浩然\n601XP100001"));
    QCOMPARE(sheet->phones, QStringLiteral("13900104729\n13800007919"));
    QCOMPARE(sheet->orderpayforkey, QStringLiteral("XP100001"));
    QVERIFY(sheet->isPrintThumbnails);
    QVERIFY(!sheet->isPrintFinishedArea);
    QCOMPARE(sheet->products.size(), 2);
}

void TestSubmitSheetPaths::cleanUpThatDidNotHappenIsNotRecorded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fault");
    // Three paths times three faults make nine rows.
    for (const char *path : { "result", "express", "thumbnail" }) {
        for (const char *fault : { "linked", "relative", "unset" })
            QTest::addRow("%s, %s", path, fault) << QString::fromLatin1(path) << QString::fromLatin1(fault);
    }
}

void TestSubmitSheetPaths::cleanUpThatDidNotHappenIsNotRecorded()
{
    QFETCH(QString, path);
    QFETCH(QString, fault);
    // cleanPath drops the trailing separator, so rename and link act on the 汰片 folder itself and
    // the expected warning shows that form.
    const QString link = QDir::cleanPath(m_order + "汰片");
    const QString target = m_sandbox->filePath("elsewhere");
    QString reason = QStringLiteral("订单文件夹未设置或不是完整路径");
    // The rejected folder is moved elsewhere and replaced by a symbolic link to it; the warning
    // must name both ends.
    if (fault == "linked") {
        QVERIFY(QDir().rename(link, target));
        QVERIFY(QFile::link(target, link));
        reason = QStringLiteral("汰片文件夹 %1 是指向 %2 的链接").arg(link, target);
    } else {
        // A relative order path and an empty one share the same reason text.
        DirServer::setOrderPath(fault == "relative" ? QStringLiteral("share/XP100001/") : QString());
    }
    open();
    fillRequired();
    if (path == "result") {
        // The result path deletes through the isdeletetpbtn tick instead of asking, so only the
        // warning is expected for it.
        child<QCheckBox>("isdeletetpbtn")->setChecked(true);
        QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    } else if (path == "express") {
        child<QRadioButton>("radioButton_isEMS")->setChecked(true);
        m_boxes->answerNext(QMessageBox::Yes);
        QTest::mouseClick(child<QPushButton>("pushButtonEMS"), Qt::LeftButton);
    } else {
        m_boxes->answerNext(QMessageBox::Yes);
        QMetaObject::invokeMethod(m_window, "on_pushButton_thumbnail_clicked");
    }

    QTRY_VERIFY(m_window.isNull());
    const QString warning = QStringLiteral("警告|汰片未能删除，请检查后手工删除：\n") + reason;
    const QStringList expected
        = path == "result" ? QStringList { warning } : QStringList { "|是否删除汰片？", warning };
    // Only texts mentioning 汰片 are compared, so other boxes on the path do not matter; the
    // question shows with an empty title before the bar.
    QCOMPARE(shownTexts().filter(QStringLiteral("汰片")), expected);
    expectNothingMore();
    QCOMPARE(posts("order", "postrecord"), 0);
    QVERIFY(Config::isLocked);
    // The files must survive where they really are: in the moved folder when it was linked, else
    // in the original one.
    const QString kept = fault == "linked" ? target : link;
    QVERIFY(QFileInfo::exists(kept + "/a.jpg"));
    QVERIFY(QFileInfo::exists(kept + "/旧/b.jpg"));
}

void TestSubmitSheetPaths::failedExpressDataDeletesNothing()
{
    // Answers every product query with code "0", so the express data never arrives.
    CannedHttpServer busy(200, R"({"code":"0","message":"忙"})");
    Config::url_query_printproductinfo = busy.url();
    open();
    fillRequired();
    QSignalSpy locked(m_window.data(), &SubmitandPrint::sendSetLocked);
    child<QRadioButton>("radioButton_isEMS")->setChecked(true);
    m_boxes->answerNext(QMessageBox::Yes);
    m_boxes->answerNext(QMessageBox::No);
    QTest::mouseClick(child<QPushButton>("pushButtonEMS"), Qt::LeftButton);

    QTRY_COMPARE(m_boxes->shown().size(), 2);
    // The error text is a fixed prefix followed directly by the server's message.
    QCOMPARE(m_boxes->shown().at(0).text, QStringLiteral("订单产品查询错误忙"));
    QCOMPARE(m_boxes->shown().at(1).text, QStringLiteral("快递单数据未取到。是否重新查询？"));
    expectNothingMore();
    // Refusing the new query ends the chain: no third box comes up.
    QCOMPARE(m_boxes->shown().size(), 2);
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
    // The deletion question is asked only once the express data arrives, so nothing is deleted and
    // nothing is recorded.
    QCOMPARE(rejectedLeft(), QStringList({ "a.jpg", "旧/b.jpg" }));
    QCOMPARE(posts("order", "postrecord"), 0);
    // The result was accepted, so the order is locked all the same.
    QVERIFY(Config::isLocked);
    QCOMPARE(locked.count(), 1);
    // No sheet opens, so the submission window stays open.
    QVERIFY(!m_window.isNull());
}

void TestSubmitSheetPaths::pathGoesOnOnceTheResultIsIn_data()
{
    QTest::addColumn<bool>("express"); // 快递单, else 提交选片结果
    QTest::addColumn<bool>("selfPickup"); // 全部自取 ticked while the result is on its way
    QTest::addColumn<bool>("followUpRefused"); // what follows the result refused, and not asked again
    QTest::newRow("快递单, 全部自取 ticked meanwhile") << true << true << false;
    QTest::newRow("快递单, express data refused") << true << false << true;
    QTest::newRow("提交选片结果, order detail refused") << false << false << true;
}

// The result is accepted, the order locks and the radios go off, but what follows it does not come:
// the employee ticked 全部自取 while the result was on its way, or the read that follows was refused
// and not asked again. The button of the path stays usable: its press asks only for what follows the
// result, ticking 快递 again for 快递单, and its sheet opens. The result is posted once.
void TestSubmitSheetPaths::pathGoesOnOnceTheResultIsIn()
{
    QFETCH(bool, express);
    QFETCH(bool, selfPickup);
    QFETCH(bool, followUpRefused);
    open();
    fillRequired();
    QSignalSpy locked(m_window.data(), &SubmitandPrint::sendSetLocked);
    child<QRadioButton>(express ? "radioButton_isEMS" : "radioButton")->setChecked(true);
    QPushButton *button = child<QPushButton>(express ? "pushButtonEMS" : "pushButton_2");
    // A reference, so the assignments below and the restore change the Config URL of the path
    // under test.
    QString &followUpUrl = express ? Config::url_query_printproductinfo : Config::url_query_printinfo;
    // Saved so that the second press below reads from the working URL again.
    const QString followUp = followUpUrl;
    // Declared outside the if so that it lives for the whole test when a row uses it.
    CannedHttpServer busy(200, R"({"code":"0","message":"忙"})");
    if (followUpRefused) {
        followUpUrl = busy.url();
        m_boxes->answerNext(QMessageBox::Yes);
        // Yes and No are queued for the two boxes that the refused read brings up, so the
        // follow-up is not asked again.
        m_boxes->answerNext(QMessageBox::No);
    }
    // Holds the result's answer for 800 ms, long enough to tick self pickup while it is still
    // pending.
    QVERIFY(m_server->holdAnswers("order", "updategetphotodate2", 800));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(posts("order", "updategetphotodate2"), 1);
    if (selfPickup)
        child<QRadioButton>("radioButton")->click();
    // Ten seconds allows for the held answer plus the refused read and its boxes.
    QTRY_COMPARE_WITH_TIMEOUT(locked.count(), 1, 10000);
    QTRY_VERIFY(button->isEnabled());
    expectNothingMore();
    QVERIFY(m_window && m_window->isVisible());
    // The lock disables the express radio and the other path's button, but this path's button
    // comes back.
    QVERIFY(!child<QRadioButton>("radioButton_isEMS")->isEnabled());
    QCOMPARE(child<QPushButton>(express ? "pushButton_2" : "pushButtonEMS")->isEnabled(), false);

    followUpUrl = followUp;
    QTest::mouseClick(button, Qt::LeftButton);
    if (express) {
        QTRY_VERIFY(openSheet<PrintEmsInfo>() != nullptr);
        // The second press has ticked 快递 again for every line, as IsAllEms shows.
        QVERIFY(Config::IsAllEms);
    } else {
        QTRY_VERIFY(openSheet<WebViewWindow>() != nullptr);
    }
    QTRY_VERIFY(m_window.isNull());
    // The second press did not post the result again.
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
}

// 提交选片结果 is on its way when the employee ticks 快递 and, in the address book it opens, assigns an
// address whose answer is slow. The result's sheet opens meanwhile: the submission window, and the
// express windows with it, close only once the assignment is answered, and the employee is told.
void TestSubmitSheetPaths::sheetWaitsForThePostsOfTheExpressWindows()
{
    open();
    fillRequired();
    child<QRadioButton>("radioButton")->setChecked(true);
    // Three seconds keeps the result pending while the express windows are opened and used.
    QVERIFY(m_server->holdAnswers("order", "updategetphotodate2", 3000));
    QTest::mouseClick(child<QPushButton>("pushButton_2"), Qt::LeftButton);
    QTRY_COMPARE(posts("order", "updategetphotodate2"), 1);
    child<QRadioButton>("radioButton_isEMS")->click();
    auto *express = m_window->findChild<SetProExpress *>();
    QVERIFY(express);
    auto *table = express->findChild<QTableView *>("tableView");
    // Waits for the goods table to load before selecting all rows and opening the address book.
    QTRY_VERIFY(table->model()->rowCount() > 0);
    express->findChild<QPushButton *>("pb_all_sel")->click();
    express->findChild<QPushButton *>("pb_express")->click();
    const QPointer<SetExpressAddress> book = express->findChild<SetExpressAddress *>();
    QVERIFY(book);
    QTRY_VERIFY(book->findChild<QTableView *>("tableView")->model()->rowCount() > 0);
    // Holds the assignment's answer so that the sheet opens while the assignment is still
    // unanswered.
    QVERIFY(m_server->holdAnswers("Order", "add_ordergoods_address", 3000));
    book->findChild<QPushButton *>("pb_submit")->click();
    QTRY_COMPARE(posts("Order", "add_ordergoods_address"), 1);

    QTRY_VERIFY_WITH_TIMEOUT(openSheet<WebViewWindow>() != nullptr, 10000);
    // Right after the sheet opens, both the submission window and the address book are still
    // alive, waiting for the held assignment.
    QVERIFY(m_window && book);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
    // The success notice shows that the held assignment was answered before the windows closed.
    QVERIFY(shownTexts().contains(QStringLiteral("温馨提示|设置快递地址成功")));
    QCOMPARE(posts("order", "updategetphotodate2"), 1);
}

// QTEST_MAIN provides main and the application object that the widgets under test need.
QTEST_MAIN(TestSubmitSheetPaths)
#include "tst_submitsheetpaths.moc"
