#include "core/plaintooltip.h"

#include <QTextDocument>
#include <QtTest>

// File names and server texts in tool tips read as they stand, never as markup.
class TestPlainToolTip : public QObject
{
    Q_OBJECT
private slots:
    void shownAsItStands_data();
    void shownAsItStands();
};

void TestPlainToolTip::shownAsItStands_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain name") << QStringLiteral("IMG_1001.jpg");
    QTest::newRow("bold-looking name") << QStringLiteral("<b>IMG_1001</b>.jpg");
    QTest::newRow("path with a tag") << QStringLiteral("/Volumes/nas/<i>客户</i>/a&b.jpg");
    QTest::newRow("html document") << QStringLiteral("<html><body>x</body></html>");
}

void TestPlainToolTip::shownAsItStands()
{
    QFETCH(QString, text);
    const QString tip = plainToolTip(text);
    // A tool tip is rendered as rich text exactly when it looks like markup.
    if (!Qt::mightBeRichText(tip)) {
        QCOMPARE(tip, text);
        return;
    }
    QTextDocument shown;
    shown.setHtml(tip);
    QCOMPARE(shown.toPlainText(), text);
}

QTEST_MAIN(TestPlainToolTip)
#include "tst_plaintooltip.moc"
