/*
 * Checks the TipDialog notice. Its style, taken from Config::delete_style, and its text, from the
 * static TipDialog::tip, choose the animation and the close delay, and that delay is kept in the
 * static TipDialog::last for later plain notices. buildNotice sets both globals, builds a dialog,
 * reads the animation file of label_gif, calls startAnima and then reads the interval of the child
 * timer named closeTimer. Further tests check the dialog's look, that the animations are animated
 * GIF resources, and that finishTipDailog is emitted once whether the timer or Escape closes the
 * dialog.
 */
#include "core/config.h"
#include "core/tipdialog.h"
#include "resources/resources.h"
#include "testutils.h"

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QtTest>

namespace
{
const QString Deleted = QStringLiteral("删除成功");
const QString Assigned = QStringLiteral("照片已指定制作，无法移至汰片");

QTimer *closeTimerOf(TipDialog *dialog)
{
    return dialog->findChild<QTimer *>(QStringLiteral("closeTimer"));
}

// Builds one notice the way the callers do, without showing it.
void buildNotice(
    const QString &style, const QString &text, QString *animation = nullptr, int *interval = nullptr)
{
    Config::delete_style = style;
    TipDialog::tip = text;
    TipDialog dialog;
    // Rows without an animation expect an empty file name here.
    if (animation)
        *animation = dialog.findChild<QLabel *>(QStringLiteral("label_gif"))->movie()->fileName();
    // The interval is read only after startAnima, the call that starts the clock.
    dialog.startAnima();
    if (interval)
        *interval = closeTimerOf(&dialog)->interval();
}
} // namespace

class TestTipDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void styleChoosesAnimationAndDuration_data();
    void styleChoosesAnimationAndDuration();
    void durationSticksToLaterNotices_data();
    void durationSticksToLaterNotices();
    void look();
    void animationsAreRealGifs_data();
    void animationsAreRealGifs();
    void closesOnceAfterItsTime();
    void withoutStartAnimaStays();
    void earlyCloseStillFinishesOnce();
};

void TestTipDialog::initTestCase()
{
    // Registers the resources so the :/Play paths resolve for the dialog and for QMovie.
    initResources();
}

void TestTipDialog::init()
{
    // The program's starting values.
    TipDialog::last = 1500;
    // tip, last and the style are static and outlive each dialog, so every test function starts
    // from the same values.
    TipDialog::tip.clear();
    Config::delete_style = QString();
}

void TestTipDialog::styleChoosesAnimationAndDuration_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("animation");
    QTest::addColumn<int>("duration");
    QTest::newRow("crying, 2 s") << "2" << Deleted << ":/Play/Image/Play/cry.gif" << 2000;
    QTest::newRow("error, 2 s") << "1" << Deleted << ":/Play/Image/Play/error.gif" << 2000;
    // Style 0, an unknown style and no style at all fall back to no animation and the 1500 ms
    // starting value.
    QTest::newRow("plain") << "0" << Deleted << "" << 1500;
    QTest::newRow("unknown style") << "3" << Deleted << "" << 1500;
    QTest::newRow("no style") << QString() << Deleted << "" << 1500;
    // The assigned-photo text overrides the style, giving no animation and 1000 ms whatever the
    // style.
    QTest::newRow("assigned photo drops the animation") << "1" << Assigned << "" << 1000;
    QTest::newRow("assigned photo, crying style") << "2" << Assigned << "" << 1000;
}

void TestTipDialog::styleChoosesAnimationAndDuration()
{
    QFETCH(QString, style);
    QFETCH(QString, text);
    QFETCH(QString, animation);
    QFETCH(int, duration);
    QString shownAnimation;
    int interval = 0;
    buildNotice(style, text, &shownAnimation, &interval);
    QCOMPARE(shownAnimation, animation);
    QCOMPARE(interval, duration);
    // The chosen duration is also stored in TipDialog::last.
    QCOMPARE(TipDialog::last, duration);
}

void TestTipDialog::durationSticksToLaterNotices_data()
{
    QTest::addColumn<QString>("earlierStyle");
    QTest::addColumn<QString>("earlierText");
    QTest::addColumn<int>("duration");
    QTest::newRow("after an error notice") << "1" << Deleted << 2000;
    QTest::newRow("after a crying notice") << "2" << Deleted << 2000;
    QTest::newRow("after an assigned-photo notice") << "3" << Assigned << 1000;
    QTest::newRow("after a plain notice") << "3" << Deleted << 1500;
}

void TestTipDialog::durationSticksToLaterNotices()
{
    QFETCH(QString, earlierStyle);
    QFETCH(QString, earlierText);
    QFETCH(int, duration);
    buildNotice(earlierStyle, earlierText);
    QString animation;
    int interval = 0;
    // Style 3 shows no animation and reuses TipDialog::last, so it inherits 2000, 1000 or 1500
    // from whichever notice came before.
    buildNotice(QStringLiteral("3"), Deleted, &animation, &interval);
    QVERIFY(animation.isEmpty());
    QCOMPARE(interval, duration);
}

void TestTipDialog::look()
{
    Config::delete_style = QStringLiteral("2");
    TipDialog::tip = Deleted;
    TipDialog dialog;
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    QCOMPARE(dialog.windowOpacity(), 0.8);
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(label->text(), Deleted);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!closeTimerOf(&dialog)->isActive()); // the caller starts the clock
    auto *gif = dialog.findChild<QLabel *>(QStringLiteral("label_gif"));
    QCOMPARE(gif->frameShape(), QFrame::NoFrame);
    // The GIF is already running after construction, before startAnima.
    QCOMPARE(gif->movie()->state(), QMovie::Running);
}

void TestTipDialog::animationsAreRealGifs_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("error") << ":/Play/Image/Play/error.gif";
    QTest::newRow("cry") << ":/Play/Image/Play/cry.gif";
}

void TestTipDialog::animationsAreRealGifs()
{
    QFETCH(QString, file);
    QMovie movie(file);
    QVERIFY(movie.isValid());
    // More than one frame rules out a still image saved as a GIF.
    QVERIFY(movie.frameCount() > 1);
}

void TestTipDialog::closesOnceAfterItsTime()
{
    Config::delete_style = QStringLiteral("3");
    // Style 3 keeps TipDialog::last, so setting it to 50 makes this dialog close after 50 ms.
    TipDialog::last = 50;
    TipDialog::tip = Deleted;
    QPointer<TipDialog> dialog = new TipDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    QSignalSpy finished(dialog.data(), &TipDialog::finishTipDailog);
    dialog->show();
    dialog->startAnima();
    QVERIFY(finished.wait(5000));
    // WA_DeleteOnClose deletes the dialog later, and QPointer then reads as null.
    QTRY_VERIFY(dialog.isNull());
    // The extra wait would catch a second emission from a timer still running.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
}

void TestTipDialog::withoutStartAnimaStays()
{
    Config::delete_style = QStringLiteral("3");
    TipDialog::last = 50;
    // tip is empty from init. Without startAnima the close timer never starts, so the dialog stays
    // open past its 50 ms.
    TipDialog dialog;
    QSignalSpy finished(&dialog, &TipDialog::finishTipDailog);
    dialog.show();
    QTest::qWait(200);
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.count(), 0);
}

void TestTipDialog::earlyCloseStillFinishesOnce()
{
    Config::delete_style = QStringLiteral("1");
    TipDialog::tip = Deleted;
    QPointer<TipDialog> dialog = new TipDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy finished(dialog.data(), &TipDialog::finishTipDailog);
    dialog->show();
    dialog->startAnima();
    // Escape closes the dialog before its 2000 ms timer runs out, and finishTipDailog must already
    // have been emitted once by the time keyClick returns.
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QTRY_VERIFY(dialog.isNull());
    // The count is checked again after deletion, so the timer must not have emitted a second time.
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(TestTipDialog)
#include "tst_tipdialog.moc"
