#include "core/config.h"
#include "core/messagebox.h"
#include "core/unconfirmedchanges.h"
#include "testutils.h"

#include <QtTest>

using Kind = UnconfirmedChanges::Kind;
using Choice = UnconfirmedChanges::Choice;
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(UnconfirmedChanges::Choice)

// What the program keeps of changes whose answer was lost.
class TestUnconfirmedChanges : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keptWithTheOrder();
    void onlyALookupSentAfterTheLossSettles();
    void anAnswerEndsWhatWasUnknown();
    void aPostForgetsOnlyItsOwnSubject();
    void aSettledChangeWaitsToBeShown();
    void theOneQuestion_data();
    void theOneQuestion();
};

void TestUnconfirmedChanges::init()
{
    useDemoOrder();
}

// Another order's window knows nothing of it; the order opened again finds it, by kind and subject.
void TestUnconfirmedChanges::keptWithTheOrder()
{
    UnconfirmedChanges::lost(Kind::Marks, "marks=a", QStringLiteral("IMG_1.jpg"), QStringList { "3" });
    UnconfirmedChanges::lost(Kind::Result, "twosales=1");
    QVERIFY(UnconfirmedChanges::isOpen(Kind::Marks, QStringLiteral("IMG_1.jpg")));
    QVERIFY(!UnconfirmedChanges::isOpen(Kind::Marks, QStringLiteral("IMG_2.jpg")));
    QVERIFY(!UnconfirmedChanges::isOpen(Kind::Marks));
    QCOMPARE(UnconfirmedChanges::find(Kind::Marks, QStringLiteral("IMG_1.jpg"))->seen,
        QVariant(QStringList { "3" }));
    QCOMPARE(UnconfirmedChanges::find(Kind::Result)->sent, QByteArray("twosales=1"));
    QCOMPARE(UnconfirmedChanges::ofKind(Kind::Marks).size(), 1);

    Config::order_id = QStringLiteral("5002");
    QVERIFY(!UnconfirmedChanges::isOpen(Kind::Result));
    QVERIFY(UnconfirmedChanges::ofKind(Kind::Marks).isEmpty());
    Config::order_id = QStringLiteral("5001");
    QVERIFY(UnconfirmedChanges::isOpen(Kind::Result));

    // The same change lost again is one change, with what was sent last.
    UnconfirmedChanges::lost(Kind::Result, "twosales=2");
    QCOMPARE(UnconfirmedChanges::find(Kind::Result)->sent, QByteArray("twosales=2"));
    UnconfirmedChanges::clear();
    QVERIFY(!UnconfirmedChanges::isOpen(Kind::Result));
}

// A lookup on its way before the change was lost may have been answered before the server stored
// it: it cannot settle the change; one sent afterwards can.
void TestUnconfirmedChanges::onlyALookupSentAfterTheLossSettles()
{
    const quint64 before = UnconfirmedChanges::lookupStamp();
    UnconfirmedChanges::lost(Kind::Goods, "id=1");
    QVERIFY(!UnconfirmedChanges::settle(Kind::Goods, before));
    QVERIFY(UnconfirmedChanges::isOpen(Kind::Goods));
    const quint64 after = UnconfirmedChanges::lookupStamp();
    // Lost once more while that lookup is on its way: the lookup speaks for neither loss.
    UnconfirmedChanges::lost(Kind::Goods, "id=1");
    QVERIFY(!UnconfirmedChanges::settle(Kind::Goods, after));
    const quint64 last = UnconfirmedChanges::lookupStamp();
    QVERIFY(UnconfirmedChanges::settle(Kind::Goods, last));
    QVERIFY(!UnconfirmedChanges::isOpen(Kind::Goods));
    // Nothing open: settled already.
    QVERIFY(UnconfirmedChanges::settle(Kind::Goods, before));
}

void TestUnconfirmedChanges::anAnswerEndsWhatWasUnknown()
{
    UnconfirmedChanges::lost(Kind::Address, "name=a");
    UnconfirmedChanges::lost(Kind::Address, "name=b", QStringLiteral("7"));
    UnconfirmedChanges::answered(Kind::Address);
    QVERIFY(!UnconfirmedChanges::isOpen(Kind::Address));
    QVERIFY(UnconfirmedChanges::isOpen(Kind::Address, QStringLiteral("7")));
}

// A post going out tells only of its own subject; a lookup of the whole kind settles every change
// lost before it went out, whatever its subject, and none lost after.
void TestUnconfirmedChanges::aPostForgetsOnlyItsOwnSubject()
{
    UnconfirmedChanges::lost(Kind::ProductAdded, "ids=601", QStringLiteral("601"));
    UnconfirmedChanges::lost(Kind::ProductAdded, "ids=602", QStringLiteral("602"));
    UnconfirmedChanges::goingOut(Kind::ProductAdded, QStringLiteral("603"));
    UnconfirmedChanges::goingOut(Kind::ProductAdded);
    QCOMPARE(UnconfirmedChanges::ofKind(Kind::ProductAdded).size(), 2);
    UnconfirmedChanges::goingOut(Kind::ProductAdded, QStringLiteral("602"));
    QVERIFY(UnconfirmedChanges::isOpen(Kind::ProductAdded, QStringLiteral("601")));
    QVERIFY(!UnconfirmedChanges::isOpen(Kind::ProductAdded, QStringLiteral("602")));

    const quint64 read = UnconfirmedChanges::lookupStamp();
    UnconfirmedChanges::lost(Kind::ProductAdded, "ids=604", QStringLiteral("604"));
    QVERIFY(!UnconfirmedChanges::settleEvery(Kind::ProductAdded, read));
    QCOMPARE(UnconfirmedChanges::ofKind(Kind::ProductAdded).size(), 1);
    QVERIFY(UnconfirmedChanges::isOpen(Kind::ProductAdded, QStringLiteral("604")));
    QVERIFY(UnconfirmedChanges::settleEvery(Kind::ProductAdded, UnconfirmedChanges::lookupStamp()));
    QVERIFY(!UnconfirmedChanges::isAnyOpen(Kind::ProductAdded));
    QCOMPARE(UnconfirmedChanges::settledUnshown(Kind::ProductAdded).size(), 2);
    UnconfirmedChanges::clear();
}

// A lookup of any window settles a change; the window that sends such changes has yet to show the
// employee what the server holds of it. Nothing but that window's showing ends this, not a later
// post of the kind or its answer; a change answered without a lookup has nothing to show.
void TestUnconfirmedChanges::aSettledChangeWaitsToBeShown()
{
    UnconfirmedChanges::lost(Kind::ProductAdded, "ids=602", QString(), QStringLiteral("602"));
    QVERIFY(UnconfirmedChanges::settledUnshown(Kind::ProductAdded).isEmpty());
    // As a window found it open, before another window's lookup told it.
    const UnconfirmedChanges::Change found = *UnconfirmedChanges::find(Kind::ProductAdded);
    QVERIFY(!UnconfirmedChanges::isSettledUnshown(found));
    QVERIFY(UnconfirmedChanges::settle(Kind::ProductAdded, UnconfirmedChanges::lookupStamp()));
    QVERIFY(UnconfirmedChanges::isSettledUnshown(found));
    const QList<UnconfirmedChanges::Change> unshown = UnconfirmedChanges::settledUnshown(Kind::ProductAdded);
    QCOMPARE(unshown.size(), 1);
    QCOMPARE(unshown.first().seen, QVariant(QStringLiteral("602")));
    QCOMPARE(unshown.first().sent, QByteArray("ids=602"));
    UnconfirmedChanges::goingOut(Kind::ProductAdded);
    UnconfirmedChanges::answered(Kind::ProductAdded);
    QCOMPARE(UnconfirmedChanges::settledUnshown(Kind::ProductAdded).size(), 1);
    QVERIFY(UnconfirmedChanges::settledUnshown(Kind::Goods).isEmpty());
    Config::order_id = QStringLiteral("5002");
    QVERIFY(UnconfirmedChanges::settledUnshown(Kind::ProductAdded).isEmpty());
    Config::order_id = QStringLiteral("5001");

    UnconfirmedChanges::shown(unshown.first());
    QVERIFY(UnconfirmedChanges::settledUnshown(Kind::ProductAdded).isEmpty());
    QVERIFY(!UnconfirmedChanges::isSettledUnshown(found));

    UnconfirmedChanges::lost(Kind::ProductAdded, "ids=603");
    UnconfirmedChanges::answered(Kind::ProductAdded);
    QVERIFY(UnconfirmedChanges::settledUnshown(Kind::ProductAdded).isEmpty());
    UnconfirmedChanges::lost(Kind::ProductAdded, "ids=604");
    UnconfirmedChanges::settle(Kind::ProductAdded, UnconfirmedChanges::lookupStamp());
    UnconfirmedChanges::clear();
    QVERIFY(UnconfirmedChanges::settledUnshown(Kind::ProductAdded).isEmpty());
}

void TestUnconfirmedChanges::theOneQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::addColumn<Choice>("choice");
    QTest::newRow("重新查询") << QMessageBox::Yes << Choice::LookAgain;
    QTest::newRow("仍然提交") << QMessageBox::Ignore << Choice::SendAnyway;
    QTest::newRow("稍后") << QMessageBox::No << Choice::NotNow;
    QTest::newRow("closed") << QMessageBox::Escape << Choice::NotNow;
}

// Looking again is the default; sending anyway says the change may then be stored twice.
void TestUnconfirmedChanges::theOneQuestion()
{
    QFETCH(QMessageBox::StandardButton, pressed);
    QFETCH(Choice, choice);
    ScriptedMessageBoxes boxes;
    boxes.answerNext(pressed);
    QCOMPARE(UnconfirmedChanges::askCannotTell(nullptr, QStringLiteral("标注")), choice);
    QCOMPARE(boxes.shown().size(), 1);
    const MessageBox::Request &box = boxes.shown().first();
    QCOMPARE(box.title, QStringLiteral("提示"));
    QVERIFY(box.text.startsWith(QStringLiteral("未能确认标注是否已保存到服务器。")));
    QVERIFY(box.text.contains(QStringLiteral("标注将重复保存")));
    QCOMPARE(box.text, UnconfirmedChanges::cannotTellText(QStringLiteral("标注")));
    QCOMPARE(box.defaultButton, QMessageBox::Yes);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::Ignore | QMessageBox::No);
    QCOMPARE(box.yesText, QStringLiteral("重新查询"));
    QCOMPARE(box.ignoreText, QStringLiteral("仍然提交"));
    QCOMPARE(box.noText, QStringLiteral("稍后"));
}

QTEST_MAIN(TestUnconfirmedChanges)
#include "tst_unconfirmedchanges.moc"
