/*
 * Builds the album panel: a four-column table and a hidden icon-mode list that show the same
 * album, album buttons in an exclusive group, and a context menu that is rewired for each album.
 * The constructor order matters: the views exist before iniView lays them out, and the buttons
 * exist before iniAction connects them. The N8 sync and video buttons stay null when their Config
 * switch is off, so the layout, naming and connection code skips nulls. Thumbnail listings run on
 * their own pool sized to the core count, and album reads run on a one-thread pool. The destructor
 * drops the listing and waits for both pools before tearing down.
 */
#include "selection/photooperation.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/progresswindow.h"
#include "core/slottext.h"
#include "core/tablesetup.h"
#include "selection/albumtablefill.h"
#include "selection/n8exchange.h"
#include "selection/selectionlogging.h"
#include "selection/thumbnaillisting.h"

#include <QAction>
#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

PhotoOperation::PhotoOperation(QWidget *parent)
    : QWidget(parent)
{
    // Whatever folder an earlier order left behind must not be listed, refreshed or moved in
    // before this order's own folder has been confirmed.
    DirServer::setOrderPath(QString());
    m_listingPool.setMaxThreadCount(QThread::idealThreadCount());
    m_albumReader.setMaxThreadCount(1);

    iniTabelView();
    iniListWidget();
    iniView();
    iniAction();
    letButtonsShrinkToText(this);

    // Matches the table being shown and the list hidden by iniListWidget; clickSwitchView flips
    // from this state.
    isThumbnailView = false;
    manager = new QNetworkAccessManager(this);
    // Has no parent, so the destructor deletes it itself. Application modality blocks input to
    // every window while it shows.
    progressWindow = new ProgressWindow(nullptr);
    progressWindow->setWindowModality(Qt::ApplicationModal);

    currentType = PHOTO_FINE;
    getPicInfo();

    n8Process = new QProcess(this);
    m_n8Exchange = new N8Exchange(this);
    // Runs after iniView because orderModeLabel is created there.
    refreshSortStatusLab();
}

PhotoOperation::~PhotoOperation()
{
    // The listing loses its receiver first, and then both pools are waited on, so no job is still
    // running when the panel's members are destroyed.
    dropListing();
    m_listingPool.waitForDone();
    m_albumReader.waitForDone();
    delete progressWindow;
    // A program still running ends with the panel; that end starts no result fetch any more.
    disconnect(n8Process, nullptr, this, nullptr);
    if (n8Process->state() != QProcess::NotRunning) {
        n8Process->kill();
        // Waits at most 3000 ms after the kill; the delete follows whether or not the process has
        // finished.
        n8Process->waitForFinished(3000);
    }
    delete n8Process;
    delete m_n8Exchange;
}

void PhotoOperation::iniTabelView()
{
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableModel = new QStandardItemModel(this);
    tableView->verticalHeader()->hide();
    tableView->setModel(tableModel);
    tableModel->setHorizontalHeaderLabels({ tr("照片"), tr("产品"), tr("调修要求"), tr("裁剪") });
    // Widths follow the header order of the line above: photo, product, requirement, crop.
    setScaledColumnWidths(tableView, { 150, 50, 120, 40 });
    m_tableFill = new AlbumTableFill(
        tableModel,
        [](const Image &photo) {
            return QList<QStandardItem *> { new QStandardItem(photo.GetImageName()),
                new QStandardItem(photo.getProductId()), new QStandardItem(photo.GetStrneed()),
                new QStandardItem(cropText(photo.GetTrimrc())) };
        },
        this);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows can be dragged out to the drop buttons, but nothing can be dropped onto the table.
    tableView->setDragDropMode(QAbstractItemView::DragOnly);
    tableView->horizontalHeader()->setSectionsMovable(true);
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        tableView, &QWidget::customContextMenuRequested, this, &PhotoOperation::showMouseRightButtonForTable);
}

void PhotoOperation::iniListWidget()
{
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setViewMode(QListView::IconMode);
    listWidget->setIconSize(QSize(1000, 1020));
    listWidget->setResizeMode(QListView::Adjust);
    listWidget->setMovement(QListView::Static);
    listWidget->setDragEnabled(false);
    listWidget->setSpacing(10);
    listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Long names keep their end (for example the extension) and lose their start.
    listWidget->setTextElideMode(Qt::ElideLeft);
    listWidget->hide();
    listWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listWidget, &QWidget::customContextMenuRequested, this, &PhotoOperation::showMouseRightButton);

    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("contextMenu"));
    // The starting menu offers compare and refresh; setContextMenu later rewires or removes these
    // actions for each album.
    compareAction = contextMenu->addAction(QStringLiteral("多图对比"));
    refreshThumbAction = contextMenu->addAction(QStringLiteral("刷新缩略图"));
    connect(compareAction, &QAction::triggered, this, &PhotoOperation::startComparePhoto);
    connect(refreshThumbAction, &QAction::triggered, this, &PhotoOperation::refreshSelectImgs);
}

void PhotoOperation::iniView()
{
    // Plain buttons parented to the panel; the 成品 and 汰片 buttons are DropButtons instead, so they
    // can take drags.
    const auto button = [this](const QString &text) { return new QPushButton(text, this); };
    rawButton = button(QStringLiteral("照片"));
    fineButton = new DropButton(USAGE_RECOVER, this);
    fineButton->setText(QStringLiteral("成品"));
    designButton = button(QStringLiteral("设计"));
    designDeleteButton = button(QStringLiteral("设计汰片"));
    selectedButton = button(QStringLiteral("已选"));
    unselectButton = button(QStringLiteral("未选"));
    deleteButton = new DropButton(USAGE_REJECT, this);
    deleteButton->setText(QStringLiteral("汰片"));
    modelButton = button(QStringLiteral("模式"));
    familyButton = button(QStringLiteral("家居"));
    compareButton = button(QStringLiteral("对比"));
    produceButton = button(QStringLiteral("制作"));
    refreshButton = button(QStringLiteral("刷新"));
    n8Button = button(QStringLiteral("N8选版"));
    // Created only under its switch; otherwise the pointer stays nullptr, as with the two video
    // buttons.
    if (Config::isOpenN8)
        n8SyncButton = button(QStringLiteral("同步N8选版"));
    if (Config::isShowSpVideo)
        testVideoButton = button(QStringLiteral("试拍视频"));
    if (Config::isShowJxVideo)
        retouchVideoButton = button(QStringLiteral("精修视频"));
    albumLabel = new QLabel(QStringLiteral("当前相册：照片"), this);
    orderModeLabel = new QLabel(this);

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    // Null widgets are skipped, so an absent optional button just leaves its row shorter.
    const auto row = [column](std::initializer_list<QWidget *> widgets) {
        auto *line = new QHBoxLayout;
        for (QWidget *widget : widgets) {
            if (widget)
                line->addWidget(widget);
        }
        column->addLayout(line);
    };
    row({ rawButton, fineButton });
    row({ designButton, designDeleteButton });
    row({ selectedButton, unselectButton, deleteButton });
    column->addSpacing(5);
    row({ modelButton, familyButton, compareButton });
    row({ produceButton, refreshButton, n8Button });
    // Prevents an empty row when all three optional buttons are null; with only isShowSpVideo on,
    // the row holds just testVideoButton.
    if (Config::isOpenN8 || Config::isShowSpVideo || Config::isShowJxVideo)
        row({ n8SyncButton, testVideoButton, retouchVideoButton });
    column->addWidget(albumLabel);
    column->addWidget(tableView);
    column->addWidget(listWidget);
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 2, 0, 2);
    modeRow->setSpacing(4);
    modeRow->addWidget(orderModeLabel, 0, Qt::AlignVCenter);
    modeRow->addStretch();
    column->addLayout(modeRow);

    auto *outer = new QHBoxLayout(this);
    outer->addWidget(content);

    // Checking one album button unchecks the others. The mode, compare, produce, refresh and N8
    // buttons stay outside the group as plain push buttons.
    albumGroup = new QButtonGroup(this);
    albumGroup->setExclusive(true);
    for (QPushButton *album :
        { rawButton, static_cast<QPushButton *>(fineButton), static_cast<QPushButton *>(deleteButton),
            designButton, designDeleteButton, selectedButton, unselectButton }) {
        album->setCheckable(true);
        albumGroup->addButton(album);
    }
    // Fits the PHOTO_FINE start that currentType also holds.
    fineButton->setChecked(true);

    applyShopSwitches();
    const QList<QPair<QWidget *, const char *>> names = { { rawButton, "rawButton" },
        { fineButton, "fineButton" }, { deleteButton, "deleteButton" }, { designButton, "designButton" },
        { designDeleteButton, "designDeleteButton" }, { selectedButton, "selectedButton" },
        { unselectButton, "unselectButton" }, { n8Button, "n8Button" }, { n8SyncButton, "n8SyncButton" },
        { familyButton, "familyButton" }, { compareButton, "compareButton" },
        { produceButton, "produceButton" }, { albumLabel, "albumLabel" }, { refreshButton, "refreshButton" },
        { modelButton, "modelButton" }, { testVideoButton, "testVideoButton" },
        { retouchVideoButton, "retouchVideoButton" }, { orderModeLabel, "orderModeLabel" } };
    // Needed because the optional buttons may be null.
    for (const auto &named : names) {
        if (named.first)
            named.first->setObjectName(QLatin1String(named.second));
    }
}

void PhotoOperation::applyShopSwitches()
{
    rawButton->setVisible(Config::isShowRawButton);
    deleteButton->setVisible(Config::isShowDeleteButton);
    designButton->setVisible(Config::isShowDesignButton);
    designDeleteButton->setVisible(Config::isShowDesignButton);
    modelButton->setVisible(Config::isShowModelButton);
    selectedButton->setVisible(Config::isShowSelectedButton);
    unselectButton->setVisible(Config::isShowUnselectButton);
    refreshButton->setVisible(Config::isShowRefreshButton);
    // Any value other than "0", the empty string included, shows these three buttons.
    familyButton->setVisible(Config::showfurniturebutton != QLatin1String("0"));
    produceButton->setVisible(Config::showfabricationbutton != QLatin1String("0"));
    compareButton->setVisible(Config::showcontrastbutton != QLatin1String("0"));
    // n8Button always exists but is shown and connected only when N8 is open.
    n8Button->setVisible(Config::isOpenN8);
    albumLabel->setVisible(Config::isshow_photonum);
}

void PhotoOperation::iniAction()
{
    connect(rawButton, &QPushButton::clicked, this, &PhotoOperation::clickRawPhoto);
    connect(fineButton, &QPushButton::clicked, this, &PhotoOperation::clickFinePhoto);
    connect(deleteButton, &QPushButton::clicked, this, &PhotoOperation::clickDeletePhoto);
    connect(designButton, &QPushButton::clicked, this, &PhotoOperation::clickDesignPhoto);
    connect(designDeleteButton, &QPushButton::clicked, this, &PhotoOperation::clickDesignDeletePhoto);
    connect(selectedButton, &QPushButton::clicked, this, &PhotoOperation::clickUsedPhoto);
    connect(unselectButton, &QPushButton::clicked, this, &PhotoOperation::clickUnusedPhoto);
    connect(compareButton, &QPushButton::clicked, this, &PhotoOperation::clickCompare);
    connect(familyButton, &QPushButton::clicked, this, &PhotoOperation::clickFamily);
    connect(produceButton, &QPushButton::clicked, this, &PhotoOperation::clickProduce);
    // n8SyncButton exists only under the same switch, so this guard also avoids connecting a null
    // pointer.
    if (Config::isOpenN8) {
        connect(n8Button, &QPushButton::clicked, this, &PhotoOperation::clickN8Photo);
        connect(n8SyncButton, &QPushButton::clicked, this, &PhotoOperation::clickSynN8Photo);
    }
    connect(modelButton, &QPushButton::clicked, this, &PhotoOperation::clickSwitchView);
    connect(refreshButton, &QPushButton::clicked, this, &PhotoOperation::clickReloadThumb);
    if (testVideoButton)
        connect(testVideoButton, &QPushButton::clicked, this, &PhotoOperation::clickVideo);
    if (retouchVideoButton)
        connect(retouchVideoButton, &QPushButton::clicked, this, &PhotoOperation::clickFinalVideo);
    connect(listWidget, &QListWidget::itemClicked, this, &PhotoOperation::selectItem);
    // isDrag is overloaded; the cast selects the QListWidgetItem overload for the member pointer.
    connect(listWidget, &QListWidget::itemPressed, this,
        static_cast<void (PhotoOperation::*)(QListWidgetItem *)>(&PhotoOperation::isDrag));
    connect(listWidget, &QListWidget::itemSelectionChanged, this, &PhotoOperation::itemChanged);
    connect(tableView, &QTableView::clicked, this, &PhotoOperation::selectRow);
    // selectionModel exists only after setModel in iniTabelView, so this connection depends on
    // that call running first.
    connect(tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &PhotoOperation::selectTableRow);
    connect(tableView, &QTableView::pressed, this,
        static_cast<void (PhotoOperation::*)(const QModelIndex &)>(&PhotoOperation::isDrag));
    // Presses on either viewport pass through eventFilter, which forgets m_shownBySelection.
    tableView->viewport()->installEventFilter(this);
    listWidget->viewport()->installEventFilter(this);
    // Both views are registered as drag sources for the two drop buttons; a drop reaches
    // dropButtonSlot with the ButtonUsage the button was built with.
    fineButton->setDragSources({ tableView, listWidget });
    deleteButton->setDragSources({ tableView, listWidget });
    connect(fineButton, &DropButton::dropMessage, this, &PhotoOperation::dropButtonSlot);
    connect(deleteButton, &DropButton::dropMessage, this, &PhotoOperation::dropButtonSlot);
}

void PhotoOperation::refreshSortStatusLab()
{
    // Modes 1 and 2 get their own text; any other value, including 0 or a negative number, falls
    // to the default.
    switch (Config::getOrderMode()) {
    case 1:
        orderModeLabel->setText(QStringLiteral(".."));
        break;
    case 2:
        orderModeLabel->setText(QStringLiteral("..."));
        break;
    default:
        orderModeLabel->setText(QStringLiteral("."));
        break;
    }
}

void PhotoOperation::clickSwitchView()
{
    isThumbnailView = !isThumbnailView;
    tableView->setVisible(!isThumbnailView);
    listWidget->setVisible(isThumbnailView);
}

bool PhotoOperation::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses on the two viewports clear the remembered photo; other events and other watched
    // objects pass untouched.
    if (event->type() == QEvent::MouseButtonPress
        && (watched == tableView->viewport() || watched == listWidget->viewport()))
        m_shownBySelection.clear();
    // The base result is returned, so the press still reaches the view.
    return QWidget::eventFilter(watched, event);
}

void PhotoOperation::paintEvent(QPaintEvent *event)
{
    // A column the user narrowed to 22 pixels or less is taken away altogether.
    for (int column = 0; column < tableModel->columnCount(); ++column) {
        // A column narrowed to 20 is set to 0. A hidden column also satisfies the test on every
        // paint, so it stays hidden until widened past 22.
        if (tableView->columnWidth(column) <= 22)
            tableView->setColumnWidth(column, 0);
    }
    QWidget::paintEvent(event);
}

void PhotoOperation::setLocked()
{
    // Only turns dragging off; nothing here turns it back on when the lock is lifted.
    if (Config::isLocked)
        setDragging(false);
}

void PhotoOperation::setDragging(bool enabled)
{
    listWidget->setDragEnabled(enabled);
    tableView->setDragEnabled(enabled);
}

void PhotoOperation::setContextMenu(MenuUse use, const QString &compareText)
{
    // Each view's request reaches the menu exactly once, or not at all while the menu is off.
    disconnect(
        tableView, &QWidget::customContextMenuRequested, this, &PhotoOperation::showMouseRightButtonForTable);
    disconnect(listWidget, &QWidget::customContextMenuRequested, this, &PhotoOperation::showMouseRightButton);
    // Off leaves both views disconnected and the actions unchanged, so no menu opens.
    if (use == MenuUse::Off)
        return;
    connect(
        tableView, &QWidget::customContextMenuRequested, this, &PhotoOperation::showMouseRightButtonForTable);
    connect(listWidget, &QWidget::customContextMenuRequested, this, &PhotoOperation::showMouseRightButton);

    // Removes every connection from the action to this panel, so exactly one handler is wired
    // after the branch below.
    compareAction->disconnect(this);
    compareAction->setText(compareText);
    if (use == MenuUse::Recover)
        connect(compareAction, &QAction::triggered, this, &PhotoOperation::recoverToFinal);
    else
        connect(compareAction, &QAction::triggered, this, &PhotoOperation::startComparePhoto);
    // Removing first and adding back only for CompareAndRefresh keeps refresh in the menu at most
    // once, always placed after the compare action.
    contextMenu->removeAction(refreshThumbAction);
    if (use == MenuUse::CompareAndRefresh)
        contextMenu->addAction(refreshThumbAction);
}

void PhotoOperation::showMouseRightButton(const QPoint &)
{
    // Opens at the cursor, not at the unused position argument, and blocks in a local event loop
    // until the menu closes.
    contextMenu->exec(QCursor::pos());
}

void PhotoOperation::showMouseRightButtonForTable(const QPoint &)
{
    contextMenu->exec(QCursor::pos());
}

void PhotoOperation::clickCompare()
{
    emit comparePhoto();
}

void PhotoOperation::clickFamily()
{
    emit familyPhoto();
}

void PhotoOperation::clickProduce()
{
    // Sends the toggled state before storing it, so the first click sends true and the next one
    // false.
    emit producePhoto(!productPanelShown);
    productPanelShown = !productPanelShown;
}
