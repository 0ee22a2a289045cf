#include "changes/replaceoldproduct.h"
#include "changes/seturgency.h"
#include "core/config.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "delivery/setexpressaddress.h"
#include "delivery/settingemsdialog.h"
#include "media/videoremark.h"
#include "photos/productdata.h"
#include "products/consumptionremark.h"
#include "testutils.h"

#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Opens a window as its opener does and presses what sends the post whose accepted answer closes
// it; the window, or null when it could not be brought that far.
using Opener = std::function<QWidget *()>;

void openDemoOrder()
{
    useDemoOrder();
    Config::orderOneId = QStringLiteral("O20240001");
    Config::orderpayforkey = QStringLiteral("XP100001");
    Config::manager_id = QStringLiteral("1001");
    Config::orderServNum = QStringLiteral("1");
    Config::scaleDpi = 1.0;
}

template <class T> T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

QWidget *pressed(QWidget *window, const char *button)
{
    child<QPushButton>(window, button)->click();
    return window;
}

QWidget *addressBook()
{
    auto *book = new SetExpressAddress(nullptr);
    book->setAttribute(Qt::WA_DeleteOnClose);
    book->goodsNames = QStringList { QStringLiteral("全家福套餐") };
    book->goodsIds = QStringList { QStringLiteral("7002") };
    book->show();
    book->setData();
    // The order's default address is picked as the list comes.
    auto *view = child<QTableView>(book, "tableView");
    if (!QTest::qWaitFor([view] { return view->model()->rowCount() > 0; }))
        return nullptr;
    return pressed(book, "pb_submit");
}

QWidget *addressEditor()
{
    auto *editor = new SettingEMSDialog;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->id = QStringLiteral("9002");
    editor->name = QStringLiteral("张浩然");
    editor->phone = QStringLiteral("13900104729");
    editor->postcode = QStringLiteral("310012");
    editor->address = QStringLiteral("文三路90号");
    editor->provinceid = QStringLiteral("33");
    editor->cityid = QStringLiteral("3301");
    editor->countyid = QStringLiteral("330106");
    editor->show();
    editor->setData();
    // The three lists come in any order; 确定 sends nothing until each shows the address's region.
    auto *district = child<QComboBox>(editor, "combRegi");
    auto *city = child<QComboBox>(editor, "combCity");
    auto *province = child<QComboBox>(editor, "combProv");
    if (!QTest::qWaitFor([=] {
            return province->currentIndex() > 0 && city->currentIndex() > 0 && district->currentIndex() > 0;
        }))
        return nullptr;
    return pressed(editor, "confirmButton");
}

QWidget *replaceDialog()
{
    ProductData::oid = QStringLiteral("7005");
    auto *dialog = new ReplaceOldProduct(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    child<QLineEdit>(dialog, "lineEdit")->setText(QStringLiteral("相框"));
    pressed(dialog, "searchButton");
    auto *table = child<QTableWidget>(dialog, "tableWidget");
    if (!QTest::qWaitFor([table] { return table->rowCount() > 2; }))
        return nullptr;
    table->selectRow(2);
    return pressed(dialog, "submitButton");
}

QWidget *urgencyWindow()
{
    auto *window = new SetUrgency(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    auto *confirm = child<QPushButton>(window, "confirmButton");
    auto *slot = child<QLineEdit>(window, "lineEdit");
    if (!QTest::qWaitFor([=] { return confirm->isEnabled() && !slot->text().isEmpty(); }))
        return nullptr;
    return pressed(window, "confirmButton");
}

QWidget *consumptionStatement()
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = FormPost::send(
        &manager, Config::url_consumremark_req, ConsumptionRemark::queryBody(), QStringLiteral("test"));
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }))
        return nullptr;
    ConsumptionRemark *window = ConsumptionRemark::openFromReply(reply);
    if (!window)
        return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    child<QTextEdit>(window, "te")->setPlainText(QStringLiteral("套系内含相册一本"));
    return pressed(window, "pb_submit");
}

QWidget *videoRemark()
{
    auto *window = new VideoRemark;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setData(QStringLiteral("MVI_3001.mp4"), 1);
    window->show();
    auto *text = child<QTextEdit>(window, "textEdit");
    if (!QTest::qWaitFor([text] { return !text->toPlainText().isEmpty(); }))
        return nullptr;
    text->setPlainText(QStringLiteral("开头三秒剪掉"));
    return pressed(window, "pushButton");
}
} // namespace

Q_DECLARE_METATYPE(Opener)

// Each window that an accepted answer closes, closed while a box of its own is up: it is still there
// when the box returns, and goes afterwards. The button pressed in the box no longer counts: the box
// returns what closing it would, so that the closed window's code after it does nothing more.
class TestWindowsClosedByAnAnswer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void waitsForItsBox_data();
    void waitsForItsBox();

private:
    TestSandbox m_sandbox;
    std::unique_ptr<StandinProcess> m_server;
    QPointer<QWidget> m_window;
};

void TestWindowsClosedByAnAnswer::init()
{
    // Posts change the stand-in's state: each window gets a server of its own.
    m_server = std::make_unique<StandinProcess>();
    QVERIFY(m_server->isRunning());
    m_server->useForConfig();
    openDemoOrder();
}

void TestWindowsClosedByAnAnswer::cleanup()
{
    MessageBox::clearScript();
    delete m_window.data();
    m_server.reset();
}

void TestWindowsClosedByAnAnswer::waitsForItsBox_data()
{
    QTest::addColumn<Opener>("open");
    // The route of the post whose accepted answer closes the window.
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("action");
    QTest::newRow("address book, 确定") << Opener(addressBook) << "Order"
                                        << "add_ordergoods_address";
    QTest::newRow("address editor, 确定") << Opener(addressEditor) << "Order"
                                          << "edit_orderaddress_post";
    QTest::newRow("replace dialog, 确定") << Opener(replaceDialog) << "order"
                                          << "replacegood";
    QTest::newRow("urgency window, 确定") << Opener(urgencyWindow) << "order"
                                          << "updategoodstatus2";
    QTest::newRow("consumption statement, 保存") << Opener(consumptionStatement) << "order"
                                                 << "update_consumption_statement";
    QTest::newRow("video remark, 保存") << Opener(videoRemark) << "order"
                                        << "postvideoremark";
}

void TestWindowsClosedByAnAnswer::waitsForItsBox()
{
    QFETCH(Opener, open);
    QFETCH(QString, module);
    QFETCH(QString, action);
    QVERIFY(m_server->holdAnswers(module, action, 600));
    // The window's own boxes take their default; the one the test raises waits for the answer.
    const QString ownBox = QStringLiteral("正在核对，请稍候");
    bool thereAsTheBoxReturned = false;
    bool closedUnderTheBox = false;
    MessageBox::setScript([&](const MessageBox::Request &request) {
        if (request.text != ownBox)
            return request.defaultButton;
        closedUnderTheBox = QTest::qWaitFor([this] { return !m_window || !m_window->isVisible(); }, 10000);
        QTest::qWait(50);
        thereAsTheBoxReturned = !m_window.isNull();
        return QMessageBox::Yes;
    });

    m_window = open();
    QVERIFY(m_window);
    QCOMPARE(MessageBox::question(m_window, QStringLiteral("提示"), ownBox), QMessageBox::No);
    QVERIFY(closedUnderTheBox);
    QVERIFY(thereAsTheBoxReturned);
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(m_server->recordsFor(module, action).size(), 1);
    QVERIFY(m_server->holdAnswers(module, action, 0));
}

QTEST_MAIN(TestWindowsClosedByAnAnswer)
#include "tst_windowsclosedbyananswer.moc"
