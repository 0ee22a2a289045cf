/*
 * Checks Config's static state: the endpoint URLs, the mapping of server picture paths under the
 * mount root, order-mode cycling, the shortcut table, DPI scaling and settings-file loading.
 * Before every test function and data row, init sets a fixed host, token and mount root and
 * rebuilds the endpoint URLs. Any static that a slot changes is therefore reset before the next
 * one. Most slots are data-driven, with one table row per case.
 */
#include "core/config.h"
#include "core/singleapplication.h"

#include <QtTest>

class TestConfig : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void endpoints_data();
    void endpoints();
    void builtDifferently();
    void returnPicPath_data();
    void returnPicPath();
    void returnPicPathUnderOtherMountRoot_data();
    void returnPicPathUnderOtherMountRoot();
    void changeOrderMode();
    void shortcutDefaults();
    void shortcutMatching_data();
    void shortcutMatching();
    void scaleFactor_data();
    void scaleFactor();
    void settingsFile();
};

// QtTest calls this before every function and every data row. Slots that change mountRoot or the
// URL host cannot carry that change into later rows, even when a failed compare ends a slot before
// it puts the value back.
void TestConfig::init()
{
    Config::url_host = QStringLiteral("https://studio.example.com");
    Config::token = QStringLiteral("0123456789abcdef0123456789abcdef");
    Config::mountRoot = QStringLiteral("/Volumes");
    Config::buildEndpoints();
}

void TestConfig::endpoints_data()
{
    // The member column holds the address of a static QString as an integer. The string is read
    // only when the test runs, after init has rebuilt the URLs, so the table sees buildEndpoints'
    // result and not a value from earlier.
    QTest::addColumn<quintptr>("member");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("withToken");

    // Each row pairs a Config member with its row name, the m= module and the a= action that its
    // URL should carry. token marks the URLs that must also end in &token=. Module case is kept
    // exactly: "order", "Order" and "Ordernew" all appear in the table.
    const struct {
        const QString *member;
        const char *name, *module, *action;
        bool token;
    } table[] = {
        { &Config::url_getbarcode, "url_getbarcode", "order", "getbarcodegen", false },
        { &Config::url_login_new, "url_login_new", "loginnew", "do_login", false },
        { &Config::url_post_fetchdate, "url_post_fetchdate", "login", "do_login", false },
        { &Config::url_post_twosales, "url_post_twosales", "order", "updategetphotodate", false },
        { &Config::url_post_twosales_2, "url_post_twosales_2", "order", "updategetphotodate2", false },
        { &Config::url_query_printinfo, "url_query_printinfo", "order", "orderdetail", false },
        { &Config::url_post_replacepro, "url_post_replacepro", "order", "replacegood", false },
        { &Config::url_post_page, "url_post_page", "order", "updateordergoodpnumber", false },
        { &Config::url_post_addpage, "url_post_addpage", "order", "updateordergoodpnumber2", false },
        { &Config::url_post_number, "url_post_number", "order", "updateordergoodnumber", false },
        { &Config::url_post_zhangshu, "url_post_zhangshu", "order", "updateordergoodpage", false },
        { &Config::url_post_urgency, "url_post_urgency", "order", "updategoodstatus", false },
        { &Config::url_post_urgency_2, "url_post_urgency_2", "order", "updategoodstatus2", false },
        { &Config::url_post_picpath, "url_post_picpath", "systemset", "postpicpath", false },
        { &Config::url_query_cutsize, "url_query_cutsize", "systemset", "getcutsize", false },
        { &Config::url_post_productreq, "url_post_productreq", "order", "updategooddescr", false },
        { &Config::url_post_allproductreq, "url_post_allproductreq", "order", "updateorderdescr", false },
        { &Config::url_post_picinfo, "url_post_picinfo", "order", "updateorderpic", false },
        { &Config::url_post_emsinfo, "url_post_emsinfo", "order", "saveorderaddress", false },
        { &Config::url_query_emsinfo, "url_query_emsinfo", "order", "getorderaddress", false },
        { &Config::url_phonegetexpressinfo, "url_phonegetexpressinfo", "order", "xpselect_member", false },
        { &Config::url_query_picinfo, "url_query_picinfo", "order", "getorderpic", false },
        { &Config::url_post_productpicpath, "url_post_productpicpath", "order", "updategoodpicpath", false },
        { &Config::url_post_orderpicpath, "url_post_orderpicpath", "order", "updatepicpath", false },
        { &Config::url_query_picpath, "url_query_picpath", "systemset", "getpicpath", false },
        { &Config::url_query_order, "url_query_order", "order", "ordermessage", false },
        { &Config::url_query_order_importphoto, "url_query_order_importphoto", "order", "ordermessage2",
            false },
        { &Config::url_query_orderpicpath, "url_query_orderpicpath", "order", "getpicpath", false },
        { &Config::url_query_orderdescr, "url_query_orderdescr", "order", "getorderdescr", false },
        { &Config::url_query_product, "url_query_product", "order", "searchgood", false },
        { &Config::url_query_change_product, "url_query_change_product", "order", "ordergoods", false },
        { &Config::url_query_order_allproduct, "url_query_order_allproduct", "order", "ordergoods2", false },
        { &Config::url_submit_new_product, "url_submit_new_product", "order", "addgoods_post", false },
        { &Config::url_del_recover_product, "url_del_recover_product", "order", "changegoods", false },
        { &Config::url_del_new_product, "url_del_new_product", "order", "delgoods", false },
        { &Config::url_query_printproductinfo, "url_query_printproductinfo", "ordernew", "printems", false },
        { &Config::url_query_ispartems, "url_query_ispartems", "ordernew", "updateisems", false },
        { &Config::url_query_getemsproductinfo, "url_query_getemsproductinfo", "order", "getgoodsaddress",
            false },
        { &Config::url_post_modifystock, "url_post_modifystock", "order", "updatestock", false },
        { &Config::url_post_promptstock, "url_post_promptstock", "order", "checkstock", false },
        { &Config::url_query_qujian_monthSchedule, "url_query_qujian_monthSchedule", "Getphoto",
            "getDateDutyGetPhotos", true },
        { &Config::url_query_qujian_daySchedule, "url_query_qujian_daySchedule", "Getphoto",
            "getDateDutyGetPhotoarea", true },
        { &Config::url_query_jiaji_monthSchedule, "url_query_jiaji_monthSchedule", "Getphoto",
            "getDateDutyGetPhoto", true },
        { &Config::url_query_jiaji_daySchedule, "url_query_jiaji_daySchedule", "Getphoto",
            "getDateDutyGetPhotoarea", true },
        { &Config::url_query_kanban_monthSchedule, "url_query_kanban_monthSchedule", "Getphoto",
            "get_kanban_month", true },
        { &Config::url_query_kanban_daySchedule, "url_query_kanban_daySchedule", "Getphoto", "get_kanban_day",
            true },
        { &Config::url_query_kanjingxiu_monthSchedule, "url_query_kanjingxiu_monthSchedule", "Getphoto",
            "get_kanjinxiu_month", true },
        { &Config::url_query_kanjingxiu_daySchedule, "url_query_kanjingxiu_daySchedule", "Getphoto",
            "get_kanjinxiu_day", true },
        { &Config::url_query_addrCity, "url_query_addrCity", "order", "get_citys", true },
        { &Config::url_query_addrRegion, "url_query_addrRegion", "order", "get_citys2", true },
        { &Config::url_get_imgMarks, "url_get_imgMarks", "order", "getorderpicmark", true },
        { &Config::url_post_imgMarks, "url_post_imgMarks", "order", "updateorderpicmark", true },
        { &Config::url_get_orderPayInfo, "url_get_orderPayInfo", "order", "order_info", true },
        { &Config::url_chg_prodServNum, "url_chg_prodServNum", "order", "update_good_servicetime", true },
        { &Config::url_add_newMark, "url_add_newMark", "order", "updategoodremarks", true },
        { &Config::url_query_person_data, "url_query_person_data", "loginnew", "switch_shop", true },
        { &Config::update_img_log, "update_img_log", "order", "putMoveImg", true },
        { &Config::url_del_img, "url_del_img", "order", "postrecord", true },
        { &Config::url_update_orderstorck, "url_update_orderstorck", "order", "lockchange", false },
        { &Config::url_consumremark_req, "url_consumremark_req", "order", "getconsumption_statement", false },
        { &Config::url_consumremark_post, "url_consumremark_post", "order", "update_consumption_statement",
            false },
        { &Config::url_del_design_logpost, "url_del_design_logpost", "Ordernew", "del_photo", false },
        { &Config::url_exp_addpost, "url_exp_addpost", "Order", "add_orderaddress_post", false },
        { &Config::url_exp_defaultpost, "url_exp_defaultpost", "Order", "set_orderaddress_ison", false },
        { &Config::url_exp_proaddexppost, "url_exp_proaddexppost", "Order", "add_ordergoods_address", false },
        { &Config::url_exp_editpost, "url_exp_editpost", "Order", "edit_orderaddress_post", false },
        { &Config::url_exp_deletepost, "url_exp_deletepost", "Order", "del_orderaddress", false },
        { &Config::url_exp_oneselfpickuppost, "url_exp_oneselfpickuppost", "Order", "set_order_goods_ems",
            false },
        { &Config::url_post_video, "url_post_video", "order", "postvideoremark", true },
        { &Config::url_query_video, "url_query_video", "order", "queryvideoremark", true },
        { &Config::url_query_n8info, "url_query_n8info", "order", "getpath", false },
        { &Config::url_query_n8syncgoods, "url_query_n8syncgoods", "order", "syncgoods", false },
        { &Config::url_storesn8path, "url_storesn8path", "n8", "getn8set", false },
        { &Config::url_shopallpeo, "url_shopallpeo", "n8", "getpersons", false },
        { &Config::url_shopallpro, "url_shopallpro", "n8", "getgoods", false },
    };
    // The member's address stays valid for the whole run because it points to a static, so storing
    // it as quintptr and casting it back later is sound.
    for (const auto &row : table)
        QTest::newRow(row.name) << quintptr(row.member) << row.module << row.action << row.token;
}

void TestConfig::endpoints()
{
    QFETCH(quintptr, member);
    QFETCH(QString, module);
    QFETCH(QString, action);
    QFETCH(bool, withToken);
    QString expected = QStringLiteral("https://studio.example.com/index.php?g=QvzplusKmo&m=") + module
        + QStringLiteral("&a=") + action;
    if (withToken)
        expected += QStringLiteral("&token=0123456789abcdef0123456789abcdef");
    // The integer is turned back into the pointer it was made from and the string is compared in
    // full, so a wrong host, group, module, action or token suffix all fail.
    QCOMPARE(*reinterpret_cast<const QString *>(member), expected);
}

// These URLs do not follow the g=QvzplusKmo pattern used for the rest. url_base ends at
// "index.php?", two endpoints use g=Publicapi, one uses a path with no query string, and
// url_query_shoptimefield uses g=QvzplusKmog.
void TestConfig::builtDifferently()
{
    QCOMPARE(Config::url_base, QStringLiteral("https://studio.example.com/index.php?"));
    QCOMPARE(Config::url_check_update,
        QStringLiteral("https://studio.example.com/index.php?g=Publicapi&m=Version&a=check_update"));
    QCOMPARE(Config::url_uploadimgurl,
        QStringLiteral("https://studio.example.com/index.php?g=Publicapi&m=upload&a=plupload"));
    QCOMPARE(Config::url_query_userbyopenid,
        QStringLiteral("https://studio.example.com/user/public/win_weixin_login"));
    QCOMPARE(Config::url_query_shoptimefield,
        QStringLiteral("https://studio.example.com/index.php?g=QvzplusKmog&m=order&a=getGetphotoArea"));
    // Both day schedules map to Getphoto/getDateDutyGetPhotoarea with a token, so their strings
    // must be identical.
    QCOMPARE(Config::url_query_qujian_daySchedule, Config::url_query_jiaji_daySchedule);
}

// Expected mappings from a server path to a local one. Backslashes become slashes, a trailing
// slash is kept, and paths already under /Volumes (in either case) pass through with only the
// slashes fixed. A drive path is appended to the mount root as written, colon included. The result
// is empty when nothing is left, when any "." or ".." segment appears, or when the path names only
// the mount root.
void TestConfig::returnPicPath_data()
{
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<QString>("expected");
    // In this row the leading "server" part is not in the result, while the Chinese-name row below
    // keeps its first part.
    QTest::newRow("share, trailing slash") << "//server/photos/2020/A001/"
                                           << "/Volumes/photos/2020/A001/";
    QTest::newRow("share, backslashes") << "\\\\server\\photos\\2020\\A001\\"
                                        << "/Volumes/photos/2020/A001/";
    QTest::newRow("share, no trailing slash") << "//server/photos/A001"
                                              << "/Volumes/photos/A001";
    QTest::newRow("already mounted") << "/Volumes/photos/A001/"
                                     << "/Volumes/photos/A001/";
    // The lower-case prefix stays "/volumes" in the result rather than being rewritten to
    // mountRoot.
    QTest::newRow("already mounted, lower case") << "/volumes\\photos\\A001"
                                                 << "/volumes/photos/A001";
    QTest::newRow("chinese server name kept") << "//照片服务器/photos/A001"
                                              << "/Volumes/照片服务器/photos/A001";
    QTest::newRow("share with one part") << "//photos"
                                         << "/Volumes/photos";
    QTest::newRow("drive path") << "D:/photos/A001"
                                << "/Volumes/D:/photos/A001";
    QTest::newRow("drive path, backslashes") << "D:\\photos\\A001"
                                             << "/Volumes/D:/photos/A001";
    QTest::newRow("two backslashes") << "\\\\"
                                     << "";
    QTest::newRow("slash alone") << "/"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("parent segment refused") << "//server/photos/../../etc"
                                            << "";
    QTest::newRow("dot segment refused") << "//server/photos/./A001"
                                         << "";
    // ".." is refused even after a valid mount-root prefix, so the result can never climb out of
    // the root.
    QTest::newRow("mounted parent refused") << "/Volumes/../etc/passwd"
                                            << "";
    QTest::newRow("mount root, backslash") << "/Volumes/\\"
                                           << "";
    QTest::newRow("mount root, doubled slash") << "/Volumes//"
                                               << "";
    QTest::newRow("mount root, lower case") << "/volumes///"
                                            << "";
}

void TestConfig::returnPicPath()
{
    QFETCH(QString, serverPath);
    QFETCH(QString, expected);
    QCOMPARE(Config::returnPicPath(serverPath), expected);
}

// The same rules with mountRoot set to /srv/share. Share paths and /Volumes paths both end up
// under /srv/share.
void TestConfig::returnPicPathUnderOtherMountRoot_data()
{
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("share") << "//server/photos/A001/"
                           << "/srv/share/photos/A001/";
    // A path given under /Volumes has that prefix swapped for the current mountRoot, so
    // /Volumes/photos/A001 becomes /srv/share/photos/A001.
    QTest::newRow("macOS mount") << "/Volumes/photos/A001"
                                 << "/srv/share/photos/A001";
    QTest::newRow("escape refused") << "/Volumes/../../etc"
                                    << "";
    QTest::newRow("mount root refused") << "/Volumes//"
                                        << "";
}

void TestConfig::returnPicPathUnderOtherMountRoot()
{
    QFETCH(QString, serverPath);
    QFETCH(QString, expected);
    // The mount root is changed only for this comparison and then set back. If the comparison
    // fails, init restores it before the next row.
    Config::mountRoot = QStringLiteral("/srv/share");
    QCOMPARE(Config::returnPicPath(serverPath), expected);
    Config::mountRoot = QStringLiteral("/Volumes");
}

// Order mode steps 0→1→2→0. A value outside that range, such as 5, goes back to 0 rather than to
// 6. orderMode is set directly so that each run starts from a known value.
void TestConfig::changeOrderMode()
{
    Config::orderMode = 0;
    Config::changeOrderMode();
    QCOMPARE(Config::getOrderMode(), 1);
    Config::changeOrderMode();
    QCOMPARE(Config::getOrderMode(), 2);
    Config::changeOrderMode();
    QCOMPARE(Config::getOrderMode(), 0);
    Config::orderMode = 5;
    Config::changeOrderMode();
    QCOMPARE(Config::getOrderMode(), 0);
}

void TestConfig::shortcutDefaults()
{
    // The default table has 16 entries, none with modifiers. Entries 10 and 11 are both F7.
    const int expected[16] = { Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6,
        Qt::Key_F11, Qt::Key_F12, Qt::Key_Delete, Qt::Key_Return, Qt::Key_F7, Qt::Key_F7, Qt::Key_Up,
        Qt::Key_Down, Qt::Key_Left, Qt::Key_Right };
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(Config::shotCutKey[i].key, expected[i]);
        QCOMPARE(Config::shotCutKey[i].modifiers, 0);
    }
}

// Rules for modifiers. An entry with no modifiers matches its key whatever modifiers are held. An
// entry with modifiers matches only when the held modifiers are exactly the same, so Ctrl+Shift
// does not match a Ctrl entry.
void TestConfig::shortcutMatching_data()
{
    QTest::addColumn<int>("entryModifiers");
    QTest::addColumn<int>("pressModifiers");
    QTest::addColumn<int>("pressKey");
    QTest::addColumn<bool>("matches");
    QTest::newRow("bare entry, bare press") << 0 << 0 << int(Qt::Key_F7) << true;
    QTest::newRow("bare entry, any modifier") << 0 << int(Qt::ShiftModifier) << int(Qt::Key_F7) << true;
    QTest::newRow("other key") << 0 << 0 << int(Qt::Key_F8) << false;
    QTest::newRow("ctrl entry, ctrl press")
        << int(Qt::ControlModifier) << int(Qt::ControlModifier) << int(Qt::Key_F7) << true;
    QTest::newRow("ctrl entry, bare press") << int(Qt::ControlModifier) << 0 << int(Qt::Key_F7) << false;
    QTest::newRow("ctrl entry, ctrl+shift")
        << int(Qt::ControlModifier) << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_F7)
        << false;
}

void TestConfig::shortcutMatching()
{
    QFETCH(int, entryModifiers);
    QFETCH(int, pressModifiers);
    QFETCH(int, pressKey);
    QFETCH(bool, matches);
    // init does not reset the shortcut table, so entry 10 is saved here and put back after the
    // check. Without that, later rows and slots would see the altered entry.
    const ShortcutKey saved = Config::shotCutKey[10];
    Config::shotCutKey[10] = { entryModifiers, Qt::Key_F7 };
    // Matching is by entry index, so this tests the entry just written and not the default one.
    QCOMPARE(Config::matchesShortcut(10, pressModifiers, pressKey), matches);
    Config::shotCutKey[10] = saved;
    // The rejected-album toggle and the name toggle share F7 by default.
    QVERIFY(Config::matchesShortcut(11, 0, Qt::Key_F7));
}

// The expected scale is dpi divided by 96. For example, 144 / 96 = 1.5 and 120 / 96 = 1.25.
// QCOMPARE on doubles allows for rounding.
void TestConfig::scaleFactor_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("scale");
    QTest::newRow("96") << 96.0 << 1.0;
    QTest::newRow("144") << 144.0 << 1.5;
    QTest::newRow("192") << 192.0 << 2.0;
    QTest::newRow("120") << 120.0 << 1.25;
}

void TestConfig::scaleFactor()
{
    QFETCH(double, dpi);
    QFETCH(double, scale);
    QCOMPARE(scaleFactorForDpi(dpi), scale);
}

void TestConfig::settingsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xuanpian.ini"));
    {
        // The inner scope destroys the QSettings object so its values are written to the file
        // before loadSettings reads it.
        QSettings settings(path, QSettings::IniFormat);
        // The base URL ends in a slash, yet the expected URL below has a single slash before
        // index.php.
        settings.setValue(QStringLiteral("server/baseUrl"), QStringLiteral("http://127.0.0.1:8080/"));
        // The trailing slash given here is dropped, as the mountRoot check below shows.
        settings.setValue(QStringLiteral("share/mountRoot"), QStringLiteral("/srv/share/"));
        settings.setValue(QStringLiteral("n8/program"), QStringLiteral("/opt/n8/viewgo"));
    }
    // The token is recorded before loading to show that loadSettings leaves a value alone when the
    // file has no key for it.
    const QString tokenBefore = Config::token;
    Config::loadSettings(path);
    QCOMPARE(Config::url_query_order,
        QStringLiteral("http://127.0.0.1:8080/index.php?g=QvzplusKmo&m=order&a=ordermessage"));
    QCOMPARE(Config::mountRoot, QStringLiteral("/srv/share"));
    QCOMPARE(Config::n8ProgramPath, QStringLiteral("/opt/n8/viewgo"));
    // What the file does not name keeps its value.
    QCOMPARE(Config::token, tokenBefore);

    // A path passed in explicitly is returned as it is. With no argument and XUANPIAN_SETTINGS
    // set, the environment variable supplies the path.
    QCOMPARE(Config::settingsFilePath(QStringLiteral("/x/y.ini")), QStringLiteral("/x/y.ini"));
    qputenv("XUANPIAN_SETTINGS", "/from/env.ini");
    QCOMPARE(Config::settingsFilePath(), QStringLiteral("/from/env.ini"));
    // The variable is removed so that it cannot affect any later call of settingsFilePath in this
    // process.
    qunsetenv("XUANPIAN_SETTINGS");
}

// Only a QCoreApplication is created, which is enough because none of these tests open a window.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
