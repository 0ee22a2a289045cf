/*
 * Checks the autoplay speed dialog. It opens on Config::play_speed clamped to its slider's range
 * and shows that value in seconds in its label. It writes the slider value back to
 * Config::play_speed only when pushButton is clicked; any other way of closing leaves the stored
 * speed as it was.
 */
#include "core/config.h"
#include "core/playspeeddialog.h"
#include "testutils.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

class TestPlaySpeedDialog : public QObject
{
    Q_OBJECT
private slots:
    void opensOnStoredSpeed_data();
    void opensOnStoredSpeed();
    void sliderEndThenConfirm();
    void closingOtherwiseKeepsSpeed();
};

void TestPlaySpeedDialog::opensOnStoredSpeed_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("label");
    // The label shows the slider's milliseconds divided by 1000 with two decimals and two trailing
    // spaces: 2500 gives 2.50s.
    QTest::newRow("default") << 2500 << 2500 << "2.50s  ";
    // Out-of-range speeds open at the nearest end of 300 to 10000, and that clamped value, not the
    // stored one, is what confirming saves.
    QTest::newRow("above range") << 12000 << 10000 << "10.00s  ";
    QTest::newRow("below range") << 100 << 300 << "0.30s  ";
    QTest::newRow("lower end") << 300 << 300 << "0.30s  ";
}

void TestPlaySpeedDialog::opensOnStoredSpeed()
{
    QFETCH(int, stored);
    QFETCH(int, slider);
    QFETCH(QString, label);
    Config::play_speed = stored;
    PlaySpeedDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("自动播放速度"));
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    QCOMPARE(dialog.findChild<QSlider *>(QStringLiteral("horizontalSlider"))->value(), slider);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("speedLabel"))->text(), label);

    dialog.show();
    // Confirming an unchanged dialog still stores the clamped slider value and hides the dialog.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(Config::play_speed, slider);
    QVERIFY(!dialog.isVisible());
}

void TestPlaySpeedDialog::sliderEndThenConfirm()
{
    Config::play_speed = 2500;
    PlaySpeedDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *slider = dialog.findChild<QSlider *>(QStringLiteral("horizontalSlider"));
    slider->setFocus();
    // Home moves a focused slider to its minimum, here 300, and the label follows at once.
    QTest::keyClick(slider, Qt::Key_Home);
    QCOMPARE(slider->value(), 300);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("speedLabel"))->text(), QStringLiteral("0.30s  "));
    QCOMPARE(Config::play_speed, 2500); // nothing stored before "确定"
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(Config::play_speed, 300);
}

void TestPlaySpeedDialog::closingOtherwiseKeepsSpeed()
{
    Config::play_speed = 4000;
    PlaySpeedDialog dialog;
    dialog.show();
    dialog.findChild<QSlider *>(QStringLiteral("horizontalSlider"))->setValue(7000);
    // close() bypasses the confirm button, so the slider's 7000 is dropped.
    dialog.close();
    QCOMPARE(Config::play_speed, 4000);
}

QTEST_MAIN(TestPlaySpeedDialog)
#include "tst_playspeeddialog.moc"
