#include "selection/selectphotoview.h"

#include "core/config.h"
#include "core/messagebox.h"
#include "photos/imagedata.h"
#include "selection/selectionlogging.h"
#include "signin/orderwindow.h"
#include "signin/searchorder.h"

#include <QCloseEvent>
#include <QEventLoopLocker>
#include <QSplitter>

SelectPhotoView::SelectPhotoView(QWidget *parent)
    : QMainWindow(parent)
{
    if (Config::isLocked)
        MessageBox::information(nullptr, QStringLiteral("警告"),
            QStringLiteral("该订单已锁定，仅能查看选片结果，如需修改请先解锁"));

    mainSplitter = new QSplitter(Qt::Horizontal, this);
    mainSplitter->setHandleWidth(0);
    mainSplitter->setChildrenCollapsible(false);
    mainSplitter->setOpaqueResize(false);
    mainSplitter->setStyleSheet(QStringLiteral("QSplitter::handle {background-color: #777777;}"));

    middleSplitter = new QSplitter(Qt::Horizontal, this);
    middleSplitter->setHandleWidth(2);
    middleSplitter->setOpaqueResize(false);
    middleSplitter->setStyleSheet(
        QStringLiteral("QSplitter::handle {background-color: #777777; margin-right:6px;}"));

    leftSplitter = new QSplitter(Qt::Vertical);
    leftSplitter->setHandleWidth(0);
    leftSplitter->setOpaqueResize(false);
    leftSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #777777; }"));

    middleSplitter->addWidget(leftSplitter);
    mainSplitter->addWidget(middleSplitter);
    setCentralWidget(mainSplitter);

    changeTitle();
}

SelectPhotoView::~SelectPhotoView()
{
    // Nothing of this order may show up in the next one.
    ImageData::getInstance()->clearImages();
}

void SelectPhotoView::registerWithOrderDesk()
{
    OrderWindow::setOpener([](const QList<order> &orderList, const QByteArray &lastQueryBody) {
        openOrder(orderList, lastQueryBody);
    });
}

SelectPhotoView *SelectPhotoView::openOrder(const QList<order> &orderList, const QByteArray &lastQueryBody)
{
    auto *window = new SelectPhotoView(nullptr);
    window->orderList = orderList;
    window->lastQueryBody = lastQueryBody;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    return window;
}

QString SelectPhotoView::titleForShowMode(int showMode)
{
    static const char *const suffixes[]
        = { "(缩略图+原图)", "(只原图)", "(只缩略图)", "(缩略图+小图)", "(缩略图+中图)", "(缩略图+大图)" };
    QString title = QStringLiteral("影楼选片系统");
    if (showMode >= 0 && showMode <= 5)
        title += QString::fromUtf8(suffixes[showMode]);
    return title;
}

void SelectPhotoView::changeTitle()
{
    setWindowTitle(titleForShowMode(Config::show_mode));
}

void SelectPhotoView::closeEvent(QCloseEvent *event)
{
    if (MessageBox::question(nullptr, QString(), QStringLiteral("确认关闭选片系统？")) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    qCDebug(lcSelection) << "back to the order desk with the last search";
    // The desk shows before this window goes; the locker only guards the moment in between.
    QEventLoopLocker keepRunning;
    auto *desk = new SearchOrder(nullptr);
    desk->orderList = orderList;
    desk->lastQueryBody = lastQueryBody;
    desk->repeatLastQuery = true;
    desk->setAttribute(Qt::WA_DeleteOnClose);
    desk->showMaximized();
    desk->ReloadTableView();
    event->accept();
}
