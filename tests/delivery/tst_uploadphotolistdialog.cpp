/*
 * Drives UploadPhotoListDialog the way a user would and checks what it shows and what it sends.
 * Each test builds a fresh order folder through UploadOrder, opens the dialog through OpenDialog,
 * and then clicks buttons or emits cellClicked. It waits with QTRY for the upLoadSuccess signal or
 * for a scripted message box, then reads the table, the labels and the button texts. What reached
 * the server is read through uploadRecords(m_server), or as raw bytes from an UploadWire.
 * initTestCase starts the fixture once, and init resets it and clears the recorded boxes before
 * every test row, so counts always start at zero. BusyPool holds the global thread pool so that
 * background thumbnail work stays queued, and iconColour and near read the preview icons.
 */
#include "core/config.h"
#include "delivery/uploadphotolistdialog.h"
#include "testutils.h"
#include "uploadorder.h"
#include "uploadwire.h"

#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QTableWidget>
#include <QThreadPool>
#include <QtTest>

namespace
{
// Summary line with eight placeholders, filled by chained arg calls in this order: total,
// finished, marks, crops, then waiting, sent, failed and missing. Each arg replaces the
// lowest-numbered marker left, so the order of the calls matters. For addThreeTwoOne before a run,
// the values are 6, 3, 2, 1 and then 6 waiting with zeros for the rest.
const QString kSummary = QStringLiteral(
    "照片总计：%1 张，成品：%2 张，标注：%3 张，裁剪：%4 张 | 待上传：%5，成功：%6，失败：%7，不存在：%8");

// The dialog as the product panel opens it: no parent, deleted on close, shown.
struct OpenDialog {
    // The spy is connected before show(), so no emission is missed. Because the dialog has
    // WA_DeleteOnClose, closing it destroys it, and the QPointer then turns null; tests use that
    // to see that the dialog has gone.
    OpenDialog()
        : dialog(new UploadPhotoListDialog)
        , success(dialog.data(), &UploadPhotoListDialog::upLoadSuccess)
    {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    // If the dialog already closed and deleted itself, the QPointer is null and this delete does
    // nothing; otherwise it removes a dialog that is still open.
    ~OpenDialog() { delete dialog.data(); }

    // Looks the child up by object name. Callers dereference the result directly, so every name
    // passed in must match an object name inside the dialog.
    QPushButton *button(const char *name) const
    {
        return dialog->findChild<QPushButton *>(QLatin1String(name));
    }
    QLabel *label(const char *name) const { return dialog->findChild<QLabel *>(QLatin1String(name)); }
    QTableWidget *table() const { return dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget")); }
    // Text of a table item; the item must already exist at that row and column.
    QString cell(int row, int column) const { return table()->item(row, column)->text(); }
    // The start and cancel button texts change with the dialog's state, so the tests read them as
    // a readout of that state.
    QString start() const { return button("btnStartUpload")->text(); }
    QString cancel() const { return button("btnCancel")->text(); }

    QPointer<UploadPhotoListDialog> dialog;
    QSignalSpy success;
};

// Renders the icon at no more than 48x48 and samples the centre of the pixmap actually produced. A
// wide preview gives a shorter pixmap, and its middle is still taken, for example (24,15) for a
// 48x31 icon.
QColor iconColour(const QTableWidgetItem *item)
{
    const QImage picture = item->icon().pixmap(48, 48).toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Allows each colour channel to differ by less than 24 so that JPEG and scaling drift still match;
// alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// Colour that a row's preview is expected to show while its picture has not yet loaded;
// lazyPreviews compares unloaded rows against it.
const QColor kLoadingFill(243, 244, 246);

// Keeps every thread of the shared pool busy until released (or for ten seconds at most), so
// that work queued there waits.
class BusyPool
{
public:
    // Upper bound in milliseconds that each held thread waits before it lets go on its own.
    static constexpr int kHoldMs = 10000;

    // Queues one holding task for every thread the pool allows. The constructor does not return
    // until each task has released m_started, so by then every pool thread is taken and any later
    // pool work has to wait.
    BusyPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        for (int i = 0; i < m_threads; ++i)
            pool->start([this] {
                m_started.release();
                // Let go after a while whatever happens: the GUI thread's own picture scaling
                // waits for these threads too.
                m_release.tryAcquire(1, kHoldMs);
                // Signals that this task is over, which the destructor waits for.
                m_done.release();
            });
        m_started.acquire(m_threads);
    }
    // Frees all holders and then waits for every task to finish. The tasks capture this, so they
    // must be done with the semaphores before the object goes away.
    ~BusyPool()
    {
        m_release.release(m_threads);
        m_done.acquire(m_threads);
    }

private:
    // Number of holding tasks started, equal to the pool's maxThreadCount at construction.
    int m_threads = 0;
    QSemaphore m_started;
    QSemaphore m_release;
    QSemaphore m_done;
};

// The file names of the uploads that reached the wire, in order.
QStringList namesOnTheWire(const UploadWire &wire)
{
    // For each raw request, finds the image part's header and then the name=" that follows it, and
    // reads up to the closing quote. The +6 skips the six characters of name=". For example,
    // name="002.jpg" yields 002.jpg.
    QStringList names;
    for (const QByteArray &request : wire.requests) {
        const int at = request.indexOf("Content-Type: image/jpg\r\nContent-Disposition: form-data; name=\"");
        const int from = request.indexOf("name=\"", at) + 6;
        names << QString::fromUtf8(request.mid(from, request.indexOf('"', from) - from));
    }
    return names;
}

// A JPEG cut off half-way, as a copy broken off on the share leaves it.
void truncateHalfway(const QString &path)
{
    // QVERIFY here returns only from this helper; a failure is recorded and the calling test
    // carries on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Halves the byte count, so for example a 40000-byte JPEG keeps its first 20000 bytes and
    // loses its end.
    QVERIFY(file.resize(file.size() / 2));
}
} // namespace

// Each private slot is a test that QTEST_MAIN runs in declaration order, and a slot ending in
// _data supplies the rows for the slot of the same name without it.
class TestUploadPhotoListDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void form();
    void summaryAndButtons();
    void confirmOnly_data();
    void confirmOnly();
    void sixPostsInSequence();
    void failedReplyThenRestart_data();
    void failedReplyThenRestart();
    void singleRowRetryFinishes();
    void numberCodeCountsAsSent();
    void missingThumbnailRebuilt_data();
    void missingThumbnailRebuilt();
    void rebuildImpossibleLeavesMissing();
    void generateButton();
    void linkedThumbnailFolders_data();
    void linkedThumbnailFolders();
    void damagedOriginalIsNotSent_data();
    void damagedOriginalIsNotSent();
    void rebuildLeavesTheWindowFree_data();
    void rebuildLeavesTheWindowFree();
    void brokenConnectionIsNotResent();
    void vanishedMarksAreSkippedAndListed();
    void cancelMidRequest();
    void closeMidRequest();
    void lazyPreviews();

private:
    QString freshOrderFolder() { return m_fixture.freshOrderFolder(); }
    // m_server is bound to the server held by m_fixture, which works only because m_fixture is
    // declared first and so is built first.
    UploadFixture m_fixture;
    const StandinProcess &m_server = m_fixture.server();
    // Records each message box the dialog asks for; tests read shown() and call clear() between
    // steps.
    ScriptedMessageBoxes m_boxes;
};

void TestUploadPhotoListDialog::initTestCase()
{
    // A failure here stops every test in the class from running.
    QVERIFY(m_fixture.start());
}

void TestUploadPhotoListDialog::init()
{
    // Runs before every test row, data rows included, so server records and behaviour from earlier
    // rows do not carry over.
    QVERIFY(m_fixture.reset());
    m_boxes.clear();
}

// Checks the dialog's fixed layout: its object name, title, the absent help button, five column
// headers, the widths of columns 0 and 2, the height of the first row, the texts of two buttons
// and the start of the stylesheet.
void TestUploadPhotoListDialog::form()
{
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;
    QCOMPARE(open.dialog->objectName(), QStringLiteral("UploadPhotoListDialog"));
    QCOMPARE(open.dialog->windowTitle(), QStringLiteral("上传照片"));
    QVERIFY(!(open.dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QTableWidget *table = open.table();
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList { "预览", "文件名", "状态", "进度", "操作" }));
    QCOMPARE(table->horizontalHeader()->sectionSize(0), 64);
    QCOMPARE(table->horizontalHeader()->sectionSize(2), 88);
    QCOMPARE(table->rowHeight(0), 56);
    QCOMPARE(open.button("btnGenerateThumb")->text(), QStringLiteral("生成缩略图"));
    QCOMPARE(open.button("btnRetryFailed")->text(), QStringLiteral("重新上传失败项"));
    QVERIFY(open.dialog->styleSheet().startsWith(
        QStringLiteral("QDialog#UploadPhotoListDialog{background:#FFFFFF;}")));
}

// addThreeTwoOne gives rows in this order: three finished photos, two marks, one crop. All six
// start waiting at 0%. Generate is disabled because nothing is missing, and retry is disabled
// because nothing has failed. The filename tooltip holds the path into the finished-thumbnail
// folder.
void TestUploadPhotoListDialog::summaryAndButtons()
{
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;

    QCOMPARE(
        open.label("labelSummary")->text(), kSummary.arg(6).arg(3).arg(2).arg(1).arg(6).arg(0).arg(0).arg(0));
    QCOMPARE(open.label("labelProgress")->text(), QStringLiteral("0/6"));
    QCOMPARE(open.start(), QStringLiteral("开始上传"));
    QVERIFY(open.button("btnStartUpload")->isEnabled());
    QCOMPARE(open.cancel(), QStringLiteral("取消"));
    QVERIFY(!open.button("btnGenerateThumb")->isEnabled());
    QVERIFY(!open.button("btnRetryFailed")->isEnabled());

    QCOMPARE(open.table()->rowCount(), 6);
    const QStringList names { "001.jpg", "002.jpg", "003.jpg", "m1.jpg", "m2.jpg", "c1.jpg" };
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(open.cell(row, 1), names.at(row));
        QCOMPARE(open.cell(row, 2), QStringLiteral("待上传"));
        QCOMPARE(open.cell(row, 3), QStringLiteral("0%"));
        QCOMPARE(open.cell(row, 4), QString());
    }
    QVERIFY(open.table()->item(0, 1)->toolTip().endsWith(QStringLiteral("/成品缩略图/001.jpg")));

    // "取消" closes without a word to the opener.
    open.button("btnCancel")->click();
    // QTRY is needed because WA_DeleteOnClose deletes the dialog through a deferred deleteLater,
    // not during click().
    QTRY_VERIFY(open.dialog.isNull());
    QCOMPARE(open.success.count(), 0);
    QCOMPARE(uploadRecords(m_server).size(), 0);
}

// Two cases with nothing to send: the finished folder does not exist at all, or it exists but is
// empty. Each case shows its own summary text.
void TestUploadPhotoListDialog::confirmOnly_data()
{
    QTest::addColumn<bool>("finishedFolder");
    QTest::addColumn<QString>("text");
    QTest::newRow("no finished folder")
        << false << QStringLiteral("未找到照片存储路径，可直接确定继续提交。");
    QTest::newRow("nothing to send") << true << QStringLiteral("订单未选择照片，确定要继续提交吗？");
}

// With nothing to send, the start button becomes a plain confirm button, and the progress bar and
// progress label are hidden.
void TestUploadPhotoListDialog::confirmOnly()
{
    QFETCH(bool, finishedFolder);
    QFETCH(QString, text);
    UploadOrder order(freshOrderFolder());
    if (finishedFolder)
        QDir().mkpath(order.path(QStringLiteral("成品")));
    OpenDialog open;

    QCOMPARE(open.label("labelSummary")->text(), text);
    QCOMPARE(open.start(), QStringLiteral("确定"));
    QCOMPARE(open.cancel(), QStringLiteral("取消"));
    QVERIFY(!open.button("btnGenerateThumb")->isEnabled());
    QVERIFY(!open.button("btnRetryFailed")->isEnabled());
    QVERIFY(open.dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"))->isHidden());
    QVERIFY(open.label("labelProgress")->isHidden());

    open.button("btnStartUpload")->click();
    // Checked without QTRY: the signal is emitted during click() itself, while the close follows
    // later.
    QCOMPARE(open.success.count(), 1);
    QTRY_VERIFY(open.dialog.isNull());
    QCOMPARE(uploadRecords(m_server).size(), 0);
}

// Runs a full six-row upload while the server delays its replies. Every record must report
// concurrent as 1, which means one request in flight at a time. Each record must hold the fields
// in a fixed order, with the file's own md5 and full path, imageindex equal to the row number, and
// no token in the query.
void TestUploadPhotoListDialog::sixPostsInSequence()
{
    QVERIFY(setUploadBehaviour(m_server, "delay=60"));
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;
    open.button("btnStartUpload")->click();
    // While the run is going, the start button is disabled and relabelled, and the cancel button
    // reads as a cancel-upload button.
    QCOMPARE(open.start(), QStringLiteral("正在上传"));
    QVERIFY(!open.button("btnStartUpload")->isEnabled());
    QCOMPARE(open.cancel(), QStringLiteral("取消上传"));
    QVERIFY(!open.button("btnGenerateThumb")->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 20000);
    QTRY_VERIFY(open.dialog.isNull());
    QVERIFY(m_boxes.shown().isEmpty());

    const QList<QJsonObject> records = uploadRecords(m_server);
    QCOMPARE(records.size(), 6);
    const QStringList files { "成品缩略图/001.jpg", "成品缩略图/002.jpg", "成品缩略图/003.jpg",
        "marks/m1.jpg", "marks/m2.jpg", "crops/c1.jpg" };
    const QStringList types { "", "", "", "2", "2", "3" };
    const QStringList fieldsAfterFile { "orderpayforkey", "application", "shopid", "booktime", "imageindex",
        "servicetimes", "order_photo_id", "order_sample_infoid", "orderid", "upload_personid" };
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject &record = records.at(i);
        QCOMPARE(record.value(QStringLiteral("concurrent")).toInt(), 1);
        QVERIFY(!record.value(QStringLiteral("query")).toString().contains(QStringLiteral("token")));
        // Takes the part after the first slash, so for example "marks/m1.jpg" gives "m1.jpg",
        // which is both the part name and the sent file name.
        const QString name = files.at(i).section(QLatin1Char('/'), 1);

        QStringList expected;
        // Finished rows send no type part, so their list begins at the file part. For row 3 the
        // expected list is type, m1.jpg and then the ten fixed fields.
        if (!types.at(i).isEmpty())
            expected << QStringLiteral("type");
        expected << name << fieldsAfterFile;
        QCOMPARE(StandinProcess::fieldNames(record), expected);
        QCOMPARE(textPart(record, QStringLiteral("type")), types.at(i));

        const QJsonObject file = filePart(record);
        QCOMPARE(file.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(file.value(QStringLiteral("filename")).toString(), order.path(files.at(i)));
        QCOMPARE(file.value(QStringLiteral("contentType")).toString(), QStringLiteral("image/jpg"));
        QCOMPARE(file.value(QStringLiteral("md5")).toString().toLatin1(),
            UploadOrder::md5(order.path(files.at(i))));

        const QJsonArray parts = record.value(QStringLiteral("parts")).toArray();
        // Every part except the file part must be sent as text/plain.
        for (const QJsonValue &part : parts) {
            if (!part.toObject().contains(QStringLiteral("filename")))
                QCOMPARE(part.toObject().value(QStringLiteral("contentType")).toString(),
                    QStringLiteral("text/plain"));
        }
        QCOMPARE(textPart(record, QStringLiteral("imageindex")), QString::number(i));
        QCOMPARE(textPart(record, QStringLiteral("application")), QStringLiteral("vudiridi"));
        QCOMPARE(textPart(record, QStringLiteral("orderpayforkey")), Config::orderpayforkey);
        QCOMPARE(textPart(record, QStringLiteral("shopid")), Config::shop_id);
        QCOMPARE(textPart(record, QStringLiteral("booktime")), Config::book_time);
        QCOMPARE(textPart(record, QStringLiteral("servicetimes")), Config::orderServNum);
        QCOMPARE(textPart(record, QStringLiteral("order_photo_id")), Config::order_id);
        QCOMPARE(textPart(record, QStringLiteral("order_sample_infoid")), Config::order_sample_infoid);
        QCOMPARE(textPart(record, QStringLiteral("orderid")), Config::orderOneId);
        QCOMPARE(textPart(record, QStringLiteral("upload_personid")), Config::manager_id);
    }
}

// Five kinds of server answer, each of which has to count as a failed upload.
void TestUploadPhotoListDialog::failedReplyThenRestart_data()
{
    QTest::addColumn<QByteArray>("failure");
    QTest::newRow("server error with a JSON body") << QByteArray("status500");
    QTest::newRow("not JSON") << QByteArray("notjson");
    QTest::newRow("JSON array") << QByteArray("array");
    QTest::newRow("code other than 1") << QByteArray("code0");
    QTest::newRow("redirect with a JSON body") << QByteArray("redirect");
}

// Only 002.jpg fails. The run ends with one box showing counts 5/1/0. Row 1 is marked failed with
// a retry action, and the summary shows 0 waiting, 5 sent and 1 failed. Clicking start again sends
// only that row, as the seventh record with imageindex 1. No second box appears, because the
// dialog closes after the success signal.
void TestUploadPhotoListDialog::failedReplyThenRestart()
{
    QFETCH(QByteArray, failure);
    QVERIFY(setUploadBehaviour(m_server, "failNames=002.jpg&failure=" + failure));
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;
    open.button("btnStartUpload")->click();

    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(m_boxes.shown().first().title, QStringLiteral("提示"));
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("上传结束：成功 5，失败 1，不存在 0。"));
    QCOMPARE(open.success.count(), 0);
    QCOMPARE(open.cell(1, 2), QStringLiteral("失败"));
    QCOMPARE(open.cell(1, 4), QStringLiteral("重传"));
    QCOMPARE(open.cell(0, 4), QString());
    QCOMPARE(open.start(), QStringLiteral("重新上传"));
    QCOMPARE(open.cancel(), QStringLiteral("关闭"));
    QVERIFY(open.button("btnRetryFailed")->isEnabled());
    QCOMPARE(
        open.label("labelSummary")->text(), kSummary.arg(6).arg(3).arg(2).arg(1).arg(0).arg(5).arg(1).arg(0));
    QCOMPARE(uploadRecords(m_server).size(), 6);

    open.button("btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 10000);
    QTRY_VERIFY(open.dialog.isNull());
    const QList<QJsonObject> records = uploadRecords(m_server);
    QCOMPARE(records.size(), 7);
    QCOMPARE(filePart(records.last()).value(QStringLiteral("name")).toString(), QStringLiteral("002.jpg"));
    QCOMPARE(textPart(records.last(), QStringLiteral("imageindex")), QStringLiteral("1"));
    QCOMPARE(m_boxes.shown().size(), 1);
}

// m2.jpg sits on row 4. Clicks on another column of that row, or on the action column of a row
// without a retry, send nothing. Only the action cell of the failed row resends it, keeping its
// type "2" and its imageindex 4.
void TestUploadPhotoListDialog::singleRowRetryFinishes()
{
    QVERIFY(setUploadBehaviour(m_server, "failNames=m2.jpg"));
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;
    open.button("btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(open.cell(4, 4), QStringLiteral("重传"));

    // Clicks elsewhere only select.
    emit open.table()->cellClicked(4, 2);
    emit open.table()->cellClicked(0, 4);
    QCOMPARE(uploadRecords(m_server).size(), 6);

    emit open.table()->cellClicked(4, 4);
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 10000);
    QTRY_VERIFY(open.dialog.isNull());
    const QList<QJsonObject> records = uploadRecords(m_server);
    QCOMPARE(records.size(), 7);
    QCOMPARE(textPart(records.last(), QStringLiteral("type")), QStringLiteral("2"));
    QCOMPARE(textPart(records.last(), QStringLiteral("imageindex")), QStringLiteral("4"));
    QCOMPARE(m_boxes.shown().size(), 1);
}

// The codenumber answer given for two files still counts as sent: the run closes with success,
// shows no box and sends none of them again.
void TestUploadPhotoListDialog::numberCodeCountsAsSent()
{
    QVERIFY(setUploadBehaviour(m_server, "failNames=002.jpg,m1.jpg&failure=codenumber"));
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;
    open.button("btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 20000);
    QTRY_VERIFY(open.dialog.isNull());
    QVERIFY(m_boxes.shown().isEmpty());
    QCOMPARE(uploadRecords(m_server).size(), 6);
}

// The original of the missing thumbnail sits either in the finished folder or, moved after the
// dialog opened, in the rejected folder.
void TestUploadPhotoListDialog::missingThumbnailRebuilt_data()
{
    QTest::addColumn<bool>("rejected");
    QTest::newRow("original among the finished photos") << false;
    QTest::newRow("original among the rejected photos") << true;
}

// With both thumbnail copies of 002 removed, row 1 shows missing with a dash for progress, and
// generate becomes enabled. Starting the upload rebuilds both copies from wherever the original
// now lies: from the 1600x1200 original, the long side scales to 1000 (1000x750) and to 200
// (200x150). The original must stay byte for byte the same, the record for row 1 must carry the
// rebuilt thumbnail's md5, and no *.part file may remain anywhere under the order.
void TestUploadPhotoListDialog::missingThumbnailRebuilt()
{
    QFETCH(bool, rejected);
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    const QString thumb = order.path(QStringLiteral("成品缩略图/002.jpg"));
    const QString listThumb = order.path(QStringLiteral("成品缩略图100/002.jpg"));
    QFile::remove(thumb);
    QFile::remove(listThumb);

    OpenDialog open;
    QCOMPARE(open.cell(1, 2), QStringLiteral("文件不存在"));
    QCOMPARE(open.cell(1, 3), QStringLiteral("-"));
    QVERIFY(open.button("btnGenerateThumb")->isEnabled());
    QString original = order.path(QStringLiteral("成品/002.jpg"));
    if (rejected) {
        // Rejected after the list was made: the photo now lies in "汰片/".
        QDir().mkpath(order.path(QStringLiteral("汰片")));
        QVERIFY(QFile::rename(original, order.path(QStringLiteral("汰片/002.jpg"))));
        original = order.path(QStringLiteral("汰片/002.jpg"));
    }
    const QByteArray before = UploadOrder::md5(original);
    QVERIFY(!before.isEmpty());

    open.button("btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 20000);

    QCOMPARE(UploadOrder::md5(original), before);
    QCOMPARE(QImageReader(thumb).size(), QSize(1000, 750));
    QCOMPARE(QImageReader(listThumb).size(), QSize(200, 150));
    const QList<QJsonObject> records = uploadRecords(m_server);
    QCOMPARE(records.size(), 6);
    QCOMPARE(
        filePart(records.at(1)).value(QStringLiteral("md5")).toString().toLatin1(), UploadOrder::md5(thumb));
    // Nothing half-written is left behind.
    QDirIterator leftovers(
        order.root(), { QStringLiteral("*.part") }, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(!leftovers.hasNext());
}

// Both the thumbnail and the original of 003 are removed after the dialog has listed them, so the
// run finds nothing to rebuild from. Row 2 ends missing, only five records arrive, and the end box
// counts one missing.
void TestUploadPhotoListDialog::rebuildImpossibleLeavesMissing()
{
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;
    // Gone after the list was made: thumbnail and original both.
    QFile::remove(order.path(QStringLiteral("成品缩略图/003.jpg")));
    QFile::remove(order.path(QStringLiteral("成品/003.jpg")));
    open.button("btnStartUpload")->click();

    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("上传结束：成功 5，失败 0，不存在 1。"));
    QCOMPARE(open.cell(2, 2), QStringLiteral("文件不存在"));
    QCOMPARE(uploadRecords(m_server).size(), 5);
    // Missing rows do not hold back "完成", which lets the user go on.
    QCOMPARE(open.start(), QStringLiteral("完成"));
    QCOMPARE(open.cancel(), QStringLiteral("关闭"));
    open.button("btnStartUpload")->click();
    // Missing rows alone still let the finish button emit success at once.
    QCOMPARE(open.success.count(), 1);
    QTRY_VERIFY(open.dialog.isNull());
}

// 002 is a 1200x1800 portrait photo. After the dialog opens, its original moves to the rejected
// folder and 003's original is deleted. Generate rebuilds 002 only, sets its row back to waiting
// at 0% with a green preview, and keeps the button enabled because 003 is still missing. It
// uploads nothing.
void TestUploadPhotoListDialog::generateButton()
{
    UploadOrder order(freshOrderFolder());
    order.addFinished(QStringLiteral("001.jpg"), Qt::red);
    order.addFinished(QStringLiteral("002.jpg"), Qt::green, QSize(1200, 1800));
    order.addFinished(QStringLiteral("003.jpg"), Qt::blue);
    for (const QString &name : { QStringLiteral("002.jpg"), QStringLiteral("003.jpg") }) {
        QFile::remove(order.path(QStringLiteral("成品缩略图/") + name));
        QFile::remove(order.path(QStringLiteral("成品缩略图100/") + name));
    }
    OpenDialog open;
    QCOMPARE(open.cell(1, 2), QStringLiteral("文件不存在"));
    QCOMPARE(open.cell(2, 2), QStringLiteral("文件不存在"));
    // 002 has been rejected since, 003 is gone altogether.
    QDir().mkpath(order.path(QStringLiteral("汰片")));
    QVERIFY(QFile::rename(
        order.path(QStringLiteral("成品/002.jpg")), order.path(QStringLiteral("汰片/002.jpg"))));
    QVERIFY(QFile::remove(order.path(QStringLiteral("成品/003.jpg"))));
    const QByteArray before = UploadOrder::md5(order.path(QStringLiteral("汰片/002.jpg")));

    // The rebuild runs on the pool; the box comes when it is over.
    open.button("btnGenerateThumb")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("已生成 1 张成品缩略图，仍有 1 张找不到原图。"));
    QCOMPARE(open.cell(1, 2), QStringLiteral("待上传"));
    QCOMPARE(open.cell(1, 3), QStringLiteral("0%"));
    QCOMPARE(open.cell(2, 2), QStringLiteral("文件不存在"));
    // 1200x1800 with its long side scaled to 1000 gives 1200*1000/1800 = 666.7, kept as 666. For
    // the 200 copy, 1200*200/1800 = 133.3 gives 133.
    QCOMPARE(QImageReader(order.path(QStringLiteral("成品缩略图/002.jpg"))).size(), QSize(666, 1000));
    QCOMPARE(QImageReader(order.path(QStringLiteral("成品缩略图100/002.jpg"))).size(), QSize(133, 200));
    QCOMPARE(UploadOrder::md5(order.path(QStringLiteral("汰片/002.jpg"))), before);
    QVERIFY(near(iconColour(open.table()->item(1, 0)), Qt::green));
    QVERIFY(open.button("btnGenerateThumb")->isEnabled());
    QCOMPARE(uploadRecords(m_server).size(), 0);

    // Nothing to rebuild from at all: the other box.
    m_boxes.clear();
    // The second click finds only 003, whose original is gone, so the box says that nothing could
    // be generated.
    open.button("btnGenerateThumb")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(m_boxes.shown().first().text,
        QStringLiteral("未能生成成品缩略图。请确认原图是否存在于「成品」或「汰片」文件夹。"));
}

void TestUploadPhotoListDialog::linkedThumbnailFolders_data()
{
    QTest::addColumn<QString>("linked");
    QTest::addColumn<bool>("outside");
    // The list copy would land on the finished photo of the same name.
    QTest::newRow("200-pixel folder a link to the finished photos") << "成品缩略图100" << false;
    // The upload copy would be written into a folder outside the order.
    QTest::newRow("1000-pixel folder a link outside the order") << "成品缩略图" << true;
}

// One thumbnail folder is replaced by a symbolic link. The rebuild of 002 must never write through
// that link, either onto a finished original or into a folder outside the order.
void TestUploadPhotoListDialog::linkedThumbnailFolders()
{
    QFETCH(QString, linked);
    QFETCH(bool, outside);
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    // A folder outside the order, emptied and created again for each row.
    const QString outsideFolder
        = order.root() + QStringLiteral("../outside-") + QFileInfo(order.root()).dir().dirName();
    QDir(outsideFolder).removeRecursively();
    QVERIFY(QDir().mkpath(outsideFolder));
    const QString folder = order.path(linked);
    if (outside) {
        // The photos' upload files lie out there; 002's is missing.
        for (const QString &name : { QStringLiteral("001.jpg"), QStringLiteral("003.jpg") })
            QVERIFY(QFile::rename(folder + QLatin1Char('/') + name, outsideFolder + QLatin1Char('/') + name));
    }
    // Deleting the folder also deletes the thumbnail of 002 that was not moved out, so 002 is the
    // row left to rebuild in the outside case.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(outside ? outsideFolder : order.path(QStringLiteral("成品")), folder));
    const QStringList originals { order.path(QStringLiteral("成品/001.jpg")),
        order.path(QStringLiteral("成品/002.jpg")), order.path(QStringLiteral("成品/003.jpg")) };
    QList<QByteArray> before;
    for (const QString &original : originals)
        before << UploadOrder::md5(original);
    // In the linked-list-folder case, the list copy of 002 already resolves to the finished
    // original through the link, so only the upload copy is removed to force a rebuild.
    if (!outside)
        QFile::remove(order.path(QStringLiteral("成品缩略图/002.jpg")));

    OpenDialog open;
    QCOMPARE(open.cell(1, 2), QStringLiteral("文件不存在"));
    open.button("btnStartUpload")->click();
    // The wait ends on either outcome: the dialog closing after success, or an end box appearing.
    QTRY_VERIFY_WITH_TIMEOUT(open.dialog.isNull() || !m_boxes.shown().isEmpty(), 20000);

    for (int i = 0; i < originals.size(); ++i) {
        // Every original keeps its md5 and its 1600x1200 size, so nothing was written through the
        // link.
        QCOMPARE(UploadOrder::md5(originals.at(i)), before.at(i));
        QCOMPARE(QImageReader(originals.at(i)).size(), QSize(1600, 1200));
    }
    QVERIFY(!QFileInfo::exists(outsideFolder + QStringLiteral("/002.jpg")));
    QVERIFY(QDir(outsideFolder).entryList({ QStringLiteral("*.part") }, QDir::Files).isEmpty());
    if (outside) {
        // The wait above also ends when the dialog went: then there is neither table nor box to read.
        QVERIFY(open.dialog && !m_boxes.shown().isEmpty());
        QCOMPARE(open.cell(1, 2), QStringLiteral("失败"));
        QVERIFY(!open.table()->item(1, 2)->toolTip().isEmpty());
        QCOMPARE(m_boxes.shown().first().text, QStringLiteral("上传结束：成功 5，失败 1，不存在 0。"));
    } else {
        QCOMPARE(open.success.count(), 1);
        QCOMPARE(QImageReader(order.path(QStringLiteral("成品缩略图/002.jpg"))).size(), QSize(1000, 750));
    }
    QDir(outsideFolder).removeRecursively();
}

// The damaged original is met either during an upload or through the generate button.
void TestUploadPhotoListDialog::damagedOriginalIsNotSent_data()
{
    QTest::addColumn<bool>("button");
    QTest::newRow("during the upload") << false;
    QTest::newRow("生成缩略图") << true;
}

// 002's thumbnails are removed and its original is cut in half. The rebuild must then leave row 1
// failed with a tooltip that mentions the damage. It writes no thumbnail copy and leaves the
// original untouched. Through the generate button, the box names the file and nothing is sent;
// during an upload, the other five are sent and 002 is not.
void TestUploadPhotoListDialog::damagedOriginalIsNotSent()
{
    QFETCH(bool, button);
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    const QString thumb = order.path(QStringLiteral("成品缩略图/002.jpg"));
    QFile::remove(thumb);
    QFile::remove(order.path(QStringLiteral("成品缩略图100/002.jpg")));
    truncateHalfway(order.path(QStringLiteral("成品/002.jpg")));
    const QByteArray before = UploadOrder::md5(order.path(QStringLiteral("成品/002.jpg")));

    OpenDialog open;
    open.button(button ? "btnGenerateThumb" : "btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(open.cell(1, 2), QStringLiteral("失败"));
    QVERIFY2(open.table()->item(1, 2)->toolTip().contains(QStringLiteral("损坏")),
        qPrintable(open.table()->item(1, 2)->toolTip()));
    QVERIFY(!QFileInfo::exists(thumb));
    QVERIFY(!QFileInfo::exists(order.path(QStringLiteral("成品缩略图100/002.jpg"))));
    QCOMPARE(UploadOrder::md5(order.path(QStringLiteral("成品/002.jpg"))), before);
    if (button) {
        QVERIFY(m_boxes.shown().first().text.contains(QStringLiteral("002.jpg")));
        QCOMPARE(uploadRecords(m_server).size(), 0);
        return;
    }
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("上传结束：成功 5，失败 1，不存在 0。"));
    const QList<QJsonObject> records = uploadRecords(m_server);
    QCOMPARE(records.size(), 5);
    for (const QJsonObject &record : records)
        QVERIFY(filePart(record).value(QStringLiteral("name")).toString() != QLatin1String("002.jpg"));
    QCOMPARE(open.success.count(), 0);
}

// The rebuild is started either by the generate button or by the upload itself.
void TestUploadPhotoListDialog::rebuildLeavesTheWindowFree_data()
{
    QTest::addColumn<bool>("button");
    QTest::newRow("during the upload") << false;
    QTest::newRow("生成缩略图") << true;
}

// Only 001's upload-size thumbnail is removed. While BusyPool holds every pool thread, the click
// returns at once: the dialog is still there, it shows the rebuild in the summary or in row 0, and
// both buttons are disabled. Even 50 ms later there is no thumbnail and nothing has been sent, so
// the work is queued on the pool and not done on the GUI thread.
void TestUploadPhotoListDialog::rebuildLeavesTheWindowFree()
{
    QFETCH(bool, button);
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    const QString thumb = order.path(QStringLiteral("成品缩略图/001.jpg"));
    QFile::remove(thumb);
    OpenDialog open;
    QCOMPARE(open.cell(0, 2), QStringLiteral("文件不存在"));

    {
        // The rebuild waits for a thread while the window goes on answering.
        BusyPool busy;
        open.button(button ? "btnGenerateThumb" : "btnStartUpload")->click();
        QVERIFY(!QFileInfo::exists(thumb));
        QVERIFY(!open.dialog.isNull());
        QCOMPARE(button ? open.label("labelSummary")->text() : open.cell(0, 2),
            button ? QStringLiteral("正在生成缩略图...") : QStringLiteral("生成缩略图"));
        QVERIFY(!open.button("btnStartUpload")->isEnabled());
        QVERIFY(!open.button("btnGenerateThumb")->isEnabled());
        // qWait keeps processing events for 50 ms, so a rebuild done through the event loop would
        // already have shown up.
        QTest::qWait(50);
        QVERIFY(!QFileInfo::exists(thumb));
        QCOMPARE(uploadRecords(m_server).size(), 0);
    }
    // Leaving the block destroys BusyPool and frees the threads. The queued rebuild then finishes,
    // and either the generate box reports one made and none missing, or all six uploads go out.
    if (button) {
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
        QCOMPARE(
            m_boxes.shown().first().text, QStringLiteral("已生成 1 张成品缩略图，仍有 0 张找不到原图。"));
        QCOMPARE(open.cell(0, 2), QStringLiteral("待上传"));
        QCOMPARE(open.start(), QStringLiteral("开始上传"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 20000);
        QCOMPARE(uploadRecords(m_server).size(), 6);
    }
    QCOMPARE(QImageReader(thumb).size(), QSize(1000, 750));
}

// The server drops the connection after taking in the second upload whole: that file may have
// arrived, so it is not sent again unasked; the user sends it again from its row.
void TestUploadPhotoListDialog::brokenConnectionIsNotResent()
{
    // The second request that reaches the wire gets ResetAfterBody. The upload endpoint in Config
    // is pointed at the wire for this test and set back at its end.
    UploadWire wire;
    wire.script(1, UploadWire::Answer::ResetAfterBody);
    const QString endpoint = Config::url_uploadimgurl;
    Config::url_uploadimgurl = wire.url();
    UploadOrder order(freshOrderFolder());
    order.addFinished(QStringLiteral("001.jpg"), Qt::red);
    order.addFinished(QStringLiteral("002.jpg"), Qt::green);
    order.addFinished(QStringLiteral("003.jpg"), Qt::blue);
    OpenDialog open;
    open.button("btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("上传结束：成功 2，失败 1，不存在 0。"));
    // Each name appears exactly once, so the reset upload was not sent again on its own.
    QCOMPARE(namesOnTheWire(wire), (QStringList { "001.jpg", "002.jpg", "003.jpg" }));
    QCOMPARE(open.cell(1, 2), QStringLiteral("失败"));

    emit open.table()->cellClicked(1, 4);
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 10000);
    // The row's retry cell sends 002.jpg a second time, and that completes the upload.
    QCOMPARE(namesOnTheWire(wire), (QStringList { "001.jpg", "002.jpg", "003.jpg", "002.jpg" }));
    Config::url_uploadimgurl = endpoint;
}

// Two finished photos and 25 marks, m00 to m24. arg(i, 2, 10, '0') pads with zeros, so 7 becomes
// "07". All the mark files are removed after the dialog lists them.
void TestUploadPhotoListDialog::vanishedMarksAreSkippedAndListed()
{
    UploadOrder order(freshOrderFolder());
    order.addFinished(QStringLiteral("001.jpg"), Qt::red);
    for (int i = 0; i < 25; ++i)
        order.addMark(QStringLiteral("m%1.jpg").arg(i, 2, 10, QLatin1Char('0')), Qt::yellow);
    order.addFinished(QStringLiteral("002.jpg"), Qt::blue);
    OpenDialog open;
    QCOMPARE(open.table()->rowCount(), 27);
    for (int i = 0; i < 25; ++i)
        QFile::remove(order.path(QStringLiteral("marks/m%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));

    // The run turns the marks Missing one after the other and goes on by itself.
    open.button("btnStartUpload")->click();
    // The run marks each vanished mark as missing without stopping, sends only the two finished
    // photos, and ends on the finish text. Row 2, which holds a mark, shows missing.
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("上传结束：成功 2，失败 0，不存在 25。"));
    QCOMPARE(uploadRecords(m_server).size(), 2);
    QCOMPARE(open.cell(2, 2), QStringLiteral("文件不存在"));
    QCOMPARE(open.start(), QStringLiteral("完成"));

    // Marks are never rebuilt; the button lists them, twenty at most.
    m_boxes.clear();
    // No QTRY here: the box for marks appears during the click. It is a warning that lists marks
    // one per line, only m00 to m19, then a closing line with the total of 25.
    open.button("btnGenerateThumb")->click();
    QCOMPARE(m_boxes.shown().size(), 1);
    const MessageBox::Request notice = m_boxes.shown().first();
    QCOMPARE(notice.title, QStringLiteral("提示"));
    QCOMPARE(notice.icon, QMessageBox::Warning);
    QVERIFY(notice.text.startsWith(
        QStringLiteral("以下标注/裁剪照片不存在，不会自动生成：\n\n标注：m00.jpg\n标注：m01.jpg\n")));
    QVERIFY(notice.text.endsWith(QStringLiteral("标注：m19.jpg\n... 等共 25 张")));
}

// The server delays each reply by 4000, and the test waits until the first request has been
// recorded, with row 0 uploading. Cancelling marks that row failed with a retry action straight
// away and leaves the other five waiting. It restores the initial buttons and sends nothing more
// within 300 ms. The dialog stays open and shows no box.
void TestUploadPhotoListDialog::cancelMidRequest()
{
    QVERIFY(setUploadBehaviour(m_server, "delay=4000"));
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;
    open.button("btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(uploadRecords(m_server).size(), 1, 10000);
    QCOMPARE(open.cell(0, 2), QStringLiteral("上传中"));

    open.button("btnCancel")->click();
    QCOMPARE(open.cell(0, 2), QStringLiteral("失败"));
    QCOMPARE(open.cell(0, 4), QStringLiteral("重传"));
    for (int row = 1; row < 6; ++row)
        QCOMPARE(open.cell(row, 2), QStringLiteral("待上传"));
    QCOMPARE(open.start(), QStringLiteral("开始上传"));
    QVERIFY(open.button("btnStartUpload")->isEnabled());
    QCOMPARE(open.cancel(), QStringLiteral("取消"));
    QVERIFY(open.button("btnRetryFailed")->isEnabled());
    QTest::qWait(300);
    QCOMPARE(uploadRecords(m_server).size(), 1);
    QVERIFY(m_boxes.shown().isEmpty());
    QVERIFY(!open.dialog.isNull());
    QCOMPARE(open.success.count(), 0);

    // The cancelled row goes again with the rest.
    QVERIFY(setUploadBehaviour(m_server, QByteArray()));
    // The second run ends with five sent and one failed, and then row 0's retry cell sends it with
    // imageindex 0, which lets the dialog finish.
    open.button("btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.shown().size(), 1, 20000);
    QCOMPARE(m_boxes.shown().first().text, QStringLiteral("上传结束：成功 5，失败 1，不存在 0。"));
    emit open.table()->cellClicked(0, 4);
    QTRY_COMPARE_WITH_TIMEOUT(open.success.count(), 1, 10000);
    QCOMPARE(textPart(uploadRecords(m_server).last(), QStringLiteral("imageindex")), QStringLiteral("0"));
}

// Escape pressed while the first request is still held closes and deletes the dialog. After that
// there is no success, no further request and no box.
void TestUploadPhotoListDialog::closeMidRequest()
{
    QVERIFY(setUploadBehaviour(m_server, "delay=3000"));
    UploadOrder order(freshOrderFolder());
    order.addThreeTwoOne();
    OpenDialog open;
    open.button("btnStartUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(uploadRecords(m_server).size(), 1, 10000);
    QTest::keyClick(open.dialog.data(), Qt::Key_Escape);
    QTRY_VERIFY(open.dialog.isNull());
    expectNothingMore(300);
    QCOMPARE(open.success.count(), 0);
    QCOMPARE(uploadRecords(m_server).size(), 1);
    QVERIFY(m_boxes.shown().isEmpty());
}

// 150 finished photos of 300x200, in a window sized so that only some rows show. Previews load for
// the visible rows plus two more: the row at lastVisible+2 turns red while the row at
// lastVisible+3 keeps the loading fill. The loaded icon keeps the photo's shape.
void TestUploadPhotoListDialog::lazyPreviews()
{
    UploadOrder order(freshOrderFolder());
    for (int i = 0; i < 150; ++i)
        order.addFinished(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')), Qt::red, QSize(300, 200));
    OpenDialog open;
    open.dialog->resize(820, 560);
    QTableWidget *table = open.table();
    QTRY_VERIFY(near(iconColour(table->item(0, 0)), Qt::red));
    // Row two pixels above the bottom edge of the viewport, meaning the last row that is at least
    // partly visible.
    const int lastVisible = table->rowAt(table->viewport()->height() - 2);
    QVERIFY(lastVisible > 0);
    // The previews come back from the pool in any order.
    QTRY_VERIFY(near(iconColour(table->item(lastVisible + 2, 0)), Qt::red));
    QVERIFY(near(iconColour(table->item(lastVisible + 3, 0)), kLoadingFill));
    QCOMPARE(table->item(0, 0)->icon().availableSizes().value(0), QSize(48, 31));

    // A fast scroll to the end loads only around where it stops.
    QScrollBar *bar = table->verticalScrollBar();
    // Jumps through the table in steps of a tenth of the scroll range and then to the end. After
    // that, row 149 loads while row 75, which was only passed over, keeps the loading fill.
    for (int value = 0; value <= bar->maximum(); value += bar->maximum() / 10)
        bar->setValue(value);
    bar->setValue(bar->maximum());
    QTRY_VERIFY(near(iconColour(table->item(149, 0)), Qt::red));
    QVERIFY(near(iconColour(table->item(75, 0)), kLoadingFill));
}

// Creates the application object and runs the test slots; the moc include that follows is needed
// because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestUploadPhotoListDialog)
#include "tst_uploadphotolistdialog.moc"
