/*
 * Reads a per-user settings reply into Config and turns the shortcut names it carries into Qt key
 * codes. apply copies identity, permission and display fields from the reply and from its "user"
 * object. It hands a non-empty "shortkey" object to applyShortcuts, which walks settings numbers 1
 * to 16 and writes modifiers and keys into Config::shotCutKey through entryOfNumber.
 * returnKeyValue turns each key name into a code, or 0 when the name is not a single plain key.
 * The inverted and direct setters leave a switch untouched for any value other than "0" or "1".
 */
#include "signin/personsettings.h"

#include "core/config.h"
#include "core/formpost.h"
#include "signin/signinlogging.h"

#include <QKeySequence>

namespace
{
// Settings number 1..16 to the entry of Config::shotCutKey it sets.
constexpr int entryOfNumber[17] = { -1, 0, 1, 5, 2, 6, 4, 3, 8, 9, 12, 13, 14, 15, 7, 11, 10 };

// Both an empty value and "0" mean the server holds no key for that setting.
bool isUnset(const QString &value)
{
    return value.isEmpty() || value == QLatin1String("0");
}

// "0" turns the switch on, "1" turns it off; the warning switches are worded the other way round.
void setInverted(bool &member, const QString &value)
{
    if (value == QLatin1String("0"))
        member = true;
    else if (value == QLatin1String("1"))
        member = false;
}

// The unflipped counterpart of setInverted: "1" turns the switch on, "0" turns it off, and any
// other text keeps the current value.
void setDirect(bool &member, const QString &value)
{
    if (value == QLatin1String("1"))
        member = true;
    else if (value == QLatin1String("0"))
        member = false;
}
} // namespace

int returnKeyValue(QString name)
{
    qCDebug(lcSignin) << "ke===" << name;
    // Example: "F5" parses to 5, giving Qt::Key_F1 + 4 = Qt::Key_F5. "F0", "F36" or "Fx" give 0. A
    // lone "F" fails the size check and is handled as a letter below.
    if (name.size() > 1 && name.at(0) == QLatin1Char('F')) {
        // Qt knows F1 to F35; any other number would land on an unrelated key (or overflow).
        bool isNumber = false;
        const int number = name.mid(1).toInt(&isNumber, 10);
        if (!isNumber || number < 1 || number > 35)
            return 0;
        const int key = Qt::Key_F1 + number - 1;
        qCDebug(lcSignin) << "FX===" << key;
        return key;
    }
    // Only a single ASCII letter takes this path, in either case. "d" is raised to 'D', giving
    // Qt::Key_A + 3 = Qt::Key_D. Non-ASCII letters go on to QKeySequence.
    if (name.size() == 1 && name.at(0).isLetter() && name.at(0).unicode() < 128)
        return Qt::Key_A + (name.at(0).toUpper().unicode() - 'A');
    // Other names ("Delete", "Up", "5") are read as Qt names them; a modifier word alone is no key.
    const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
    // An empty name parses to no keys, and a name like "Ctrl+A, B" parses to two. Both give 0.
    if (sequence.count() != 1)
        return 0;
    const int combined = sequence[0];
    const int key = combined & ~int(Qt::KeyboardModifierMask);
    // The combined value holds the key and its modifier bits. "Ctrl+S" carries a modifier and is
    // rejected, so only a bare key comes through.
    if ((combined & int(Qt::KeyboardModifierMask)) != 0 || key == Qt::Key_unknown)
        return 0;
    return key;
}

void PersonSettings::apply(const QJsonObject &reply)
{
    // The colour is read from the top level of the reply, like noeditps below; everything else
    // comes from "user".
    Config::photoNumAlertColor = FormPost::text(reply, QStringLiteral("color"));
    const QJsonObject user = reply.value(QStringLiteral("user")).toObject();
    const auto text = [&user](const char *key) { return FormPost::text(user, QLatin1String(key)); };
    const auto flag = [&text](const char *key) { return text(key) == QLatin1String("1"); };

    Config::group_id = text("GROUP_ID");
    // These two ids are read through the same public helpers the order search calls. The search's
    // ids and Config's ids therefore always come from the same fields.
    Config::super_id = companyId(reply);
    Config::manager_id = managerId(reply);
    Config::manager_name = text("MANAGER_NAME");
    Config::true_name = text("TRUE_NAME");
    Config::delete_style = text("sample_del_effect");
    Config::locked_status = text("xuanyangislock");
    // This flag is reset to false on every apply, whatever the reply holds.
    Config::isDelOrigin = false;
    qCDebug(lcSignin) << "打印ManagerID";
    qCDebug(lcSignin) << Config::manager_id;
    qCDebug(lcSignin) << "----------";

    Config::is_del_design_photo = flag("is_del_design_photo");
    Config::is_del_design_prompt = flag("is_del_design_prompt");
    Config::url_two_barpath = text("pay_code");
    const QJsonValue noEditPages = reply.value(QStringLiteral("noeditps"));
    // Editing is switched off only when noeditps is a JSON number other than 0. A missing value,
    // or the text "1", leaves isPnumEdit true.
    Config::isPnumEdit = !noEditPages.isDouble() || noEditPages.toDouble() == 0;
    setInverted(Config::isDelWarn, text("isdelwarn"));
    setInverted(Config::isRecoverWarn, text("isrecoverwarn"));
    setDirect(Config::isPrintDelWarn, text("isprintdelwarn"));
    setInverted(Config::isShowThumbName, text("isshowthumbname"));
    Config::isUpOss = flag("isuposs");

    const QJsonValue shortkey = user.value(QStringLiteral("shortkey"));
    // A missing or empty shortkey object leaves every Config::shotCutKey entry as it was.
    if (shortkey.isObject() && !shortkey.toObject().isEmpty())
        applyShortcuts(shortkey.toObject());

    Config::fullscreenshow_repeat = flag("full_screen_playback");
    Config::cp_sortmodel = text("photo_mode");
    const QString rejectedSorting = text("taipian_sorting");
    // Only "2" and "3" pick their own ordering. Anything else, empty included, falls back to the
    // creation-date ordering.
    if (rejectedSorting == QLatin1String("2"))
        Config::recoverPhotoSortType = QStringLiteral("编号排序");
    else if (rejectedSorting == QLatin1String("3"))
        Config::recoverPhotoSortType = QStringLiteral("固定规则乱序");
    else
        Config::recoverPhotoSortType = QStringLiteral("创建日期排序");
    Config::isshow_photonum = flag("display_number");
    Config::isShowModelButton = flag("showmodelbutton");
    Config::isShowRawButton = flag("showrawbutton");
    Config::isShowDeleteButton = flag("showdeletebutton");
    Config::isShowDesignButton = flag("showdesignbutton");
    Config::isShowSelectedButton = flag("selectedbutton");
    Config::isShowUnselectButton = flag("notselectedbutton");
    Config::isShowRefreshButton = flag("refreshbutton");
    Config::isShowJxVideo = flag("ishavejingxiuvideo");
    Config::isShowSpVideo = flag("ishavetestvideo");
}

QString PersonSettings::managerId(const QJsonObject &reply)
{
    return FormPost::text(reply.value(QStringLiteral("user")).toObject(), QStringLiteral("MANAGER_ID"));
}

QString PersonSettings::companyId(const QJsonObject &reply)
{
    return FormPost::text(reply.value(QStringLiteral("user")).toObject(), QStringLiteral("companyid"));
}

void PersonSettings::applyShortcuts(const QJsonObject &shortkey)
{
    // For each number, firkeyN holds either a bare key name or "CTRL"/"ALT". With CTRL or ALT,
    // seckeyN names the key.
    for (int number = 1; number <= 16; ++number) {
        const QString first = FormPost::text(shortkey, QStringLiteral("firkey%1").arg(number));
        QString second;

        if (number == 16) {
            // The rejected-album ordering has a default of its own once the server sends any shortcut.
            ShortcutKey &entry = Config::shotCutKey[entryOfNumber[16]];
            const QString second16 = FormPost::text(shortkey, QStringLiteral("seckey16"));
            // Number 16 is written whenever a shortcut object arrives. An unset first key, or CTRL
            // or ALT, yields a modifier (Alt only for "ALT"). The key comes from seckey16, or Z
            // when that is unset. For example, nothing set gives Ctrl+Z.
            if (isUnset(first) || first == QLatin1String("CTRL") || first == QLatin1String("ALT")) {
                entry.modifiers
                    = first == QLatin1String("ALT") ? int(Qt::AltModifier) : int(Qt::ControlModifier);
                qCDebug(lcSignin).noquote() << (isUnset(first) ? "shortKey16: CTRL"
                        : first == QLatin1String("CTRL")       ? "shortKey16_1: CTRL"
                                                               : "shortKey16_2: ALT");
                if (!isUnset(second16)) {
                    entry.key = returnKeyValue(second16);
                    qCDebug(lcSignin).noquote() << "shortKey16_5: " + second16;
                } else {
                    entry.key = Qt::Key_Z;
                    qCDebug(lcSignin).noquote() << "shortKey16_4: Z";
                }
            } else {
                // A key name is that key alone, as for every other number; a key code is no modifier.
                entry = { 0, returnKeyValue(first) };
                qCDebug(lcSignin).noquote() << "shortKey16_3: " + first;
            }
        }

        // For numbers 1 to 15, an unset first key leaves that entry's previous shortcut in place.
        if (isUnset(first))
            continue;
        int modifiers = 0;
        int key = 0;
        if (first == QLatin1String("CTRL") || first == QLatin1String("ALT")) {
            modifiers = first == QLatin1String("CTRL") ? int(Qt::ControlModifier) : int(Qt::AltModifier);
            // second is filled only for a CTRL/ALT first key. A non-empty second below therefore
            // marks a modifier combination.
            second = FormPost::text(shortkey, QStringLiteral("seckey%1").arg(number));
            key = returnKeyValue(second);
        }
        qCDebug(lcSignin).noquote() << "  j==" << number << "  shortkey=" << first
                                    << "   shortkey2=" << second;
        // Number 16 has already been written above, so it skips the common assignment.
        if (number == 16)
            continue;
        ShortcutKey &entry = Config::shotCutKey[entryOfNumber[number]];
        // With a modifier combination, both modifiers and key are replaced. For a bare key name,
        // only the key is set from the first name.
        if (!second.isEmpty()) {
            entry.modifiers = modifiers;
            entry.key = key;
        } else {
            entry.key = returnKeyValue(first);
        }
    }
}
