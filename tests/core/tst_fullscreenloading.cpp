/*
 * Drives the FullScreenLoading overlay through Qt Test: a registry of one overlay per parent
 * reached through show, showCancellable and getInstance, a fade kept in a QGraphicsOpacityEffect,
 * a cancel button whose effect depends on whether cancelled() has a listener, failed and success
 * states with an optional auto-close delay, and the size and centring of the inner card. Each test
 * gets a fresh 640×480 shown parent from init, and cleanup deletes it. Fades, auto-close and
 * destruction run through the event loop, so the tests poll with QTRY_* or wait with qWait rather
 * than asserting at once.
 */
#include "core/fullscreenloading.h"
#include "testutils.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace
{
// Returns null when the overlay's graphics effect is not a QGraphicsOpacityEffect; the fade
// assertions read opacity through it.
QGraphicsOpacityEffect *opacityOf(FullScreenLoading *overlay)
{
    return qobject_cast<QGraphicsOpacityEffect *>(overlay->graphicsEffect());
}

QWidget *cardOf(FullScreenLoading *overlay)
{
    // Takes the overlay's single direct child widget as the card; with zero or several direct
    // children it returns null, so the card checks fail on QVERIFY(card) instead of measuring some
    // other widget.
    const QList<QWidget *> direct = overlay->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return direct.size() == 1 ? direct.first() : nullptr;
}
} // namespace

class TestFullScreenLoading : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void coversParentAndFadesIn();
    void secondShowReusesOverlay();
    void dismissUnregistersAtOnceAndDestroysAfterFade();
    void showDuringFadeCreatesNewOverlay();
    void cancelButtonDismissesWhenNothingListens();
    void cancelButtonOnlySignalsWhenSomeoneListens();
    void destroyingParentRemovesOverlay();
    void failedStateClosesAfterDelay();
    void failedStateWithoutDelayStays();
    void showDuringAutoCloseKeepsOverlay();
    void nullParentIsNeverRegistered();
    void resizeKeepsCardCentred();
    void messageFitsInsideTheCard_data();
    void messageFitsInsideTheCard();

private:
    // Created in init and deleted in cleanup; overlays shown on it are its Qt children, as
    // coversParentAndFadesIn checks, so they go with it.
    QWidget *m_parent = nullptr;
};

void TestFullScreenLoading::init()
{
    m_parent = new QWidget;
    m_parent->resize(640, 480);
    m_parent->show();
    // Geometry and visibility checks below need a mapped window, so the test waits until the
    // parent is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
}

void TestFullScreenLoading::cleanup()
{
    // Also deletes any overlay a test left open, such as the one
    // cancelButtonOnlySignalsWhenSomeoneListens keeps, so no overlay carries over into the next
    // test.
    delete m_parent;
    m_parent = nullptr;
}

void TestFullScreenLoading::coversParentAndFadesIn()
{
    FullScreenLoading *overlay = FullScreenLoading::show(m_parent, QStringLiteral("等待N8回传数据..."));
    QCOMPARE(overlay->parentWidget(), m_parent);
    QCOMPARE(overlay->geometry(), m_parent->rect());
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->state(), FullScreenLoading::Loading);
    QCOMPARE(overlay->message(), QStringLiteral("等待N8回传数据..."));
    QVERIFY(opacityOf(overlay));
    // The fade-in is animated, so this polls with events processed until opacity reaches 1.0 or
    // the default QTRY timeout passes.
    QTRY_COMPARE(opacityOf(overlay)->opacity(), 1.0);
}

void TestFullScreenLoading::secondShowReusesOverlay()
{
    FullScreenLoading *first = FullScreenLoading::show(m_parent, QStringLiteral("获取N8选版信息..."));
    FullScreenLoading *second = FullScreenLoading::show(m_parent, QStringLiteral("解析N8选版信息..."));
    QCOMPARE(second, first);
    QCOMPARE(FullScreenLoading::getInstance(m_parent), first);
    QCOMPARE(first->message(), QStringLiteral("解析N8选版信息..."));
    // One FullScreenLoading child in all shows that the second show only replaced the message of
    // the registered overlay.
    QCOMPARE(m_parent->findChildren<FullScreenLoading *>().size(), 1);
}

void TestFullScreenLoading::dismissUnregistersAtOnceAndDestroysAfterFade()
{
    // QPointer turns null when the overlay is deleted, letting the test watch the delayed
    // destruction without touching a dangling pointer.
    QPointer<FullScreenLoading> overlay
        = FullScreenLoading::show(m_parent, QStringLiteral("提交N8选版信息..."));
    overlay->dismiss();
    // The registry entry is gone right after dismiss even though the object lives on through its
    // fade-out.
    QCOMPARE(FullScreenLoading::getInstance(m_parent), nullptr);
    QVERIFY(!overlay.isNull()); // still fading out
    QTRY_VERIFY(overlay.isNull());
    QCOMPARE(FullScreenLoading::getInstance(m_parent), nullptr);
}

void TestFullScreenLoading::showDuringFadeCreatesNewOverlay()
{
    QPointer<FullScreenLoading> fading = FullScreenLoading::show(m_parent, QStringLiteral("a"));
    fading->dismiss();
    QPointer<FullScreenLoading> fresh = FullScreenLoading::show(m_parent, QStringLiteral("b"));
    QVERIFY(fresh != fading);
    QCOMPARE(FullScreenLoading::getInstance(m_parent), fresh.data());
    // Waits for the dismissed overlay to finish fading and be destroyed before checking that the
    // new registration survived it.
    QTRY_VERIFY(fading.isNull());
    // The old overlay's end must not take the new one's registration with it.
    QVERIFY(!fresh.isNull());
    QCOMPARE(FullScreenLoading::getInstance(m_parent), fresh.data());
}

void TestFullScreenLoading::cancelButtonDismissesWhenNothingListens()
{
    QPointer<FullScreenLoading> overlay = FullScreenLoading::showCancellable(
        m_parent, QStringLiteral("等待N8回传数据..."), QStringLiteral("关闭"));
    QPushButton *button = overlay->findChild<QPushButton *>();
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("关闭"));
    // With a cancel button the card is 150 high; without one it is 120×120, as the later card
    // tests expect.
    QCOMPARE(cardOf(overlay)->size(), QSize(120, 150));
    // No spy on cancelled(): a listener is exactly what turns the dismissal off.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(FullScreenLoading::getInstance(m_parent), nullptr);
    QTRY_VERIFY(overlay.isNull());
}

void TestFullScreenLoading::cancelButtonOnlySignalsWhenSomeoneListens()
{
    FullScreenLoading *overlay
        = FullScreenLoading::showCancellable(m_parent, QStringLiteral("等待"), QStringLiteral("关闭"));
    int heard = 0;
    // Having a listener changes the click: cancelled() is emitted once and the overlay is left
    // registered and open.
    connect(overlay, &FullScreenLoading::cancelled, this, [&heard] { ++heard; });
    QTest::mouseClick(overlay->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(heard, 1);
    QCOMPARE(FullScreenLoading::getInstance(m_parent), overlay);
}

void TestFullScreenLoading::destroyingParentRemovesOverlay()
{
    auto *covered = new QWidget(m_parent);
    covered->resize(200, 100);
    covered->show();
    QPointer<FullScreenLoading> overlay = FullScreenLoading::show(covered, QStringLiteral("x"));
    QCOMPARE(FullScreenLoading::getInstance(covered), overlay.data());
    // Keeps the old address only as a lookup key; it is never dereferenced after the delete.
    QWidget *gone = covered;
    delete covered;
    // Deleting the covered widget deletes its child overlay synchronously, so the QPointer is null
    // without running the event loop.
    QVERIFY(overlay.isNull());
    QCOMPARE(FullScreenLoading::getInstance(gone), nullptr);
    // A new widget may get the same address; it must not inherit a dead overlay.
    auto *next = new QWidget(m_parent);
    QCOMPARE(FullScreenLoading::getInstance(next), nullptr);
}

void TestFullScreenLoading::failedStateClosesAfterDelay()
{
    QPointer<FullScreenLoading> overlay = FullScreenLoading::show(m_parent, QStringLiteral("x"));
    // The second argument is the auto-close delay in milliseconds; 100 ms here makes the overlay
    // close by itself.
    overlay->showFailed(QStringLiteral("提交失败"), 100);
    QCOMPARE(overlay->state(), FullScreenLoading::Failed);
    QCOMPARE(overlay->message(), QStringLiteral("提交失败"));
    // Registered until it is actually gone.
    QCOMPARE(FullScreenLoading::getInstance(m_parent), overlay.data());
    QTRY_VERIFY(overlay.isNull());
    QCOMPARE(FullScreenLoading::getInstance(m_parent), nullptr);
}

void TestFullScreenLoading::failedStateWithoutDelayStays()
{
    QPointer<FullScreenLoading> overlay = FullScreenLoading::show(m_parent, QStringLiteral("x"));
    overlay->showSuccess(QStringLiteral("完成"), 0);
    QCOMPARE(overlay->state(), FullScreenLoading::Success);
    // A delay of 0 means no auto-close: after 400 ms the overlay is still alive and registered.
    QTest::qWait(400);
    QVERIFY(!overlay.isNull());
    QCOMPARE(FullScreenLoading::getInstance(m_parent), overlay.data());

    // A later show turns it back into a spinner with the new message.
    QCOMPARE(FullScreenLoading::show(m_parent, QStringLiteral("again")), overlay.data());
    QCOMPARE(overlay->state(), FullScreenLoading::Loading);
    QCOMPARE(overlay->message(), QStringLiteral("again"));
}

void TestFullScreenLoading::showDuringAutoCloseKeepsOverlay()
{
    QPointer<FullScreenLoading> overlay = FullScreenLoading::show(m_parent, QStringLiteral("x"));
    QTRY_COMPARE(opacityOf(overlay)->opacity(), 1.0);
    overlay->showFailed(QStringLiteral("失败"), 10);
    // Polls until the auto-close fade-out has begun, so the next show lands mid-fade.
    QTRY_VERIFY(opacityOf(overlay)->opacity() < 1.0);
    // Unlike a show after dismiss, a show during the auto-close returns the same overlay, cancels
    // the close and fades it back in.
    QCOMPARE(FullScreenLoading::show(m_parent, QStringLiteral("再来")), overlay.data());
    QTest::qWait(400);
    QVERIFY(!overlay.isNull());
    QCOMPARE(FullScreenLoading::getInstance(m_parent), overlay.data());
    QCOMPARE(overlay->state(), FullScreenLoading::Loading);
    QTRY_COMPARE(opacityOf(overlay)->opacity(), 1.0);
}

void TestFullScreenLoading::nullParentIsNeverRegistered()
{
    FullScreenLoading *a = FullScreenLoading::show(nullptr, QStringLiteral("a"));
    FullScreenLoading *b = FullScreenLoading::show(nullptr, QStringLiteral("b"));
    QVERIFY(a != b);
    // With no parent the overlay becomes its own top-level window, and each show creates a
    // separate one.
    QVERIFY(a->isWindow());
    QCOMPARE(FullScreenLoading::getInstance(nullptr), nullptr);
    a->showFailed(QStringLiteral("ignored"), 10);
    // showFailed has no effect on an overlay without a parent; it stays in the Loading state.
    QCOMPARE(a->state(), FullScreenLoading::Loading);
    // No parent owns these overlays, so the test deletes them itself.
    delete a;
    delete b;
}

void TestFullScreenLoading::resizeKeepsCardCentred()
{
    FullScreenLoading *overlay = FullScreenLoading::show(m_parent, QStringLiteral("x"));
    QTest::qWait(400); // let the grow animation end; it positions the card too
    overlay->resize(900, 700);
    QWidget *card = cardOf(overlay);
    QVERIFY(card);
    // Worked values: x = (900 − 120) / 2 = 390 and y = (700 − 120) / 2 = 290, giving QRect(390,
    // 290, 120, 120).
    QCOMPARE(card->geometry(), QRect((900 - 120) / 2, (700 - 120) / 2, 120, 120));
}

void TestFullScreenLoading::messageFitsInsideTheCard_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("cancellable");
    // Each row runs messageFitsInsideTheCard once with its message and with or without the cancel
    // button.
    QTest::newRow("waiting, with its button") << QStringLiteral("等待N8回传数据...") << true;
    QTest::newRow("fetching, with its button") << QStringLiteral("获取N8选版信息...") << true;
    QTest::newRow("posting, without a button") << QStringLiteral("提交N8选版信息...") << false;
}

// The card keeps its size; a message of two lines shows whole inside it, above the button.
void TestFullScreenLoading::messageFitsInsideTheCard()
{
    QFETCH(QString, message);
    QFETCH(bool, cancellable);
    FullScreenLoading *overlay = cancellable
        ? FullScreenLoading::showCancellable(m_parent, message, QStringLiteral("关闭"))
        : FullScreenLoading::show(m_parent, message);
    QWidget *card = cardOf(overlay);
    QVERIFY(card);
    const QSize size(120, cancellable ? 150 : 120);
    // Polled because the card reaches its final size only at the end of its grow animation.
    QTRY_COMPARE(card->size(), size);
    QLabel *label = nullptr;
    // Finds the message label by its text; if several labels match, the last one wins.
    for (QLabel *candidate : card->findChildren<QLabel *>()) {
        if (candidate->text() == message)
            label = candidate;
    }
    QVERIFY(label);
    QVERIFY2(
        label->heightForWidth(label->width()) > label->fontMetrics().height(), "the message takes two lines");
    // The height the wrapped text needs must fit in the label's actual height; on failure it
    // prints the actual height, then the needed one.
    QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
        qPrintable(
            QStringLiteral("%1 of %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    QVERIFY(card->rect().contains(label->geometry()));
    QPushButton *button = card->findChild<QPushButton *>();
    QCOMPARE(button->isVisible(), cancellable);
    if (cancellable) {
        QVERIFY(card->rect().contains(button->geometry()));
        // The button must sit inside the card without overlapping the message label.
        QVERIFY(!button->geometry().intersects(label->geometry()));
    }
}

// QTEST_MAIN builds main() with an application object for these widget tests; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestFullScreenLoading)
#include "tst_fullscreenloading.moc"
