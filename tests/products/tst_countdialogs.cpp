/*
 * Checks the three count dialogs (SettingPage in its page and add-page forms, SettingNumber and
 * SettingZhangshu) through their line edit named lineEdit and their button named pushButton.
 * makeDialog builds one dialog for a kind string and puts a QSignalSpy on each send signal of its
 * class. emitted() merges those spies into "signal:text" entries, so one QCOMPARE can show both
 * which signal fired and that no other did. Row tables use the kind strings "page", "addPage",
 * "number" and "zhangshu", and signalOf gives the one signal each kind must fire.
 * ScriptedMessageBoxes records the message boxes a dialog raises.
 */
#include "products/settingnumber.h"
#include "products/settingpage.h"
#include "products/settingzhangshu.h"
#include "testutils.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// One of the four entries the three dialogs serve, with the spies on every signal of its class.
struct CountDialog {
    // Owns the dialog. Members are destroyed in reverse order of declaration, so the spies below
    // go before the dialog they watch.
    std::unique_ptr<QDialog> dialog;
    // Held through shared_ptr because QSignalSpy is a QObject and cannot be copied into a QList.
    // The index of each spy matches the index of its name in signalNames.
    QList<std::shared_ptr<QSignalSpy>> spies;
    QStringList signalNames;

    // findChild looks the widget up by object name. A dialog without a child of that name yields
    // nullptr and the test crashes at its first use.
    QLineEdit *field() const { return dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit")); }
    QPushButton *okButton() const { return dialog->findChild<QPushButton *>(QStringLiteral("pushButton")); }
    // The signals that fired, by name, with their texts.
    QStringList emitted() const
    {
        QStringList result;
        // The index walk keeps each spy paired with its name. Every recorded emission adds one
        // entry built from its first argument: sendPage fired once with "24" gives "sendPage:24".
        for (int i = 0; i < spies.size(); ++i) {
            for (const QList<QVariant> &arguments : *spies.at(i))
                result.append(signalNames.at(i) + QLatin1Char(':') + arguments.value(0).toString());
        }
        return result;
    }
};

// Any kind other than "number" or "zhangshu" builds a SettingPage. Page kinds get spies on both
// sendPage and sendAddPage, so a test can see that only the expected one fires.
CountDialog makeDialog(const QString &kind)
{
    CountDialog made;
    // The lambda reads made.dialog when it is called, so it may only be called after the dialog
    // has been assigned in the branch.
    auto spy = [&made](const char *signal, const char *name) {
        made.spies.append(std::make_shared<QSignalSpy>(made.dialog.get(), signal));
        made.signalNames.append(QString::fromLatin1(name));
    };
    if (kind == QLatin1String("number")) {
        made.dialog = std::make_unique<SettingNumber>(nullptr);
        spy(SIGNAL(sendNumber(QString)), "sendNumber");
    } else if (kind == QLatin1String("zhangshu")) {
        made.dialog = std::make_unique<SettingZhangshu>(nullptr);
        spy(SIGNAL(sendZhangshu(QString)), "sendZhangshu");
    } else {
        // Built as SettingPage first so that setAddPageInfo can be called, and only then handed to
        // the unique_ptr of the base class.
        auto *page = new SettingPage(nullptr);
        if (kind == QLatin1String("addPage"))
            page->setAddPageInfo();
        made.dialog.reset(page);
        spy(SIGNAL(sendPage(QString)), "sendPage");
        spy(SIGNAL(sendAddPage(QString)), "sendAddPage");
    }
    return made;
}

// Supplies the one data column for tests that vary only by kind: one row for each of the four
// kinds.
void addKinds()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "page", "addPage", "number", "zhangshu" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Any kind that is not "page", "addPage" or "number" maps to sendZhangshu.
QString signalOf(const QString &kind)
{
    if (kind == QLatin1String("page"))
        return QStringLiteral("sendPage");
    if (kind == QLatin1String("addPage"))
        return QStringLiteral("sendAddPage");
    return kind == QLatin1String("number") ? QStringLiteral("sendNumber") : QStringLiteral("sendZhangshu");
}
} // namespace

class TestCountDialogs : public QObject
{
    Q_OBJECT
private slots:
    void formPerDialog_data();
    void formPerDialog();
    void typingAdmitsCountsOnly_data();
    void typingAdmitsCountsOnly();
    void okSendsTheTextAndHides_data();
    void okSendsTheTextAndHides();
    void emptyFieldAsksAndSendsNothing_data();
    void emptyFieldAsksAndSendsNothing();
    void returnSendsOnce_data();
    void returnSendsOnce();
};

void TestCountDialogs::formPerDialog_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<QLineEdit::EchoMode>("echo");
    QTest::addColumn<int>("buttonPoints");
    // Only the number dialog differs: it is not fixed in size, its field echoes normally and its
    // button keeps the application's default point size. The other three use 10 points.
    QTest::newRow("page") << "page"
                          << "P数" << true << QLineEdit::PasswordEchoOnEdit << 10;
    QTest::newRow("addPage") << "addPage"
                             << "加P数" << true << QLineEdit::PasswordEchoOnEdit << 10;
    QTest::newRow("number") << "number"
                            << "数量" << false << QLineEdit::Normal << QApplication::font().pointSize();
    QTest::newRow("zhangshu") << "zhangshu"
                              << "张数" << true << QLineEdit::PasswordEchoOnEdit << 10;
}

void TestCountDialogs::formPerDialog()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(bool, fixedSize);
    QFETCH(QLineEdit::EchoMode, echo);
    QFETCH(int, buttonPoints);
    const CountDialog made = makeDialog(kind);
    QCOMPARE(made.dialog->windowTitle(), title);
    // All four cap at 125x91. The minimum equals that size only for fixed dialogs, so the number
    // dialog can shrink.
    QCOMPARE(made.dialog->maximumSize(), QSize(125, 91));
    QCOMPARE(made.dialog->minimumSize() == QSize(125, 91), fixedSize);
    QVERIFY(!(made.dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(made.dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(made.field()->echoMode(), echo);
    QCOMPARE(made.field()->size(), QSize(51, 21));
    QCOMPARE(made.okButton()->text(), QStringLiteral("确定"));
    QCOMPARE(made.okButton()->font().pointSize(), buttonPoints);
}

// addPage is left out here: it is the same SettingPage class as page. Typing strips everything but
// digits and drops leading zeros: "007" shows "7", "0" alone leaves the field empty, "-+ 3" shows
// "3" and "a1b2" shows "12". A 20-digit count is kept whole.
void TestCountDialogs::typingAdmitsCountsOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    for (const char *kind : { "page", "number", "zhangshu" }) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s single digit", kind) << k << "5"
                                               << "5";
        QTest::addRow("%s number", kind) << k << "120"
                                         << "120";
        QTest::addRow("%s leading zero", kind) << k << "007"
                                               << "7";
        QTest::addRow("%s zero alone", kind) << k << "0"
                                             << "";
        QTest::addRow("%s sign and space", kind) << k << "-+ 3"
                                                 << "3";
        QTest::addRow("%s letters", kind) << k << "a1b2"
                                          << "12";
        QTest::addRow("%s long", kind) << k << "98765432109876543210"
                                       << "98765432109876543210";
    }
}

void TestCountDialogs::typingAdmitsCountsOnly()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const CountDialog made = makeDialog(kind);
    QTest::keyClicks(made.field(), typed);
    QCOMPARE(made.field()->text(), shown);
    // A paste goes through the same check.
    made.field()->clear();
    // Inserting the whole string at once is accepted only when it is already in filtered form.
    // Otherwise the field stays empty: "a1b2" inserted leaves "", while typed it leaves "12".
    made.field()->insert(typed);
    QCOMPARE(made.field()->text(), typed == shown ? shown : QString());
}

void TestCountDialogs::okSendsTheTextAndHides_data()
{
    addKinds();
}

void TestCountDialogs::okSendsTheTextAndHides()
{
    QFETCH(QString, kind);
    // Declared before the dialog so that any box the OK press raises is recorded. The test expects
    // none.
    ScriptedMessageBoxes boxes;
    const CountDialog made = makeDialog(kind);
    made.dialog->show();
    QTest::keyClicks(made.field(), QStringLiteral("24"));
    made.okButton()->click();
    // Exactly one entry across all spies: the kind's own signal with the typed text, and no signal
    // from the other page mode.
    QCOMPARE(made.emitted(), QStringList { signalOf(kind) + QStringLiteral(":24") });
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(!made.dialog->isVisible());
}

void TestCountDialogs::emptyFieldAsksAndSendsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("page") << "page"
                          << "请输入P数";
    QTest::newRow("addPage") << "addPage"
                             << "请输入加P数";
    QTest::newRow("number") << "number"
                            << "请输入数量";
    QTest::newRow("zhangshu") << "zhangshu"
                              << "请输入张数";
}

void TestCountDialogs::emptyFieldAsksAndSendsNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    ScriptedMessageBoxes boxes;
    const CountDialog made = makeDialog(kind);
    made.dialog->show();
    // Pressing OK with nothing typed must raise one box with the 提示 title, a kind-specific prompt
    // and only a Yes button. It must emit nothing and leave the dialog shown.
    made.okButton()->click();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().at(0).title, QStringLiteral("提示"));
    QCOMPARE(boxes.shown().at(0).text, message);
    QCOMPARE(boxes.shown().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    QVERIFY(made.emitted().isEmpty());
    QVERIFY(made.dialog->isVisible());
}

void TestCountDialogs::returnSendsOnce_data()
{
    addKinds();
}

void TestCountDialogs::returnSendsOnce()
{
    QFETCH(QString, kind);
    ScriptedMessageBoxes boxes;
    const CountDialog made = makeDialog(kind);
    made.dialog->show();
    made.dialog->activateWindow();
    // The dialog must be the active window before the key events, or Return would not reach the
    // focused field and the default-button handling.
    QVERIFY(QTest::qWaitForWindowActive(made.dialog.get()));
    made.field()->setFocus();
    QTest::keyClicks(made.field(), QStringLiteral("3"));
    // The Return binding and the default button must not both send.
    QTest::keyClick(made.field(), Qt::Key_Return);
    // A single entry shows that the Return binding and the default button did not both send "3".
    QCOMPARE(made.emitted(), QStringList { signalOf(kind) + QStringLiteral(":3") });
    QVERIFY(!made.dialog->isVisible());
}

QTEST_MAIN(TestCountDialogs)
#include "tst_countdialogs.moc"
