/*
 * Tests PersonSettings::apply, which copies the user object and top-level fields of a login reply
 * into Config globals. It also tests returnKeyValue, which maps a key name to a Qt key code.
 * initTestCase snapshots the shortcut table into defaults. init restores that table and resets the
 * warning switches and the colour, so every test starts from the same Config. replyWith builds
 * each reply, putting the given user object and any top-level fields beside code "1". Cases cover
 * direct and inverted switches, values that are missing or of the wrong JSON type, the sort-order
 * names, the sixteen shortcut entries and key-name parsing.
 */
#include "core/config.h"
#include "signin/personsettings.h"

#include <QJsonArray>
#include <QtTest>

namespace
{
using Entry = QPair<int, int>; // modifiers, key

// Top-level fields such as color and noeditps sit beside code and user, not inside user.
QJsonObject replyWith(const QJsonObject &user, const QJsonObject &top = QJsonObject())
{
    QJsonObject reply = top;
    // insert replaces any existing key, so code is always "1" and user is always the given object,
    // whatever top holds.
    reply.insert(QStringLiteral("code"), QStringLiteral("1"));
    reply.insert(QStringLiteral("user"), user);
    return reply;
}

// The compiled-in table, taken before any test changes it.
ShortcutKey defaults[16];
} // namespace

class TestPersonSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void identityAndDirectSwitches();
    void invertedSwitches_data();
    void invertedSwitches();
    void missingValuesOfTopLevel();
    void rejectedSorting_data();
    void rejectedSorting();
    void shortcuts_data();
    void shortcuts();
    void returnKeyValue_data();
    void returnKeyValue();
};

void TestPersonSettings::initTestCase()
{
    std::copy(std::begin(Config::shotCutKey), std::end(Config::shotCutKey), std::begin(defaults));
    // Entry 9 must hold Return, which checks that the snapshot was taken from the expected table.
    QCOMPARE(defaults[9].key, int(Qt::Key_Return));
}

void TestPersonSettings::init()
{
    std::copy(std::begin(defaults), std::end(defaults), std::begin(Config::shotCutKey));
    Config::isDelWarn = false;
    Config::isRecoverWarn = false;
    Config::isPrintDelWarn = false;
    Config::isShowThumbName = false;
    Config::photoNumAlertColor = QStringLiteral("#FFFFFF");
}

void TestPersonSettings::identityAndDirectSwitches()
{
    // isDelOrigin starts true. The check at the end shows that apply turned it off, even though
    // isdelorigin is "1".
    Config::isDelOrigin = true;
    PersonSettings::apply(replyWith(
        { { "GROUP_ID", "3" }, { "companyid", "9" }, { "MANAGER_ID", "2001" }, { "MANAGER_NAME", "王晓丽" },
            { "TRUE_NAME", "王晓丽" }, { "sample_del_effect", "2" }, { "xuanyangislock", "0" },
            { "is_del_design_photo", "1" }, { "is_del_design_prompt", "0" },
            { "pay_code", "https://pay.example/qr.png" }, { "isuposs", "1" }, { "full_screen_playback", "1" },
            { "photo_mode", "2" }, { "display_number", "1" }, { "showrawbutton", "1" },
            { "refreshbutton", "yes" }, { "ishavetestvideo", "1" }, { "isdelorigin", "1" } },
        { { "color", "#FF4500" }, { "noeditps", 1 } }));
    QCOMPARE(Config::group_id, QStringLiteral("3"));
    QCOMPARE(Config::super_id, QStringLiteral("9"));
    QCOMPARE(Config::manager_id, QStringLiteral("2001"));
    QCOMPARE(Config::manager_name, QStringLiteral("王晓丽"));
    QCOMPARE(Config::delete_style, QStringLiteral("2"));
    QCOMPARE(Config::locked_status, QStringLiteral("0"));
    QCOMPARE(Config::url_two_barpath, QStringLiteral("https://pay.example/qr.png"));
    // The colour comes from the top-level "color", not from the user object.
    QCOMPARE(Config::photoNumAlertColor, QStringLiteral("#FF4500"));
    QCOMPARE(Config::cp_sortmodel, QStringLiteral("2"));
    QVERIFY(Config::is_del_design_photo);
    QVERIFY(!Config::is_del_design_prompt);
    QVERIFY(Config::isUpOss);
    QVERIFY(Config::fullscreenshow_repeat);
    QVERIFY(Config::isshow_photonum);
    QVERIFY(Config::isShowRawButton);
    // "yes" is not a value that turns the refresh button on.
    QVERIFY(!Config::isShowRefreshButton);
    // No key is sent for the model button, and the test expects the switch to read off.
    QVERIFY(!Config::isShowModelButton);
    QVERIFY(Config::isShowSpVideo);
    // noeditps as the number 1 turns isPnumEdit off.
    QVERIFY(!Config::isPnumEdit);
    QVERIFY(!Config::isDelOrigin);
}

void TestPersonSettings::invertedSwitches_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("warnAfter"); // isDelWarn, isRecoverWarn, isShowThumbName: "0" turns on
    QTest::addColumn<bool>("printAfter"); // isPrintDelWarn: "1" turns on
    // "0" turns the three warning switches on and leaves print off. "1" turns print on and the
    // other three off. An empty value or "2" leaves all four as they were.
    QTest::newRow("0 from off") << "0" << false << true << false;
    QTest::newRow("1 from on") << "1" << true << false << true;
    QTest::newRow("empty keeps off") << "" << false << false << false;
    QTest::newRow("empty keeps on") << "" << true << true << true;
    QTest::newRow("2 keeps on") << "2" << true << true << true;
}

void TestPersonSettings::invertedSwitches()
{
    QFETCH(QString, value);
    QFETCH(bool, before);
    QFETCH(bool, warnAfter);
    QFETCH(bool, printAfter);
    Config::isDelWarn = Config::isRecoverWarn = Config::isShowThumbName = Config::isPrintDelWarn = before;
    PersonSettings::apply(replyWith({ { "isdelwarn", value }, { "isrecoverwarn", value },
        { "isshowthumbname", value }, { "isprintdelwarn", value } }));
    QCOMPARE(Config::isDelWarn, warnAfter);
    QCOMPARE(Config::isRecoverWarn, warnAfter);
    QCOMPARE(Config::isShowThumbName, warnAfter);
    QCOMPARE(Config::isPrintDelWarn, printAfter);
}

void TestPersonSettings::missingValuesOfTopLevel()
{
    // No "color" empties the warning colour; "noeditps" as text counts as 0.
    PersonSettings::apply(replyWith({ { "isdelwarn", 0 } }, { { "noeditps", "1" } }));
    QCOMPARE(Config::photoNumAlertColor, QString());
    QVERIFY(Config::isPnumEdit);
    QVERIFY(!Config::isDelWarn); // a number is not the text "0"
}

void TestPersonSettings::rejectedSorting_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");
    // Values "1" to "3" each select a sort name. An empty or missing value falls back to the name
    // for "1".
    QTest::newRow("1") << QJsonValue("1") << "创建日期排序";
    QTest::newRow("2") << QJsonValue("2") << "编号排序";
    QTest::newRow("3") << QJsonValue("3") << "固定规则乱序";
    QTest::newRow("empty") << QJsonValue("") << "创建日期排序";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "创建日期排序";
}

void TestPersonSettings::rejectedSorting()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QJsonObject user;
    // An Undefined row means the key is left out entirely, not sent as null.
    if (!value.isUndefined())
        user.insert(QStringLiteral("taipian_sorting"), value);
    PersonSettings::apply(replyWith(user));
    QCOMPARE(Config::recoverPhotoSortType, expected);
}

void TestPersonSettings::shortcuts_data()
{
    QTest::addColumn<QJsonValue>("shortkey");
    // changedEntries lists the table indexes expected to differ from the defaults, and expected
    // gives their new modifier and key pairs in the same order.
    QTest::addColumn<QList<int>>("changedEntries");
    QTest::addColumn<QList<Entry>>("expected");
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QList<int>() << QList<Entry>();
    // Neither an empty object nor a non-object value changes any entry.
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << QList<int>() << QList<Entry>();
    QTest::newRow("not an object") << QJsonValue("F2") << QList<int>() << QList<Entry>();
    // Number 1 maps to index 0. Any non-empty object also sets index 10 (number 16) to Ctrl+Z,
    // unless a usable firkey16 is given.
    QTest::newRow("F2 for number 1 also resets entry 16")
        << QJsonValue(QJsonObject { { "firkey1", "F2" } }) << QList<int> { 0, 10 }
        << QList<Entry> { { 0, Qt::Key_F2 }, { ctrl, Qt::Key_Z } };
    QTest::newRow("F8 for number 3 keeps modifiers")
        << QJsonValue(QJsonObject { { "firkey3", "F8" } }) << QList<int> { 5, 10 }
        << QList<Entry> { { 0, Qt::Key_F8 }, { ctrl, Qt::Key_Z } };
    QTest::newRow("CTRL D for number 8")
        << QJsonValue(QJsonObject { { "firkey8", "CTRL" }, { "seckey8", "D" } }) << QList<int> { 8, 10 }
        << QList<Entry> { { ctrl, Qt::Key_D }, { ctrl, Qt::Key_Z } };
    // Lower-case letters are accepted, so "x" maps to Key_X.
    QTest::newRow("ALT x for number 14")
        << QJsonValue(QJsonObject { { "firkey14", "ALT" }, { "seckey14", "x" } }) << QList<int> { 7, 10 }
        << QList<Entry> { { alt, Qt::Key_X }, { ctrl, Qt::Key_Z } };
    QTest::newRow("ALT Q for number 16")
        << QJsonValue(QJsonObject { { "firkey16", "ALT" }, { "seckey16", "Q" } }) << QList<int> { 10 }
        << QList<Entry> { { alt, Qt::Key_Q } };
    // CTRL with a second key of "0" leaves number 16 at Ctrl+Z.
    QTest::newRow("CTRL without second key for 16")
        << QJsonValue(QJsonObject { { "firkey16", "CTRL" }, { "seckey16", "0" } }) << QList<int> { 10 }
        << QList<Entry> { { ctrl, Qt::Key_Z } };
    QTest::newRow("key name for 16 is that key alone")
        << QJsonValue(QJsonObject { { "firkey16", "F9" } }) << QList<int> { 10 }
        << QList<Entry> { { 0, Qt::Key_F9 } };
    // A first key of "0" gives number 2 no shortcut, so only index 10 changes.
    QTest::newRow("0 first key changes nothing but 16")
        << QJsonValue(QJsonObject { { "firkey2", "0" }, { "seckey2", "A" } }) << QList<int> { 10 }
        << QList<Entry> { { ctrl, Qt::Key_Z } };
    // The numbers map to table indexes in a fixed order, not to number minus one. For example,
    // firkey4 goes to index 2, firkey5 to 6, firkey10 to 12 and firkey15 to 11.
    QTest::newRow("numbers map to their entries")
        << QJsonValue(QJsonObject { { "firkey4", "F10" }, { "firkey5", "G" }, { "firkey6", "H" },
               { "firkey7", "I" }, { "firkey9", "J" }, { "firkey10", "Home" }, { "firkey11", "End" },
               { "firkey12", "K" }, { "firkey13", "L" }, { "firkey15", "M" } })
        << QList<int> { 2, 6, 4, 3, 9, 12, 13, 14, 15, 11, 10 }
        << QList<Entry> { { 0, Qt::Key_F10 }, { 0, Qt::Key_G }, { 0, Qt::Key_H }, { 0, Qt::Key_I },
               { 0, Qt::Key_J }, { 0, Qt::Key_Home }, { 0, Qt::Key_End }, { 0, Qt::Key_K }, { 0, Qt::Key_L },
               { 0, Qt::Key_M }, { ctrl, Qt::Key_Z } };
}

void TestPersonSettings::shortcuts()
{
    QFETCH(QJsonValue, shortkey);
    QFETCH(QList<int>, changedEntries);
    QFETCH(QList<Entry>, expected);
    QJsonObject user;
    if (!shortkey.isUndefined())
        user.insert(QStringLiteral("shortkey"), shortkey);
    PersonSettings::apply(replyWith(user));
    // All sixteen entries are checked. Any index not listed must still equal its snapshot value.
    for (int entry = 0; entry < 16; ++entry) {
        const int at = changedEntries.indexOf(entry);
        const Entry want
            = at >= 0 ? expected.at(at) : Entry { defaults[entry].modifiers, defaults[entry].key };
        QCOMPARE(Entry(Config::shotCutKey[entry].modifiers, Config::shotCutKey[entry].key), want);
    }
}

// F1 to F35 map to function keys. F0, F36, negative, oversized or non-numeric F names give 0. A
// lone "F" is the letter key.
void TestPersonSettings::returnKeyValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("F1") << "F1" << int(Qt::Key_F1);
    QTest::newRow("F12") << "F12" << int(Qt::Key_F12);
    QTest::newRow("F35") << "F35" << int(Qt::Key_F35);
    QTest::newRow("F0 is no key") << "F0" << 0;
    QTest::newRow("F36 is no key") << "F36" << 0;
    QTest::newRow("negative F is no key") << "F-3" << 0;
    QTest::newRow("F beyond int is no key") << "F2147483647" << 0;
    QTest::newRow("F without a number is no key") << "Fx" << 0;
    QTest::newRow("letter F") << "F" << int(Qt::Key_F);
    QTest::newRow("lower case") << "d" << int(Qt::Key_D);
    QTest::newRow("Delete") << "Delete" << int(Qt::Key_Delete);
    QTest::newRow("Up") << "Up" << int(Qt::Key_Up);
    QTest::newRow("digit") << "5" << int(Qt::Key_5);
    // A modifier word on its own is not a key.
    QTest::newRow("modifier word") << "CTRL" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestPersonSettings::returnKeyValue()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    // The leading :: calls the free function at global scope.
    QCOMPARE(::returnKeyValue(name), key);
}

QTEST_GUILESS_MAIN(TestPersonSettings)
#include "tst_personsettings.moc"
