/*
 * Builds the window of one opened order from three nested splitters that hold the viewer, the
 * home-decor template panel, the album panel and the product panel, and connects the panels'
 * signals, most of them through its own slots. The constructor sends two server queries, and their
 * replies fill ProductData::all_product_requirement and the DirServer template and music paths.
 * Each time the product panel is shown or hidden, or the window is resized or shown,
 * fitPanelsToWidth decides whether the viewer column steps aside for the full goods table. Closing
 * asks for confirmation, then opens a new order desk carrying orderList and lastQueryBody.
 */
#include "selection/selectphotoview.h"

#include "core/config.h"
#include "core/dirserver.h"
#include "core/fileoperation.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/selectfamilytypedialog.h"
#include "core/sizefit.h"
#include "core/tablesetup.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "products/productdlg.h"
#include "selection/familydlg.h"
#include "selection/photoview.h"
#include "selection/selectionlogging.h"
#include "signin/orderwindow.h"
#include "signin/searchorder.h"

#include <QCloseEvent>
#include <QEventLoopLocker>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QResizeEvent>
#include <QSplitter>

SelectPhotoView::SelectPhotoView(QWidget *parent)
    : QMainWindow(parent)
{
    // Config::isLocked is read only here, before any panel is built; a lock set later arrives
    // through setLocked instead.
    if (Config::isLocked)
        MessageBox::information(nullptr, QStringLiteral("警告"),
            QStringLiteral("该订单已锁定，仅能查看选片结果，如需修改请先解锁"));

    // The outer split puts the middle column on the left and the product panel on the right. Its
    // handle stays 0 wide while the product panel is hidden, and showProduceDlg widens it to 2.
    // Non-collapsible children keep either side from being dragged to nothing.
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

    // Holds the viewer above the home-decor panel; its handle is 0 until onReceiveFamilyType shows
    // that panel and sets it to 2.
    leftSplitter = new QSplitter(Qt::Vertical);
    leftSplitter->setHandleWidth(0);
    leftSplitter->setOpaqueResize(false);
    leftSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #777777; }"));

    // This order: the goods query, then (in the viewer) the crop sizes, then the album panel's
    // photo information, each sent by its panel's constructor.
    productDlg = new ProductDlg(this);
    photoView = new PhotoView(this);
    familyDlg = new FamilyDlg(this);
    photoOperation = new PhotoOperation(this);

    // The resulting tree is mainSplitter[middleSplitter[leftSplitter[photoView, familyDlg],
    // photoOperation], productDlg], and the splitter indexes used later follow this order.
    leftSplitter->addWidget(photoView);
    leftSplitter->addWidget(familyDlg);
    middleSplitter->addWidget(leftSplitter);
    middleSplitter->addWidget(photoOperation);
    mainSplitter->addWidget(middleSplitter);
    mainSplitter->addWidget(productDlg);
    setCentralWidget(mainSplitter);
    // The viewer takes what the album column leaves; the column starts wide enough for its table.
    middleSplitter->setStretchFactor(0, 1);
    middleSplitter->setStretchFactor(1, 0);
    // width() is the window's width before showMaximized, so these are starting sizes only, and
    // qMax keeps the viewer at least 1 pixel wide. If albumWidth came to 420 in a 640-wide window
    // the sizes would be {220, 420}; in a 300-wide window they would be {1, 420}.
    const int albumWidth = scaledPixels(420);
    middleSplitter->setSizes({ qMax(1, width() - albumWidth), albumWidth });

    familyDlg->hide();
    productDlg->hide();

    changeTitle();
    connectPanels();
    // Both queries are asynchronous, so the constructor returns before either reply arrives.
    queryAllReq();
    queryFamilyPicPath();
}

SelectPhotoView::~SelectPhotoView()
{
    // post replaces manager on each call, so only the latest manager is deleted here; earlier ones
    // are children of this window and go with it. Deleting each panel before its splitter takes it
    // out of its parent, so the splitters do not delete it a second time.
    delete manager;
    delete productDlg;
    delete photoView;
    delete familyDlg;
    delete photoOperation;
    delete leftSplitter;
    delete middleSplitter;
    delete mainSplitter;
    // Nothing of this order may show up in the next one.
    ImageData::getInstance()->clearImages();
}

// A few signals that need no translation connect the panels directly, such as the viewer's rotate,
// delete-animation and thumbnail-refresh signals to the album panel.
void SelectPhotoView::connectPanels()
{
    using Album = PhotoOperation;
    connect(photoOperation, &Album::sendDragMessage, this, &SelectPhotoView::receiveDragIndex);
    connect(photoOperation, &Album::producePhoto, this, &SelectPhotoView::showProduceDlg);
    connect(photoOperation, &Album::sendPhotoModel, this, &SelectPhotoView::changePhotoModel);
    connect(photoOperation, &Album::SendImage, this, &SelectPhotoView::receiveImage);
    connect(photoOperation, &Album::familyPhoto, this, &SelectPhotoView::showFamilyDlg);
    connect(photoOperation, QOverload<>::of(&Album::comparePhoto), this,
        QOverload<>::of(&SelectPhotoView::onComparePhoto));
    connect(photoOperation, QOverload<QStringList>::of(&Album::comparePhoto), this,
        QOverload<QStringList>::of(&SelectPhotoView::onComparePhoto));
    connect(photoOperation, &Album::showCryPicture, this, &SelectPhotoView::showPhoto);
    connect(photoOperation, &Album::sumbitSampleReslut, this, &SelectPhotoView::showSumbitDialog);
    connect(photoOperation, &Album::sign_sendPhotoViewPhotoNumLabVisable, photoView,
        &PhotoView::slt_photoNumLabVisible);
    connect(familyDlg, &FamilyDlg::sendFamilyBigPicPath, this, &SelectPhotoView::showFamilyBigPic);
    connect(
        photoView, &PhotoView::sendUpdateMiddleRefresh, this, &SelectPhotoView::receiveRefreshMiddleWindow);
    connect(photoView, &PhotoView::sendClipChanged, this, &SelectPhotoView::receiveClipChanged);
    connect(photoView, &PhotoView::sendRemarkChanged, this, &SelectPhotoView::receiveRemarkChanged);
    connect(photoView, &PhotoView::sendDeleteImage, this, &SelectPhotoView::receiveDeleteImage);
    connect(photoView, &PhotoView::sendTitleChange, this, &SelectPhotoView::changeTitle);
    connect(photoView, &PhotoView::updateProductThumb, this, &SelectPhotoView::OnUpdateProductThumb);
    connect(photoView, &PhotoView::sendAnimalStopDeleteIMG, photoOperation, &Album::deletePhotoSlot);
    connect(photoView, &PhotoView::sendUpdateRotateImg, photoOperation, &Album::updateMiddleThumimg);
    connect(photoView, &PhotoView::sendUpdateThumbIconOneRefresh, photoOperation,
        &Album::updateThumbIconOneRefresh);
    connect(photoView, &PhotoView::sendProAddImg, this, &SelectPhotoView::rightWidgetProUpdateImg);
    connect(productDlg, &ProductDlg::getPicNamelist, this, &SelectPhotoView::sendProductMessage);
    connect(productDlg, &ProductDlg::showImage, this, &SelectPhotoView::receiveImage);
    connect(productDlg, &ProductDlg::updateImage, this, &SelectPhotoView::updateMiddleTableImage);
    connect(productDlg, &ProductDlg::sendSetLocked, this, &SelectPhotoView::setLocked);
    connect(productDlg, &ProductDlg::changeView, photoOperation, &Album::clickSwitchView);
}

void SelectPhotoView::registerWithOrderDesk()
{
    // The desk keeps only this function, and each call opens a new window for the order then in
    // Config.
    OrderWindow::setOpener([](const QList<order> &orderList, const QByteArray &lastQueryBody) {
        openOrder(orderList, lastQueryBody);
    });
}

SelectPhotoView *SelectPhotoView::openOrder(const QList<order> &orderList, const QByteArray &lastQueryBody)
{
    // The window has no parent, and WA_DeleteOnClose makes an accepted close delete it, after
    // which its destructor clears ImageData. orderList and lastQueryBody are set after
    // construction, so the constructor's queries rely on Config alone.
    auto *window = new SelectPhotoView(nullptr);
    window->orderList = orderList;
    window->lastQueryBody = lastQueryBody;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    return window;
}

QString SelectPhotoView::titleForShowMode(int showMode)
{
    // The index is the show mode: showMode 1 gives "影楼选片系统(只原图)", while -1 or 6 leave the bare
    // title.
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

// The slot is a member-function pointer, so each caller names its own reply handler and post binds
// it to the new manager's finished signal.
void SelectPhotoView::post(const QString &url, const QByteArray &body, const QString &label,
    void (SelectPhotoView::*slot)(QNetworkReply *))
{
    // Each request has a manager of its own, so each reply reaches only its slot.
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, slot);
    FormPost::send(manager, url, body, label);
}

void SelectPhotoView::queryAllReq()
{
    post(Config::url_query_orderdescr, orderFields(), QStringLiteral("orderDesc"),
        &SelectPhotoView::queryAllReqCallBack);
}

void SelectPhotoView::queryAllReqCallBack(QNetworkReply *reply)
{
    // On failure, ProductData::all_product_requirement keeps its previous value.
    const FormPost::Reply judged
        = FormPost::judge(reply, QStringLiteral("查询产品信息错误："), QStringLiteral("orderDesc"));
    if (judged.ok())
        ProductData::all_product_requirement = FormPost::text(judged.object, QStringLiteral("orderdescr"));
}

void SelectPhotoView::queryFamilyPicPath()
{
    post(Config::url_query_picpath,
        FormBody::withToken()
            .add("shopid", Config::shop_id)
            .add("companyid", Config::super_id)
            .add("order_photo_id", Config::order_id)
            .add("order_sample_infoid", Config::order_sample_infoid),
        QStringLiteral("homePath"), &SelectPhotoView::queryFamilyPicPathCallBack);
}

void SelectPhotoView::queryFamilyPicPathCallBack(QNetworkReply *reply)
{
    const FormPost::Reply judged
        = FormPost::judge(reply, QStringLiteral("查询家居模板路径错误："), QStringLiteral("familyobj"));
    if (!judged.ok())
        return;
    QString homeRoot
        = FileOperation::changeIntoMacPath(FormPost::text(judged.object, QStringLiteral("homepicpath")));
    // The separator is added only to a non-empty root, so a missing path stays empty instead of
    // becoming "/"; the music path below gets no separator at all.
    if (!homeRoot.isEmpty())
        homeRoot += QLatin1Char('/');
    DirServer::setHomeModelPath(homeRoot);
    DirServer::setBackgroundMusicPath(
        FileOperation::changeIntoMacPath(FormPost::text(judged.object, QStringLiteral("backgroundmp3path"))));
}

void SelectPhotoView::keyPressEvent(QKeyEvent *event)
{
    qCDebug(lcSelection) << "event->key()" << event->key();
    // F1, F2, F3 and F11 press the album panel's buttons. F12 flips the order mode and has the
    // album panel show the current ImageData type again. Other keys do nothing and are not passed
    // on to QMainWindow.
    switch (event->key()) {
    case Qt::Key_F1:
        photoOperation->clickRawPhoto();
        break;
    case Qt::Key_F2:
        photoOperation->clickFinePhoto();
        break;
    case Qt::Key_F3:
        photoOperation->clickDeletePhoto();
        break;
    case Qt::Key_F11:
        photoOperation->clickSwitchView();
        break;
    case Qt::Key_F12:
        Config::changeOrderMode();
        qCDebug(lcSelection) << "f12" << Config::getOrderMode();
        photoOperation->showWhichType(ImageData::getInstance()->getType());
        break;
    default:
        break;
    }
}

void SelectPhotoView::closeEvent(QCloseEvent *event)
{
    // Any answer other than Yes, including dismissing the box, leaves the window open.
    if (MessageBox::question(nullptr, QString(), QStringLiteral("确认关闭选片系统？")) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    qCDebug(lcSelection) << "back to the order desk with the last search";
    // The desk shows before this window goes; the locker only guards the moment in between.
    QEventLoopLocker keepRunning;
    // The new desk starts from this window's copies of the desk's list and query body, with
    // repeatLastQuery set before it is shown.
    auto *desk = new SearchOrder(nullptr);
    desk->orderList = orderList;
    desk->lastQueryBody = lastQueryBody;
    desk->repeatLastQuery = true;
    desk->setAttribute(Qt::WA_DeleteOnClose);
    desk->showMaximized();
    desk->ReloadTableView();
    // If the window came from openOrder, its WA_DeleteOnClose deletes it now.
    event->accept();
}

void SelectPhotoView::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitPanelsToWidth();
}

void SelectPhotoView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The room is known once the window is laid out on the screen.
    fitPanelsToWidth();
}

void SelectPhotoView::fitPanelsToWidth()
{
    // Where the product panel, beside the viewer, would show fewer goods columns than in a window
    // of a full-HD screen, the goods table shows all its columns and the viewer gives its room to
    // the panel while that is open: the room decides, not the size of the screen.
    if (productDlg->isHidden() || !mainSplitter->isVisible()) {
        // With no product panel, or before the window is on screen, there is nothing to share the
        // width with, so the viewer column always comes back.
        leftSplitter->show();
        return;
    }
    const bool besideViewer = !leftSplitter->isHidden();
    // Measuring needs the viewer column shown. It is therefore done while the column is already
    // shown, or on the very first call; while the column is hidden, the width from the last layout
    // beside the viewer is reused.
    if (besideViewer || besideViewerWidth == 0)
        measureBesideViewer();
    bool small = goodsWantWholeTable();
    if (!small && !besideViewer) {
        // Back beside the viewer: the room as it is laid out now decides once more.
        measureBesideViewer();
        small = goodsWantWholeTable();
    }
    // These settings are applied last, because measureBesideViewer leaves the narrow table and the
    // viewer shown. When small is true, the table shows all its columns and the viewer column
    // hides.
    productDlg->showWholeTable(small);
    leftSplitter->setVisible(!small);
}

void SelectPhotoView::measureBesideViewer()
{
    // This puts the layout in its beside-the-viewer state, and refresh lays the splitters out at
    // once so that middleSplitter->width() is current. The outer handle counts as taken. The
    // viewer is left shown and the table narrow, and callers set both afterwards.
    leftSplitter->show();
    productDlg->showWholeTable(false);
    mainSplitter->refresh();
    besideViewerWidth = middleSplitter->width() + mainSplitter->handleWidth();
}

bool SelectPhotoView::goodsWantWholeTable() const
{
    // room is what the product panel gets beside the viewer, and room + 1920 - width() equals 1920
    // - besideViewerWidth, its share in a 1920-wide window. For example, a window 1366 wide with
    // besideViewerWidth 900 compares 466 against 1020, and the result is true if 466 fits fewer
    // goods columns. At exactly 1920 wide both sides are equal, so the result is false.
    const int fullHdWidth = 1920;
    const int room = mainSplitter->width() - besideViewerWidth;
    return productDlg->goodsColumnsShownIn(room)
        < productDlg->goodsColumnsShownIn(room + fullHdWidth - width());
}

void SelectPhotoView::showPhoto(QStringList selectedImages)
{
    photoView->showCryLabelNew(selectedImages);
}

void SelectPhotoView::rightWidgetProUpdateImg(QStringList imgs)
{
    productDlg->setPicNames(imgs);
    productDlg->addToProduct1();
}

void SelectPhotoView::showSumbitDialog(int type)
{
    productDlg->refreshProduct(type);
}

void SelectPhotoView::showFamilyDlg()
{
    // Each familyPhoto signal toggles the panel: one opens the type chooser, the next hides the
    // panel. On opening, familyOpen is set at once, but the panel appears only when the chooser
    // sends a type.
    familyShown = !familyShown;
    if (!familyShown) {
        photoOperation->familyOpen = false;
        familyDlg->hide();
        leftSplitter->setHandleWidth(0);
        return;
    }
    photoOperation->familyOpen = true;
    // The chooser has no parent and deletes itself on close, and application modality blocks every
    // other window while it is open.
    auto *chooser = new SelectFamilyTypeDialog(nullptr);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::ApplicationModal);
    connect(chooser, &SelectFamilyTypeDialog::sendType, this, &SelectPhotoView::onReceiveFamilyType);
    chooser->show();
}

void SelectPhotoView::onReceiveFamilyType(int t)
{
    QString folder;
    // Type 1 picks the living-room folder and 2 the other folder; any other value, 0 included,
    // picks the bedroom folder.
    switch (t) {
    case 1:
        folder = DirServer::getLivingRoomHomeModelPath();
        break;
    case 2:
        folder = DirServer::getOtherHomeModelPath();
        break;
    default:
        folder = DirServer::getBedRoomHomeModelPath();
        break;
    }
    familyDlg->show();
    leftSplitter->setHandleWidth(2);
    leftSplitter->setStretchFactor(1, 1);
    familyDlg->importFamilyPic(folder);
}

void SelectPhotoView::receiveClipChanged(QString name)
{
    photoOperation->onClipChanged(name);
}

void SelectPhotoView::receiveRemarkChanged(QString name)
{
    photoOperation->onRemarkChanged(name);
}

void SelectPhotoView::receiveDeleteImage(QStringList imageList)
{
    photoOperation->removeListItem(imageList);
    photoOperation->refreshWholeTable();
}

void SelectPhotoView::receiveImage()
{
    photoView->stopTimerAcitve();
    photoView->showImage();
}

void SelectPhotoView::updateMiddleTableImage(QStringList imgNameList)
{
    photoOperation->refreshImageProduct(imgNameList);
}

void SelectPhotoView::receiveRefreshMiddleWindow(QStringList deletedImageNames)
{
    qCDebug(lcSelection) << "刷新中部，删除一些缩略图";
    receiveDeleteImage(deletedImageNames);
}

void SelectPhotoView::sendProductMessage()
{
    QStringList names = photoOperation->GetSelectedItems(false);
    qCDebug(lcSelection) << "添加到产品的图片数组" << names;
    productDlg->setPicNames(names);
}

void SelectPhotoView::changePhotoModel(PHOTOMODEL use, int currentType, SELETYPE selType)
{
    // currentType reaches the viewer even when use is out of range and the rest is skipped.
    photoView->currentType = currentType;
    // use is cast to PHOTOTYPE by value, so only values from MODEL_RAW to MODEL_DESIGNDELETED get
    // through.
    if (use < MODEL_RAW || use > MODEL_DESIGNDELETED)
        return;
    // The viewer shows and steps through the list the album panel shows: in 成品 that may be
    // only its 已选 or 未选 photos.
    ImageData::getInstance()->setType(static_cast<PHOTOTYPE>(use), use == MODEL_FINE ? selType : SELE_ALL);
    // The viewer's buttons are enabled only in MODEL_FINE, the one mode that also passes selType
    // on.
    photoView->setButtonsEnable(use == MODEL_FINE);
}

void SelectPhotoView::showProduceDlg(bool isVisible)
{
    if (isVisible) {
        // When shown, the handle becomes 2 wide and stretch factor 1 gives the product panel the
        // extra width; when hidden, the handle returns to 0. Either way, fitPanelsToWidth then
        // settles whether the viewer column stays.
        productDlg->show();
        mainSplitter->setHandleWidth(2);
        mainSplitter->setStretchFactor(1, 1);
    } else {
        productDlg->hide();
        mainSplitter->setHandleWidth(0);
    }
    fitPanelsToWidth();
}

void SelectPhotoView::showFamilyBigPic(QString &path)
{
    photoView->showFamilyPic(path);
}

void SelectPhotoView::onComparePhoto()
{
    photoView->showComparePic();
}

void SelectPhotoView::onComparePhoto(QStringList paths)
{
    photoView->showComparePic(paths);
}

void SelectPhotoView::receiveDragIndex(bool isdrag, QString &path)
{
    photoView->setImageEditerDragIndex(isdrag, path);
}

void SelectPhotoView::OnUpdateProductThumb()
{
    productDlg->refreshList();
}

void SelectPhotoView::setLocked()
{
    // Only the viewer, album and product panels are locked; the home-decor panel is not told.
    photoView->setLocked();
    photoOperation->setLocked();
    productDlg->setLocked();
}
