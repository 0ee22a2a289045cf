#include "core/config.h"
#include "selection/addtrimdlg.h"
#include "selection/trimdlg.h"
#include "testutils.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Registers QList<int> as a metatype so the cutSizeRows data table can carry expected sizes in a
// typed column.
Q_DECLARE_METATYPE(QList<int>)

namespace
{
// Finds the chooser's list by object name; it returns null if the name is not found, so callers
// rely on the form keeping that name.
QListWidget *listOf(TrimDlg &chooser)
{
    return chooser.findChild<QListWidget *>(QStringLiteral("listWidget"));
}

// Collects each row's label in list order, so tests can compare the whole visible list at once.
QStringList rowTexts(TrimDlg &chooser)
{
    QStringList texts;
    QListWidget *list = listOf(chooser);
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// Builds a model index for column 0 of the given row, for calling the click slots directly without
// mouse events.
QModelIndex rowIndex(TrimDlg &chooser, int row)
{
    return listOf(chooser)->model()->index(row, 0);
}

// Finds a push button by object name and calls click(), which runs the connected handlers before
// it returns.
void clickButton(QWidget &dialog, const char *name)
{
    dialog.findChild<QPushButton *>(QString::fromLatin1(name))->click();
}
} // namespace

class TestTrimDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cutSizeRows_data();
    void cutSizeRows();
    void shopSizesAreAskedForOnceAndListed();
    void failedQueryLeavesTheListEmpty_data();
    void failedQueryLeavesTheListEmpty();
    void clickEmitsAndStaysOpen();
    void doubleClickEmitsAndCloses();
    void okReturnAndEscapeCloseWithoutEmitting_data();
    void okReturnAndEscapeCloseWithoutEmitting();
    void cancelCropSendsZeroThenCancels();
    void deleteKeepsRowsAndSizesInStep();
    void addedSizeGoesToTheEnd();
    void sizesBelowOneAreNotAdded();
    void addDialogChecksItsFields_data();
    void addDialogChecksItsFields();
    void promptIsAtLeastItsFormWidth_data();
    void promptIsAtLeastItsFormWidth();

private:
    // Sandbox kept alive for the whole test object.
    TestSandbox m_sandbox;
    StandinProcess m_server;
};

void TestTrimDlg::initTestCase()
{
    QVERIFY(m_server.isRunning());
}

void TestTrimDlg::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    Config::shop_id = QStringLiteral("101");
    Config::super_id = QStringLiteral("9");
}

void TestTrimDlg::cutSizeRows_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("text"); // empty: the entry is skipped
    QTest::addColumn<QList<int>>("size");
    QTest::addColumn<bool>("circle");
    // Each row's entry is placed between a valid 3x2 rectangle and a valid 4x4 circle; an empty
    // expected text means the entry must be dropped.
    QTest::newRow("rectangle") << QByteArray(R"({"type":"0","width":"5","height":"7"})") << "矩形：宽5/高7"
                               << QList<int> { 5, 7 } << false;
    QTest::newRow("type 1 is a circle") << QByteArray(R"({"type":"1","width":"10","height":"10"})")
                                        << "圆形：宽10/高10" << QList<int> { 10, 10 } << true;
    QTest::newRow("type 2 is a circle") << QByteArray(R"({"type":"2","width":"8","height":"6"})")
                                        << "圆形：宽8/高6" << QList<int> { 8, 6 } << true;
    // Any type other than "0", including a missing one, gives a circle label.
    QTest::newRow("no type is a circle")
        << QByteArray(R"({"width":"8","height":"6"})") << "圆形：宽8/高6" << QList<int> { 8, 6 } << true;
    QTest::newRow("leading zeros dropped") << QByteArray(R"({"type":"0","width":"007","height":"010"})")
                                           << "矩形：宽7/高10" << QList<int> { 7, 10 } << false;
    // Width and height must be JSON strings; numeric JSON values are rejected like invalid input.
    QTest::newRow("numbers, not strings")
        << QByteArray(R"({"type":"0","width":5,"height":7})") << QString() << QList<int>() << false;
    QTest::newRow("zero width") << QByteArray(R"({"type":"0","width":"0","height":"7"})") << QString()
                                << QList<int>() << false;
    QTest::newRow("negative height") << QByteArray(R"({"type":"0","width":"5","height":"-7"})") << QString()
                                     << QList<int>() << false;
    QTest::newRow("not a number") << QByteArray(R"({"type":"0","width":"abc","height":"7"})") << QString()
                                  << QList<int>() << false;
    // A width beyond int range fails conversion, so the entry is skipped instead of wrapping.
    QTest::newRow("past int") << QByteArray(R"({"type":"0","width":"99999999999","height":"7"})") << QString()
                              << QList<int>() << false;
    QTest::newRow("missing height") << QByteArray(R"({"type":"0","width":"5"})") << QString() << QList<int>()
                                    << false;
}

void TestTrimDlg::cutSizeRows()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, text);
    QFETCH(QList<int>, size);
    QFETCH(bool, circle);
    // The skipped entry stands between two good ones, which must keep their rows.
    const QJsonObject reply { { "code", "1" },
        { "cutsizes",
            QJsonArray { QJsonObject { { "type", "0" }, { "width", "3" }, { "height", "2" } },
                QJsonDocument::fromJson(entry).object(),
                QJsonObject { { "type", "1" }, { "width", "4" }, { "height", "4" } } } } };
    const QList<Rcpara> sizes = TrimDlg::readCutSizes(reply);
    // Skipped entries shrink the result to two, and the neighbours stay first and last, so one bad
    // entry never drops its neighbours.
    QCOMPARE(sizes.size(), text.isEmpty() ? 2 : 3);
    QCOMPARE(TrimDlg::rowText(sizes.first()), QStringLiteral("矩形：宽3/高2"));
    QCOMPARE(TrimDlg::rowText(sizes.last()), QStringLiteral("圆形：宽4/高4"));
    if (text.isEmpty())
        return;
    // Checks label, parsed numbers and shape flag together; for example "007" and "010" must read
    // as 7 and 10 in both the label and the fields.
    QCOMPARE(TrimDlg::rowText(sizes.at(1)), text);
    QCOMPARE(sizes.at(1).width, size.at(0));
    QCOMPARE(sizes.at(1).height, size.at(1));
    QCOMPARE(sizes.at(1).circle, circle);
}

void TestTrimDlg::shopSizesAreAskedForOnceAndListed()
{
    // Records any message box instead of showing it, so the test can assert that none appeared.
    ScriptedMessageBoxes boxes;
    TrimDlg chooser(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(listOf(chooser)->count(), 10, 10000);
    QCOMPARE(rowTexts(chooser).first(), QStringLiteral("矩形：宽5/高7"));
    QCOMPARE(rowTexts(chooser).last(), QStringLiteral("圆形：宽8/高10"));
    QVERIFY(boxes.shown().isEmpty());

    const QList<QJsonObject> requests = m_server.recordsFor("systemset", "getcutsize");
    QCOMPARE(requests.size(), 1);
    // The form fields must come in this order, with token first, which the startsWith check below
    // also pins down.
    QCOMPARE(StandinProcess::fieldNames(requests.first()), QStringList({ "token", "shopid", "superid" }));
    QCOMPARE(StandinProcess::fieldValue(requests.first(), "token"), Config::token);
    QCOMPARE(StandinProcess::fieldValue(requests.first(), "shopid"), QStringLiteral("101"));
    QCOMPARE(StandinProcess::fieldValue(requests.first(), "superid"), QStringLiteral("9"));
    QVERIFY(requests.first().value("body").toString().startsWith(QStringLiteral("token=")));
    // The declared length must equal the body's UTF-8 byte count, since non-ASCII values would
    // make character and byte counts differ.
    QCOMPARE(requests.first().value("contentLength").toString().toInt(),
        requests.first().value("body").toString().toUtf8().size());

    // Each chooser asks again: sizes added in one are not in the next.
    chooser.GetrcPara(9, 9, false);
    // A second chooser sends its own query, and the size added by hand to the first is not in the
    // second list.
    TrimDlg next(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(listOf(next)->count(), 10, 10000);
    QVERIFY(!rowTexts(next).contains(QStringLiteral("矩形：宽9/高9")));
}

void TestTrimDlg::failedQueryLeavesTheListEmpty_data()
{
    // Each row sets the canned server's HTTP status and body and the warning text expected, if
    // any.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box"); // empty: no box
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":"0","message":"门店不存在"})")
                             << "查询裁剪信息错误：门店不存在";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>") << QString();
    QTest::newRow("JSON array") << 200 << QByteArray("[1,2]") << QString();
    QTest::newRow("no sizes") << 200 << QByteArray(R"({"code":"1","message":""})") << QString();
    QTest::newRow("sizes not an array") << 200 << QByteArray(R"({"code":"1","cutsizes":"5x7"})") << QString();
    // A non-200 status gives the transport warning with the status code on its second line.
    QTest::newRow("transport") << 500 << QByteArray("{}") << "网络请求错误\n500";
}

void TestTrimDlg::failedQueryLeavesTheListEmpty()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    ScriptedMessageBoxes boxes;
    CannedHttpServer canned(status, body);
    Config::url_query_cutsize = canned.url();
    TrimDlg chooser(nullptr);
    // With no box expected there is nothing to poll for, so the test waits half a second to let
    // any late reply land.
    QTest::qWait(box.isEmpty() ? 500 : 0);
    if (!box.isEmpty()) {
        // A refused query or transport failure must show exactly one warning, with a Yes button
        // only.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), 1, 10000);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
        QCOMPARE(boxes.shown().first().text, box);
        QCOMPARE(boxes.shown().first().buttons, QMessageBox::Yes);
    }
    QCOMPARE(boxes.shown().size(), box.isEmpty() ? 0 : 1);
    // Every failing reply, shown or silent, leaves the list empty rather than partly filled.
    QCOMPARE(listOf(chooser)->count(), 0);
    // Sizes can still be added by hand.
    chooser.GetrcPara(5, 7, false);
    QCOMPARE(rowTexts(chooser), QStringList { "矩形：宽5/高7" });
}

void TestTrimDlg::clickEmitsAndStaysOpen()
{
    TrimDlg chooser(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(listOf(chooser)->count(), 10, 10000);
    chooser.show();
    QSignalSpy sizes(&chooser, &TrimDlg::SendSelectedrcPara);
    QSignalSpy cancels(&chooser, &TrimDlg::cancelEditPhoto);
    QListWidget *list = listOf(chooser);
    // Clicks land at the item's centre in viewport coordinates, going through the real list click
    // path.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(8)).center());
    QCOMPARE(sizes.size(), 2);
    // Each emission carries width, height and the circle flag: row 0 is the 5x7 rectangle and row
    // 8 the 10x10 circle.
    QCOMPARE(sizes.at(0), QVariantList({ 5, 7, false }));
    QCOMPARE(sizes.at(1), QVariantList({ 10, 10, true }));
    // A single click only reports the size; the chooser stays visible and sends no cancel.
    QVERIFY(chooser.isVisible());
    QCOMPARE(cancels.size(), 0);

    // An invalid index, as when clicking empty space, must emit nothing.
    chooser.on_listWidget_clicked(QModelIndex());
    QCOMPARE(sizes.size(), 2);
}

void TestTrimDlg::doubleClickEmitsAndCloses()
{
    TrimDlg chooser(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(listOf(chooser)->count(), 10, 10000);
    chooser.show();
    QSignalSpy sizes(&chooser, &TrimDlg::SendSelectedrcPara);
    // A double click on no row neither emits nor closes.
    chooser.on_listWidget_doubleClicked(QModelIndex());
    QVERIFY(chooser.isVisible());
    // Row 1 is the 6x8 rectangle; a double click reports it once and then hides the chooser.
    chooser.on_listWidget_doubleClicked(rowIndex(chooser, 1));
    QCOMPARE(sizes.size(), 1);
    QCOMPARE(sizes.at(0), QVariantList({ 6, 8, false }));
    QVERIFY(!chooser.isVisible());
    // Hidden, not gone: the list is there when the viewer shows it again.
    chooser.show();
    // Hiding keeps the object and its ten rows, so showing it again needs no new query.
    QCOMPARE(listOf(chooser)->count(), 10);
}

void TestTrimDlg::okReturnAndEscapeCloseWithoutEmitting_data()
{
    // 0 clicks the OK button, 1 presses Return and 2 presses Escape.
    QTest::addColumn<int>("how");
    QTest::newRow("确定") << 0;
    QTest::newRow("Return") << 1;
    QTest::newRow("Escape") << 2;
}

void TestTrimDlg::okReturnAndEscapeCloseWithoutEmitting()
{
    QFETCH(int, how);
    TrimDlg chooser(nullptr);
    chooser.show();
    // Key clicks only reach an active window, so the test waits for activation before sending
    // Return or Escape.
    QVERIFY(QTest::qWaitForWindowActive(&chooser));
    QSignalSpy sizes(&chooser, &TrimDlg::SendSelectedrcPara);
    QSignalSpy cancels(&chooser, &TrimDlg::cancelEditPhoto);
    if (how == 0)
        clickButton(chooser, "OKSELECTEBUTTON");
    else
        QTest::keyClick(&chooser, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
    // Every way of closing hides the chooser without emitting a size or a cancel.
    QVERIFY(!chooser.isVisible());
    QCOMPARE(sizes.size(), 0);
    QCOMPARE(cancels.size(), 0);
}

void TestTrimDlg::cancelCropSendsZeroThenCancels()
{
    TrimDlg chooser(nullptr);
    chooser.show();
    QStringList order;
    // Records both signals into one list so their order can be checked.
    connect(&chooser, &TrimDlg::SendSelectedrcPara, this, [&order](int width, int height, bool type) {
        order.append(QStringLiteral("size %1 %2 %3").arg(width).arg(height).arg(type));
    });
    // Records whether the chooser was still visible when the cancel signal arrived.
    connect(&chooser, &TrimDlg::cancelEditPhoto, this, [&order, &chooser] {
        order.append(chooser.isVisible() ? QStringLiteral("cancel while open") : QStringLiteral("cancel"));
    });
    clickButton(chooser, "CANCELBUTTON");
    // Cancel first sends a 0x0 size with the flag true, which arg prints as 1, and then
    // cancelEditPhoto while still open; hiding comes last.
    QCOMPARE(order, QStringList({ "size 0 0 1", "cancel while open" }));
    QVERIFY(!chooser.isVisible());
}

void TestTrimDlg::deleteKeepsRowsAndSizesInStep()
{
    TrimDlg chooser(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(listOf(chooser)->count(), 10, 10000);
    // Deletes the last row six times, taking the list from ten rows to four.
    for (int i = 0; i < 6; ++i) {
        listOf(chooser)->setCurrentRow(listOf(chooser)->count() - 1);
        clickButton(chooser, "DeleteButton");
    }
    QCOMPARE(listOf(chooser)->count(), 4);

    // Without a current row nothing goes.
    listOf(chooser)->setCurrentRow(-1);
    // With the current row cleared, Delete must change nothing.
    clickButton(chooser, "DeleteButton");
    QCOMPARE(listOf(chooser)->count(), 4);

    listOf(chooser)->setCurrentRow(2);
    clickButton(chooser, "DeleteButton");
    // Removing row 2 of the four closes the gap; the three remaining labels keep their order.
    QCOMPARE(rowTexts(chooser), QStringList({ "矩形：宽5/高7", "矩形：宽6/高8", "矩形：宽8/高10" }));
    QSignalSpy sizes(&chooser, &TrimDlg::SendSelectedrcPara);
    // Clicking each remaining row must report that row's size, so the stored sizes shifted in step
    // with the rows.
    for (int row = 0; row < 3; ++row)
        chooser.on_listWidget_clicked(rowIndex(chooser, row));
    QCOMPARE(sizes.at(0), QVariantList({ 5, 7, false }));
    QCOMPARE(sizes.at(1), QVariantList({ 6, 8, false }));
    QCOMPARE(sizes.at(2), QVariantList({ 8, 10, false }));
}

void TestTrimDlg::addedSizeGoesToTheEnd()
{
    ScriptedMessageBoxes boxes;
    TrimDlg chooser(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(listOf(chooser)->count(), 10, 10000);
    // "新增" runs its dialog modally; fill it in once it is up.
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<AddTrimDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Shape index 1 is the circle entry.
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(1);
        dialog->findChild<QLineEdit *>(QStringLiteral("widthEdit"))->setText(QStringLiteral("12"));
        dialog->findChild<QLineEdit *>(QStringLiteral("heightEdit"))->setText(QStringLiteral("15"));
        clickButton(*dialog, "AddrcButton");
    });
    clickButton(chooser, "AddButton");
    // The click returns only after the modal dialog closes, by which time the new size is the
    // eleventh row.
    QCOMPARE(listOf(chooser)->count(), 11);
    QCOMPARE(rowTexts(chooser).last(), QStringLiteral("圆形：宽12/高15"));
    QSignalSpy sizes(&chooser, &TrimDlg::SendSelectedrcPara);
    chooser.on_listWidget_clicked(rowIndex(chooser, 10));
    QCOMPARE(sizes.at(0), QVariantList({ 12, 15, true }));
    // No AddTrimDlg remains a child of the chooser once the add has finished.
    QVERIFY(chooser.findChildren<AddTrimDlg *>().isEmpty());
}

void TestTrimDlg::sizesBelowOneAreNotAdded()
{
    TrimDlg chooser(nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(listOf(chooser)->count(), 10, 10000);
    // A width or height below 1 is ignored whatever the shape, so the list stays at ten rows.
    chooser.GetrcPara(0, 5, false);
    chooser.GetrcPara(5, -1, true);
    chooser.GetrcPara(0, 0, true);
    QCOMPARE(listOf(chooser)->count(), 10);
}

void TestTrimDlg::addDialogChecksItsFields_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("box"); // empty: the size is sent
    // An empty expected box means the dialog must send the size and close.
    QTest::newRow("rectangle") << "5"
                               << "7" << 0 << QString();
    QTest::newRow("circle") << "10"
                            << "10" << 1 << QString();
    QTest::newRow("no height") << "5"
                               << "" << 0 << "缺少参数";
    QTest::newRow("no width") << ""
                              << "7" << 0 << "缺少参数";
    QTest::newRow("letters") << "abc"
                             << "7" << 0 << "宽和高须为大于0的整数";
    QTest::newRow("zero") << "0"
                          << "7" << 0 << "宽和高须为大于0的整数";
    QTest::newRow("negative") << "5"
                              << "-7" << 0 << "宽和高须为大于0的整数";
}

void TestTrimDlg::addDialogChecksItsFields()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(int, shape);
    QFETCH(QString, box);
    ScriptedMessageBoxes boxes;
    // The dialog is tested alone here, without a chooser listening for its signal.
    AddTrimDlg dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("添加裁剪框"));
    dialog.show();
    QSignalSpy sent(&dialog, &AddTrimDlg::SendrcPara);
    dialog.findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(shape);
    dialog.findChild<QLineEdit *>(QStringLiteral("widthEdit"))->setText(width);
    dialog.findChild<QLineEdit *>(QStringLiteral("heightEdit"))->setText(height);
    clickButton(dialog, "AddrcButton");
    if (box.isEmpty()) {
        QCOMPARE(sent.size(), 1);
        // The sent size is the fields' integers and whether shape 1, the circle, was chosen.
        QCOMPARE(sent.at(0), QVariantList({ width.toInt(), height.toInt(), shape == 1 }));
        QVERIFY(!dialog.isVisible());
        QVERIFY(boxes.shown().isEmpty());
        return;
    }
    QCOMPARE(sent.size(), 0);
    // A rejected input keeps the dialog open and shows one warning whose text names the fault.
    QVERIFY(dialog.isVisible());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
    QCOMPARE(boxes.shown().first().text, box);

    // Cancelling after a warning closes the dialog and still sends nothing.
    clickButton(dialog, "CancelButton");
    QCOMPARE(sent.size(), 0);
    QVERIFY(!dialog.isVisible());
}

void TestTrimDlg::promptIsAtLeastItsFormWidth_data()
{
    QTest::addColumn<int>("pixelSize");
    // An 8-pixel font leaves the prompt narrower than the form's 96 pixels; a 24-pixel font makes
    // its text wider than that.
    QTest::newRow("small font: the form's 96 pixels") << 8;
    QTest::newRow("large font: the whole prompt") << 24;
}

void TestTrimDlg::promptIsAtLeastItsFormWidth()
{
    QFETCH(int, pixelSize);
    const QFont before = QApplication::font();
    QFont font = before;
    font.setPixelSize(pixelSize);
    // The application font must be set before the chooser is built so the prompt picks it up.
    QApplication::setFont(font);
    TrimDlg chooser(nullptr);
    QLabel *prompt = chooser.findChild<QLabel *>(QStringLiteral("label"));
    const int width = prompt->width();
    const int hint = prompt->sizeHint().width();
    const int text = prompt->fontMetrics().horizontalAdvance(prompt->text());
    // The font is restored before any check, because a failing QCOMPARE returns early and would
    // otherwise leave it changed for later tests.
    QApplication::setFont(before);
    // The prompt's width must be the larger of 96 and its size hint; for example an 8-pixel font
    // gives exactly 96.
    QCOMPARE(width, qMax(96, hint));
    QVERIFY2(width >= text, qPrintable(QString::number(text)));
}

QTEST_MAIN(TestTrimDlg)
#include "tst_trimdlg.moc"
