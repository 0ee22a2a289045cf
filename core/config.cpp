/*
 * Holds the program's shared settings as static members of Config: compiled-in defaults, values
 * read from an INI settings file, and the server endpoint URLs derived from the host and token.
 * The endpoints are first built by a static initialiser from the defaults, then rebuilt by
 * loadSettings once the file has replaced host or token, so settings should be loaded before any
 * url_ member is read. Server picture paths are mapped onto the local mount root by returnPicPath,
 * whose results all pass through confinedToMountRoot, which turns anything outside the share into
 * an empty text.
 */
#include "core/config.h"

#include "core/logging.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

// Process-wide values; the initial values here stand until other code assigns them.
double Config::scaleDpi = 1.0;
int Config::ScreenWidth = 0;
int Config::ScreenHeight = 0;
int Config::play_speed = 2500;
int Config::anim_speed = 1200;
int Config::show_mode = 4;
// Cycles 0, 1, 2 through changeOrderMode; constructing a Config resets it to 0.
int Config::orderMode = 0;
int Config::chengpin_idx = 0;

QString Config::version = QStringLiteral("1.7.8");
// Compiled-in defaults; an installation overrides them in its settings file.
QString Config::token = QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99");
QString Config::n8api;

// Local root under which server share paths are mapped; settings may replace it, with trailing
// slashes trimmed except for a lone "/".
QString Config::mountRoot = QStringLiteral("/Volumes");
QString Config::testServerUrl = QStringLiteral("https://test.xuanpian.example.com");
QString Config::testServerMarker = QStringLiteral("https://test");
// Empty unless the settings file supplies them.
QString Config::extraCaFile;
QString Config::n8ProgramPath;

QString Config::uid;
QStringList Config::names;
QStringList Config::ids;
QString Config::shop_id;
QString Config::group_id;
QString Config::super_id;
QString Config::manager_id;
QString Config::manager_name;
QString Config::true_name;
QString Config::locked_status;
QString Config::url_two_barpath;
QStringList Config::bigImgShopIds;

bool Config::isDelWarn = false;
bool Config::isRecoverWarn = false;
bool Config::isPrintDelWarn = false;
bool Config::isShowThumbName = false;
bool Config::isUpOss = false;
bool Config::isPnumEdit = false;
bool Config::is_del_design_photo = false;
bool Config::is_del_design_prompt = false;
bool Config::isShowModelButton = false;
bool Config::isShowRawButton = false;
bool Config::isShowDeleteButton = false;
bool Config::isShowDesignButton = false;
bool Config::isShowSelectedButton = false;
bool Config::isShowUnselectButton = false;
bool Config::isShowRefreshButton = false;
bool Config::isShowJxVideo = false;
bool Config::isShowSpVideo = false;
bool Config::fullscreenshow_repeat = false;
bool Config::isshow_photonum = false;
bool Config::isDelOrigin = false;
QString Config::photoNumAlertColor = QStringLiteral("#FFFFFF");
QString Config::delete_style;
QString Config::cp_sortmodel = QStringLiteral("0");
QString Config::recoverPhotoSortType;
// Sixteen slots looked up by matchesShortcut; a modifiers value of 0 accepts the key with any
// modifiers held.
ShortcutKey Config::shotCutKey[16] = {
    { 0, Qt::Key_F1 },
    { 0, Qt::Key_F2 },
    { 0, Qt::Key_F3 },
    { 0, Qt::Key_F4 },
    { 0, Qt::Key_F5 },
    { 0, Qt::Key_F6 },
    { 0, Qt::Key_F11 },
    { 0, Qt::Key_F12 },
    { 0, Qt::Key_Delete },
    { 0, Qt::Key_Return },
    { 0, Qt::Key_F7 },
    { 0, Qt::Key_F7 },
    { 0, Qt::Key_Up },
    { 0, Qt::Key_Down },
    { 0, Qt::Key_Left },
    { 0, Qt::Key_Right },
};

bool Config::isOpenN8 = false;
bool Config::isLocked = false;
bool Config::IsAllEms = false;
bool Config::isShowStock = false;

QString Config::showfurniturebutton;
QString Config::showfabricationbutton;
QString Config::showcontrastbutton;
QString Config::showreservebutton;
QString Config::showkjxway;
QString Config::showgoodtype;
QString Config::showiskxg;
QString Config::showbuyjx;
QString Config::showbuymd;
QString Config::showdbpxz;
QString Config::showdesign;
QString Config::showgivejx;
QString Config::showwzf;
QString Config::showsupport;
QString Config::showidphoto;

QString Config::order_id;
QString Config::orderOneId;
QString Config::orderServNum;
QString Config::order_sample_infoid;
QString Config::orderpayforkey;
QString Config::order_cameraman;
QString Config::order_dresser;
QString Config::order_tiaose;
QString Config::order_chuxiu;
QString Config::order_jingxiu;
QString Config::order_sheji;
QString Config::order_photodate;
QString Config::order_selectdate;
QString Config::order_otherdate;
QString Config::user_type;
QString Config::book_time;
QString Config::orderHomePath;
QString Config::order_maxServNum;

// Base of every endpoint built in buildEndpoints; a settings value replaces it, trailing slashes
// removed, before the rebuild.
QString Config::url_host = QStringLiteral("https://xuanpian.example.com");
QString Config::url_base;
QString Config::url_g;
QString Config::url_g_public;
QString Config::url_check_update;
QString Config::url_uploadimgurl;
QString Config::url_query_userbyopenid;

// These stay empty until buildEndpoints fills them, which the static initialiser below does before
// main.
QString Config::url_getbarcode;
QString Config::url_login_new;
QString Config::url_post_fetchdate;
QString Config::url_post_twosales;
QString Config::url_post_twosales_2;
QString Config::url_query_printinfo;
QString Config::url_post_replacepro;
QString Config::url_post_page;
QString Config::url_post_addpage;
QString Config::url_post_number;
QString Config::url_post_zhangshu;
QString Config::url_post_urgency;
QString Config::url_post_urgency_2;
QString Config::url_post_picpath;
QString Config::url_query_cutsize;
QString Config::url_post_productreq;
QString Config::url_post_allproductreq;
QString Config::url_post_picinfo;
QString Config::url_post_emsinfo;
QString Config::url_query_emsinfo;
QString Config::url_phonegetexpressinfo;
QString Config::url_query_shoptimefield;
QString Config::url_query_picinfo;
QString Config::url_post_productpicpath;
QString Config::url_post_orderpicpath;
QString Config::url_query_picpath;
QString Config::url_query_order;
QString Config::url_query_order_importphoto;
QString Config::url_query_orderpicpath;
QString Config::url_query_orderdescr;
QString Config::url_query_product;
QString Config::url_query_change_product;
QString Config::url_query_order_allproduct;
QString Config::url_submit_new_product;
QString Config::url_del_recover_product;
QString Config::url_del_new_product;
QString Config::url_query_printproductinfo;
QString Config::url_query_ispartems;
QString Config::url_query_getemsproductinfo;
QString Config::url_post_modifystock;
QString Config::url_post_promptstock;
QString Config::url_query_qujian_monthSchedule;
QString Config::url_query_qujian_daySchedule;
QString Config::url_query_jiaji_monthSchedule;
QString Config::url_query_jiaji_daySchedule;
QString Config::url_query_kanban_monthSchedule;
QString Config::url_query_kanban_daySchedule;
QString Config::url_query_kanjingxiu_monthSchedule;
QString Config::url_query_kanjingxiu_daySchedule;
QString Config::url_query_addrCity;
QString Config::url_query_addrRegion;
QString Config::url_get_imgMarks;
QString Config::url_post_imgMarks;
QString Config::url_get_orderPayInfo;
QString Config::url_chg_prodServNum;
QString Config::url_add_newMark;
QString Config::url_query_person_data;
QString Config::update_img_log;
QString Config::url_del_img;
QString Config::url_update_orderstorck;
QString Config::url_consumremark_req;
QString Config::url_consumremark_post;
QString Config::url_del_design_logpost;
QString Config::url_exp_addpost;
QString Config::url_exp_defaultpost;
QString Config::url_exp_proaddexppost;
QString Config::url_exp_editpost;
QString Config::url_exp_deletepost;
QString Config::url_exp_oneselfpickuppost;
QString Config::url_post_video;
QString Config::url_query_video;
QString Config::url_query_n8info;
QString Config::url_query_n8syncgoods;
QString Config::url_storesn8path;
QString Config::url_shopallpeo;
QString Config::url_shopallpro;

namespace
{
// Runs after every member above is initialised (same translation unit, later definition),
// so the endpoints are complete before main.
const bool endpointsBuilt = [] {
    Config::buildEndpoints();
    return true;
}();
} // namespace

// Because orderMode is static, constructing any Config resets the order mode for the whole
// program.
Config::Config()
{
    orderMode = 0;
}

// Recomputes the endpoint strings from url_host and token, so it has to run again whenever either
// changes; url_g and url_g_public are reset on each run.
void Config::buildEndpoints()
{
    url_base = url_host + QStringLiteral("/index.php?");
    url_g = QStringLiteral("g=QvzplusKmo");
    url_g_public = QStringLiteral("g=Publicapi");

    // Example: api("order", "orderdetail") gives url_host followed by
    // "/index.php?g=QvzplusKmo&m=order&a=orderdetail".
    const auto api = [](const char *module, const char *action) {
        return url_base + url_g + QStringLiteral("&m=") + QLatin1String(module) + QStringLiteral("&a=")
            + QLatin1String(action);
    };
    // Appends the token as it stands at this call, which is why loadSettings rebuilds after
    // reading server/token.
    const auto apiToken = [&api](const char *module, const char *action) {
        return api(module, action) + QStringLiteral("&token=") + token;
    };

    // These three bypass the api helper: the first two use the public group, the third hangs
    // directly off the host.
    url_check_update = url_base + QStringLiteral("g=Publicapi&m=Version&a=check_update");
    url_uploadimgurl = url_base + url_g_public + QStringLiteral("&m=upload&a=plupload");
    url_query_userbyopenid = url_host + QStringLiteral("/user/public/win_weixin_login");

    url_getbarcode = api("order", "getbarcodegen");
    url_login_new = api("loginnew", "do_login");
    url_post_fetchdate = api("login", "do_login");
    url_post_twosales = api("order", "updategetphotodate");
    url_post_twosales_2 = api("order", "updategetphotodate2");
    url_query_printinfo = api("order", "orderdetail");
    url_post_replacepro = api("order", "replacegood");
    url_post_page = api("order", "updateordergoodpnumber");
    url_post_addpage = api("order", "updateordergoodpnumber2");
    url_post_number = api("order", "updateordergoodnumber");
    url_post_zhangshu = api("order", "updateordergoodpage");
    url_post_urgency = api("order", "updategoodstatus");
    url_post_urgency_2 = api("order", "updategoodstatus2");
    url_post_picpath = api("systemset", "postpicpath");
    url_query_cutsize = api("systemset", "getcutsize");
    url_post_productreq = api("order", "updategooddescr");
    url_post_allproductreq = api("order", "updateorderdescr");
    url_post_picinfo = api("order", "updateorderpic");
    url_post_emsinfo = api("order", "saveorderaddress");
    url_query_emsinfo = api("order", "getorderaddress");
    url_phonegetexpressinfo = api("order", "xpselect_member");
    // The server's route really is written this way: the group is followed directly by "g".
    url_query_shoptimefield = url_base + url_g + QStringLiteral("g&m=order&a=getGetphotoArea");
    url_query_picinfo = api("order", "getorderpic");
    url_post_productpicpath = api("order", "updategoodpicpath");
    url_post_orderpicpath = api("order", "updatepicpath");
    url_query_picpath = api("systemset", "getpicpath");
    url_query_order = api("order", "ordermessage");
    url_query_order_importphoto = api("order", "ordermessage2");
    url_query_orderpicpath = api("order", "getpicpath");
    url_query_orderdescr = api("order", "getorderdescr");
    url_query_product = api("order", "searchgood");
    url_query_change_product = api("order", "ordergoods");
    url_query_order_allproduct = api("order", "ordergoods2");
    url_submit_new_product = api("order", "addgoods_post");
    url_del_recover_product = api("order", "changegoods");
    url_del_new_product = api("order", "delgoods");
    url_query_printproductinfo = api("ordernew", "printems");
    url_query_ispartems = api("ordernew", "updateisems");
    url_query_getemsproductinfo = api("order", "getgoodsaddress");
    url_post_modifystock = api("order", "updatestock");
    url_post_promptstock = api("order", "checkstock");
    // The calendar schedule endpoints carry the token; the qujian and jiaji day schedules resolve
    // to the same action.
    url_query_qujian_monthSchedule = apiToken("Getphoto", "getDateDutyGetPhotos");
    url_query_qujian_daySchedule = apiToken("Getphoto", "getDateDutyGetPhotoarea");
    url_query_jiaji_monthSchedule = apiToken("Getphoto", "getDateDutyGetPhoto");
    url_query_jiaji_daySchedule = apiToken("Getphoto", "getDateDutyGetPhotoarea");
    url_query_kanban_monthSchedule = apiToken("Getphoto", "get_kanban_month");
    url_query_kanban_daySchedule = apiToken("Getphoto", "get_kanban_day");
    url_query_kanjingxiu_monthSchedule = apiToken("Getphoto", "get_kanjinxiu_month");
    url_query_kanjingxiu_daySchedule = apiToken("Getphoto", "get_kanjinxiu_day");
    url_query_addrCity = apiToken("order", "get_citys");
    url_query_addrRegion = apiToken("order", "get_citys2");
    url_get_imgMarks = apiToken("order", "getorderpicmark");
    url_post_imgMarks = apiToken("order", "updateorderpicmark");
    url_get_orderPayInfo = apiToken("order", "order_info");
    url_chg_prodServNum = apiToken("order", "update_good_servicetime");
    url_add_newMark = apiToken("order", "updategoodremarks");
    url_query_person_data = apiToken("loginnew", "switch_shop");
    update_img_log = apiToken("order", "putMoveImg");
    url_del_img = apiToken("order", "postrecord");
    url_update_orderstorck = api("order", "lockchange");
    url_consumremark_req = api("order", "getconsumption_statement");
    url_consumremark_post = api("order", "update_consumption_statement");
    url_del_design_logpost = api("Ordernew", "del_photo");
    url_exp_addpost = api("Order", "add_orderaddress_post");
    url_exp_defaultpost = api("Order", "set_orderaddress_ison");
    url_exp_proaddexppost = api("Order", "add_ordergoods_address");
    url_exp_editpost = api("Order", "edit_orderaddress_post");
    url_exp_deletepost = api("Order", "del_orderaddress");
    url_exp_oneselfpickuppost = api("Order", "set_order_goods_ems");
    url_post_video = apiToken("order", "postvideoremark");
    url_query_video = apiToken("order", "queryvideoremark");
    url_query_n8info = api("order", "getpath");
    url_query_n8syncgoods = api("order", "syncgoods");
    url_storesn8path = api("n8", "getn8set");
    url_shopallpeo = api("n8", "getpersons");
    url_shopallpro = api("n8", "getgoods");
}

// Precedence: a non-empty command-line path wins, then a non-empty value of the environment
// variable, otherwise xuanpian/xuanpian.ini under the user's generic config location; the file
// need not exist.
QString Config::settingsFilePath(const QString &fromCommandLine)
{
    if (!fromCommandLine.isEmpty())
        return fromCommandLine;
    const QString fromEnvironment = qEnvironmentVariable("XUANPIAN_SETTINGS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/xuanpian/xuanpian.ini");
}

// A missing file leaves every compiled-in default in place, and the endpoints are rebuilt either
// way; a key absent from an existing file also keeps the current value, since each read falls back
// to the member itself.
void Config::loadSettings(const QString &settingsFile)
{
    const QString path = settingsFilePath(settingsFile);
    if (QFileInfo::exists(path)) {
        QSettings settings(path, QSettings::IniFormat);
        // Reads the file as UTF-8 so non-ASCII values such as folder names in the mount root
        // survive.
        settings.setIniCodec("UTF-8");
        const auto read = [&settings](const char *key, QString &member) {
            member = settings.value(QLatin1String(key), member).toString();
        };
        read("server/baseUrl", url_host);
        read("server/token", token);
        read("server/testServerUrl", testServerUrl);
        read("server/testServerMarker", testServerMarker);
        read("server/extraCaFile", extraCaFile);
        read("share/mountRoot", mountRoot);
        read("n8/program", n8ProgramPath);
        // Trimmed so url_base never holds a doubled slash before "index.php?".
        while (url_host.endsWith(QLatin1Char('/')))
            url_host.chop(1);
        // A lone "/" is kept so the root is never emptied; "/mnt/share//" becomes "/mnt/share".
        while (mountRoot.size() > 1 && mountRoot.endsWith(QLatin1Char('/')))
            mountRoot.chop(1);
    }
    buildEndpoints();
}

void Config::changeOrderMode()
{
    // 0 goes to 1, 1 to 2, and 2 or any other value back to 0.
    orderMode = (orderMode == 0 || orderMode == 1) ? orderMode + 1 : 0;
}

int Config::getOrderMode()
{
    return orderMode;
}

// Maps a server picture path to a local path under mountRoot; an empty input, a path with no parts
// left, or one refused by confinement gives an empty text.
QString Config::returnPicPath(QString path)
{
    if (path.isEmpty())
        return QString();
    // A share path starts with two backslashes or two slashes; the second test after the backslash
    // conversion also catches mixed starts such as a backslash followed by a slash.
    bool isSharePath = path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1String("//")))
        isSharePath = true;
    // Paths the server already gives under the macOS mount root only change their root.
    if (path.startsWith(QLatin1String("/Volumes/")) || path.startsWith(QLatin1String("/volumes/"))) {
        // With the default root the path is kept as given, including a lowercase "/volumes/",
        // which confinement accepts case-insensitively.
        if (mountRoot == QLatin1String("/Volumes"))
            return confinedToMountRoot(path);
        // mid(8) drops the eight characters of "/Volumes", so "/Volumes/photos/a" with mountRoot
        // "/mnt/share" becomes "/mnt/share/photos/a".
        return confinedToMountRoot(mountRoot + path.mid(8));
    }

    // Noted now because the cleanup below removes the trailing slash; it is put back at the end.
    const bool trailingSlash = path.endsWith(QLatin1Char('/'));
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // If nothing remains, as for a path made only of slashes, the result is empty rather than the
    // bare root.
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    // The first part of a share path is taken as the server name and dropped only when it is plain
    // ASCII and a folder follows; a first part with other characters stays as a folder. Example:
    // '\\srv\photos\a\' becomes "srv/photos/a", parts srv, photos, a; srv is dropped and, with the
    // default root, the result is "/Volumes/photos/a/".
    if (isSharePath && parts.size() >= 2) {
        const QString &server = parts.first();
        const bool plainAscii
            = std::all_of(server.cbegin(), server.cend(), [](QChar c) { return c.unicode() <= 0x7F; });
        if (plainAscii)
            parts.removeFirst();
    }
    // Rebuilt under mountRoot part by part; confinement still runs afterwards, so ".." parts from
    // the server are refused.
    QString result = mountRoot;
    for (const QString &part : qAsConst(parts))
        result += QLatin1Char('/') + part;
    if (trailingSlash)
        result += QLatin1Char('/');
    return confinedToMountRoot(result);
}

// Refusals are logged and return an empty text, which callers get in place of a path.
QString Config::confinedToMountRoot(const QString &mapped)
{
    // A server path must never reach outside the share, whatever it spells.
    const QStringList parts = mapped.split(QLatin1Char('/'));
    const bool hasDotSegment = std::any_of(parts.cbegin(), parts.cend(),
        [](const QString &part) { return part == QLatin1String(".") || part == QLatin1String(".."); });
    const QString root = mountRoot + QLatin1Char('/');
    // macOS volumes are case-insensitive, so "/volumes/" names the same root.
    const Qt::CaseSensitivity rootCase
        = mountRoot == QLatin1String("/Volumes") ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Extra separators after the root ("/Volumes//") still name the root itself, never an order's folder.
    const bool namesRootOnly = mapped.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty();
    // Example: "/Volumes/photos/../x" is refused for its ".." segment, "/Volumes//" for naming
    // only the root, and "/Volumesx/a" for not starting with "/Volumes/".
    if (hasDotSegment || !mapped.startsWith(root, rootCase) || namesRootOnly) {
        qCWarning(lcCore) << "refused server path outside the share:" << mapped;
        return QString();
    }
    return mapped;
}

// Writes the text to the core debug log category, prefixed with a millisecond timestamp.
void Config::print(QString text)
{
    qCDebug(lcCore).noquote() << QDateTime::currentDateTime().toString(
        QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz"))
                              << " --: " << text;
}

// An index outside 0..15 never matches; a stored modifiers value of 0 lets the key alone decide,
// any other value must equal the pressed modifiers exactly. Example: the entry {0, Key_F1} matches
// F1 with or without Shift.
bool Config::matchesShortcut(int index, int modifiers, int key)
{
    if (index < 0 || index >= 16)
        return false;
    const ShortcutKey &entry = shotCutKey[index];
    if (entry.key != key)
        return false;
    return entry.modifiers == 0 || entry.modifiers == modifiers;
}
