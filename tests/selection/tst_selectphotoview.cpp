#include "core/config.h"
#include "core/dirserver.h"
#include "core/formbody.h"
#include "core/messagebox.h"
#include "photos/imagedata.h"
#include "selection/selectphotoview.h"
#include "signin/searchorder.h"
#include "testutils.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace
{
template <typename T> QList<T *> topLevels()
{
    QList<T *> found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *typed = qobject_cast<T *>(window))
            found.append(typed);
    }
    return found;
}

void closeAll()
{
    QList<QPointer<QWidget>> windows;
    for (SearchOrder *desk : topLevels<SearchOrder>())
        windows.append(desk);
    for (SelectPhotoView *view : topLevels<SelectPhotoView>())
        windows.append(view);
    for (const QPointer<QWidget> &window : qAsConst(windows))
        delete window.data();
}
} // namespace

class TestSelectPhotoView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleFollowsShowMode_data();
    void titleFollowsShowMode();
    void lockedOrderIsAnnounced_data();
    void lockedOrderIsAnnounced();
    void closeAnsweredNoKeepsTheWindow();
    void closeHandsTheSearchBackToANewDesk();
    void photoLibraryIsEmptiedWithTheWindow();
    void programKeepsRunningAlongTheWholeRoad();

private:
    TestSandbox m_sandbox;
    StandinProcess m_server;
};

void TestSelectPhotoView::initTestCase()
{
    QVERIFY(m_server.isRunning());
    SelectPhotoView::registerWithOrderDesk();
}

void TestSelectPhotoView::init()
{
    m_server.useForConfig();
    m_server.clearRecords();
    Config::uid = QStringLiteral("1001");
    Config::names = QStringList { "旗舰店", "万达店" };
    Config::ids = QStringList { "101", "102" };
    Config::shop_id = QStringLiteral("101");
    Config::isLocked = false;
    Config::show_mode = 4;
}

void TestSelectPhotoView::cleanup()
{
    closeAll();
}

void TestSelectPhotoView::titleFollowsShowMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::newRow("-1") << -1 << "影楼选片系统";
    QTest::newRow("0") << 0 << "影楼选片系统(缩略图+原图)";
    QTest::newRow("1") << 1 << "影楼选片系统(只原图)";
    QTest::newRow("2") << 2 << "影楼选片系统(只缩略图)";
    QTest::newRow("3") << 3 << "影楼选片系统(缩略图+小图)";
    QTest::newRow("4") << 4 << "影楼选片系统(缩略图+中图)";
    QTest::newRow("5") << 5 << "影楼选片系统(缩略图+大图)";
    QTest::newRow("6") << 6 << "影楼选片系统";
}

void TestSelectPhotoView::titleFollowsShowMode()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    Config::show_mode = mode;
    SelectPhotoView window(nullptr);
    QCOMPARE(window.windowTitle(), title);
}

void TestSelectPhotoView::lockedOrderIsAnnounced_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << true;
    QTest::newRow("unlocked") << false;
}

void TestSelectPhotoView::lockedOrderIsAnnounced()
{
    QFETCH(bool, locked);
    ScriptedMessageBoxes boxes;
    Config::isLocked = locked;
    SelectPhotoView window(nullptr);
    QCOMPARE(boxes.shown().size(), locked ? 1 : 0);
    if (locked) {
        QCOMPARE(boxes.shown().first().title, QStringLiteral("警告"));
        QCOMPARE(
            boxes.shown().first().text, QStringLiteral("该订单已锁定，仅能查看选片结果，如需修改请先解锁"));
    }
}

void TestSelectPhotoView::closeAnsweredNoKeepsTheWindow()
{
    ScriptedMessageBoxes boxes;
    boxes.answerNext(QMessageBox::No);
    SelectPhotoView *window = SelectPhotoView::openOrder({}, QByteArray("token=x"));
    QVERIFY(!window->close());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().title, QString());
    QCOMPARE(boxes.shown().first().text, QStringLiteral("确认关闭选片系统？"));
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes.shown().first().defaultButton, QMessageBox::Yes);
    QVERIFY(window->isVisible());
    QVERIFY(topLevels<SearchOrder>().isEmpty());
}

void TestSelectPhotoView::closeHandsTheSearchBackToANewDesk()
{
    ScriptedMessageBoxes boxes;
    QList<order> orders { order::fromReplyRow({ { "orderpayforkey", "XP100001" } }),
        order::fromReplyRow({ { "orderpayforkey", "XP100002" } }) };
    const QByteArray kept = FormBody::withToken()
                                .add("uid", QStringLiteral("2001"))
                                .add("shopid", QStringLiteral("101"))
                                .add("type", QStringLiteral("1"))
                                .add("orderpayforkey", QStringLiteral("XP100001"))
                                .add("companyid", QStringLiteral("9"));
    QPointer<SelectPhotoView> window = SelectPhotoView::openOrder(orders, kept);
    QVERIFY(window->isMaximized() || window->windowState() & Qt::WindowMaximized);
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());

    QCOMPARE(topLevels<SearchOrder>().size(), 1);
    SearchOrder *desk = topLevels<SearchOrder>().first();
    QVERIFY(desk->isVisible());
    QVERIFY(desk->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(desk->repeatLastQuery);
    QCOMPARE(desk->lastQueryBody, kept);
    QCOMPARE(desk->orderList.size(), 2);
    QCOMPARE(desk->findChild<QComboBox *>(QStringLiteral("comboBox_shops"))->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.recordsFor("order", "ordermessage").size(), 1, 10000);
    QCOMPARE(m_server.recordsFor("order", "ordermessage").first().value("body").toString().toUtf8(), kept);
    QTRY_COMPARE_WITH_TIMEOUT(desk->orderList.size(), 1, 10000);
}

void TestSelectPhotoView::photoLibraryIsEmptiedWithTheWindow()
{
    const QString orderFolder = m_sandbox.filePath(QStringLiteral("order/"));
    QVERIFY(QDir().mkpath(orderFolder + QStringLiteral("照片")));
    QFile photo(orderFolder + QStringLiteral("照片/0001.jpg"));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.close();
    DirServer::setOrderPath(orderFolder);
    ImageData::getInstance()->importImage(PHOTO_RAW);
    QCOMPARE(ImageData::getInstance()->getRawImageNum(), 1);
    delete new SelectPhotoView(nullptr);
    QCOMPARE(ImageData::getInstance()->getRawImageNum(), 0);
}

void TestSelectPhotoView::programKeepsRunningAlongTheWholeRoad()
{
    // Real boxes run an event loop of their own; the lock notice shows while no window is visible.
    QStringList shown;
    MessageBox::setScript([&shown](const MessageBox::Request &request) {
        shown.append(request.text);
        QTest::qWait(100);
        return request.defaultButton;
    });
    int step = 0;
    QPointer<SearchOrder> firstDesk;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        switch (step) {
        case 0:
            firstDesk = new SearchOrder(nullptr);
            firstDesk->setAttribute(Qt::WA_DeleteOnClose);
            firstDesk->showMaximized();
            firstDesk->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(0);
            firstDesk->findChild<QLineEdit *>(QStringLiteral("orderNumber"))
                ->setText(QStringLiteral("XP100004"));
            firstDesk->findChild<QPushButton *>(QStringLiteral("searchButton"))->click();
            step = 1;
            break;
        case 1:
            if (firstDesk && firstDesk->orderList.size() == 1) {
                auto *table = firstDesk->findChild<QTableView *>(QStringLiteral("tableView"));
                firstDesk->on_tableView_doubleClicked(table->model()->index(0, 0));
                step = 2;
            }
            break;
        case 2:
            if (firstDesk.isNull() && topLevels<SelectPhotoView>().size() == 1
                && topLevels<SelectPhotoView>().first()->isVisible()) {
                topLevels<SelectPhotoView>().first()->close();
                step = 3;
            }
            break;
        case 3:
            if (topLevels<SelectPhotoView>().isEmpty() && topLevels<SearchOrder>().size() == 1
                && topLevels<SearchOrder>().first()->orderList.size() == 1)
                QCoreApplication::exit(42);
            break;
        }
    });
    driver.start(50);
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    // Exit code 0 would mean the program ended as a window closed before the next one showed.
    const int exitCode = QCoreApplication::exec();
    MessageBox::clearScript();
    QCOMPARE(exitCode, 42);
    QCOMPARE(Config::orderpayforkey, QStringLiteral("XP100004"));
    QCOMPARE(
        shown, (QStringList { "该订单已锁定，仅能查看选片结果，如需修改请先解锁", "确认关闭选片系统？" }));
}

QTEST_MAIN(TestSelectPhotoView)
#include "tst_selectphotoview.moc"
