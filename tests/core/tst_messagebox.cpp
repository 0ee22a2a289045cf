#include "core/messagebox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// A window that an answer closes while one of its boxes is up.
class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void windowClosedUnderItsBoxWaitsForIt_data();
    void windowClosedUnderItsBoxWaitsForIt();
    void windowClosedUnderARealBoxOfItsOwn();
    void innerBoxHandsTheWindowToTheOuter();
    void whatIsNotClosingGoesAtOnce();
    void windowClosedUnderItsBoxTakesNoAnswer_data();
    void windowClosedUnderItsBoxTakesNoAnswer();
};

namespace
{
// A window that deletes itself on close, as the program's windows do.
QPointer<QDialog> closingWindow()
{
    auto *window = new QDialog;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

// While the box is up, the answer arrives and closes the window; events run as in a box's loop,
// deferred deletions included. True when the window was still there as the box returned.
bool closedWhileBoxIsUp(const QPointer<QDialog> &window, QWidget *boxParent)
{
    bool there = false;
    MessageBox::setScript([&](const MessageBox::Request &) {
        QTimer::singleShot(0, window, &QWidget::close);
        const bool closed = QTest::qWaitFor([&] { return !window || !window->isVisible(); });
        QTest::qWait(20);
        there = closed && !window.isNull();
        return QMessageBox::Yes;
    });
    MessageBox::information(boxParent, QStringLiteral("提示"), QStringLiteral("已保存"));
    MessageBox::clearScript();
    return there;
}
} // namespace

void TestMessageBox::cleanup()
{
    MessageBox::clearScript();
}

void TestMessageBox::windowClosedUnderItsBoxWaitsForIt_data()
{
    QTest::addColumn<bool>("parented");
    QTest::newRow("box of the window") << true;
    // The boxes the server's refusals raise have no parent; the code after them is still the window's.
    QTest::newRow("box without parent") << false;
}

void TestMessageBox::windowClosedUnderItsBoxWaitsForIt()
{
    QFETCH(bool, parented);
    const QPointer<QDialog> window = closingWindow();
    QVERIFY(closedWhileBoxIsUp(window, parented ? window.data() : nullptr));
    QVERIFY(!window->isVisible());
    // Not kept for ever: it goes once the box has returned.
    QTRY_VERIFY(window.isNull());
}

// A real box lives on the stack of the code that asked: deleting its parent under it would free it.
void TestMessageBox::windowClosedUnderARealBoxOfItsOwn()
{
    const QPointer<QDialog> window = closingWindow();
    bool thereWhenPressed = false;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QPointer<QWidget> box = QApplication::activeModalWidget();
        window->close();
        QTest::qWait(20);
        thereWhenPressed = !window.isNull();
        if (auto *messageBox = qobject_cast<QMessageBox *>(box.data()))
            messageBox->defaultButton()->click();
    });
    QCOMPARE(
        MessageBox::information(window, QStringLiteral("提示"), QStringLiteral("已保存")), QMessageBox::Yes);
    QVERIFY(thereWhenPressed);
    QTRY_VERIFY(window.isNull());
}

// A box asked from inside another box: the window waits for the outer one, whose code is still
// running.
void TestMessageBox::innerBoxHandsTheWindowToTheOuter()
{
    const QPointer<QDialog> window = closingWindow();
    bool thereAfterInner = false;
    bool thereAfterOuter = false;
    int depth = 0;
    MessageBox::setScript([&](const MessageBox::Request &) {
        if (++depth == 1) {
            MessageBox::information(nullptr, QStringLiteral("警告"), QStringLiteral("内层"));
            QTest::qWait(20);
            thereAfterInner = !window.isNull();
        } else {
            window->close();
            QTest::qWait(20);
        }
        return QMessageBox::Yes;
    });
    MessageBox::information(window, QStringLiteral("提示"), QStringLiteral("外层"));
    MessageBox::clearScript();
    thereAfterOuter = !window.isNull();
    QVERIFY(thereAfterInner);
    QVERIFY(thereAfterOuter);
    QTRY_VERIFY(window.isNull());
}

// Replies, and widgets inside a window that holds no box, are deleted under a box as they always were.
void TestMessageBox::whatIsNotClosingGoesAtOnce()
{
    const QPointer<QDialog> window = closingWindow();
    QPointer<QObject> reply = new QObject;
    QPointer<QWidget> cell = new QWidget(window);
    bool goneUnderTheBox = false;
    MessageBox::setScript([&](const MessageBox::Request &) {
        reply->deleteLater();
        cell->deleteLater();
        goneUnderTheBox = QTest::qWaitFor([&] { return !reply && !cell; });
        return QMessageBox::Yes;
    });
    MessageBox::information(nullptr, QStringLiteral("提示"), QStringLiteral("已保存"));
    MessageBox::clearScript();
    QVERIFY(goneUnderTheBox);
    QVERIFY(window);
    delete window;
}

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

void TestMessageBox::windowClosedUnderItsBoxTakesNoAnswer_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("closing"); // how the answer ends the window, or "" when it stays
    QTest::addColumn<QString>("parent"); // the window, a window of its own, or none
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::addColumn<QMessageBox::StandardButton>("returned");
    const auto row = [](const char *name, const char *box, const char *closing, const char *parent,
                         QMessageBox::StandardButton pressed, QMessageBox::StandardButton returned) {
        QTest::newRow(name) << QString::fromLatin1(box) << QString::fromLatin1(closing)
                            << QString::fromLatin1(parent) << pressed << returned;
    };
    row("question, closed", "question", "close", "window", QMessageBox::Yes, QMessageBox::No);
    row("question, dialog accepted", "question", "accept", "window", QMessageBox::Yes, QMessageBox::No);
    row("three choices, closed", "choice", "close", "window", QMessageBox::Ignore, QMessageBox::No);
    row("notice, closed", "information", "close", "window", QMessageBox::Yes, QMessageBox::Yes);
    row("question, window stays", "question", "", "window", QMessageBox::Yes, QMessageBox::Yes);
    // A window of the window's own, such as an editor its address book opened, goes with it.
    row("question of a window it opened", "question", "close", "child", QMessageBox::Yes, QMessageBox::No);
    // Without a parent the box belongs to no window: its answer stands.
    row("question without parent", "question", "close", "none", QMessageBox::Yes, QMessageBox::Yes);
}

// An answer closes the window while its box is up; the employee then presses a button. The window's
// code after the box gets the answer of closing the box, so that it sends, reads and forgets nothing.
void TestMessageBox::windowClosedUnderItsBoxTakesNoAnswer()
{
    QFETCH(QString, box);
    QFETCH(QString, closing);
    QFETCH(QString, parent);
    QFETCH(QMessageBox::StandardButton, pressed);
    QFETCH(QMessageBox::StandardButton, returned);
    const QPointer<QDialog> window = closingWindow();
    QWidget *boxParent = nullptr;
    if (parent == QLatin1String("window")) {
        boxParent = window;
    } else if (parent == QLatin1String("child")) {
        boxParent = new QDialog(window, Qt::Window);
        boxParent->show();
    }
    MessageBox::setScript([&](const MessageBox::Request &) {
        if (closing == QLatin1String("close"))
            window->close();
        else if (closing == QLatin1String("accept"))
            window->accept();
        QTest::qWait(20);
        return pressed;
    });
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (box == QLatin1String("question"))
        answer = MessageBox::question(boxParent, QStringLiteral("提示"), QStringLiteral("是否删除汰片？"));
    else if (box == QLatin1String("choice"))
        answer = MessageBox::choice(boxParent, QStringLiteral("提示"), QStringLiteral("未能确认"),
            QStringLiteral("重新查询"), QStringLiteral("仍然提交"), QStringLiteral("稍后"));
    else
        answer = MessageBox::information(boxParent, QStringLiteral("提示"), QStringLiteral("已保存"));
    MessageBox::clearScript();
    QCOMPARE(answer, returned);
    if (closing.isEmpty())
        delete window;
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
