// The photos of one goods line: the list below the goods table, adding by drop, by the viewer and
// by paste, removing and cutting, and the line's photo-list post.

#include "products/productdlg.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "core/formbody.h"
#include "core/formpost.h"
#include "core/messagebox.h"
#include "core/plaintooltip.h"
#include "core/postguard.h"
#include "photos/imagedata.h"
#include "photos/productdata.h"
#include "photos/thumbnailthread.h"
#include "products/droplistwidget.h"
#include "products/productslogging.h"

#include "ui_productdlg.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>
#include <QThreadPool>

namespace
{
const int kItemWidth = 100;
const int kHeightWithoutName = 101;
const int kRefillHeightWithName = 130;
const int kAddedHeightWithName = 120;

void refuse(const QString &text)
{
    MessageBox::information(nullptr, QString(), text);
}

const QString kSentRefusal = QStringLiteral("产品已发件，不可修改");
const QString kPhotoListPost = QStringLiteral("updategoodpicpath");
const QString kNoLine = QStringLiteral("请选择一项产品");
} // namespace

void ProductDlg::setupPhotoList()
{
    picList = new DropListWidget(this);
    picList->setViewMode(QListView::IconMode);
    picList->setIconSize(QSize(1000, 1000));
    picList->setResizeMode(QListView::Adjust);
    picList->setSpacing(10);
    picList->setTextElideMode(Qt::ElideLeft);
    picList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    picList->setContextMenuPolicy(Qt::CustomContextMenu);
    picList->setDragEnabled(true);
    picList->setAcceptDrops(true);
    ui->verticalLayout->addWidget(picList);

    connect(picList, &DropList::dropMessage, this, &ProductDlg::addToProduct);
    connect(picList, &QListWidget::itemClicked, this, &ProductDlg::selectItem);
    connect(picList, &QWidget::customContextMenuRequested, this, &ProductDlg::showMouseRightButton);

    deleteAction = new QAction(QStringLiteral("删除"), this);
    cutAction = new QAction(QStringLiteral("剪切照片"), this);
    connect(deleteAction, &QAction::triggered, this, &ProductDlg::deletePhoto);
    connect(cutAction, &QAction::triggered, this, &ProductDlg::cutImgAction);
    picMenu = new QMenu(picList);
    picMenu->addAction(deleteAction);
    picMenu->addAction(cutAction);
    picMenu->addAction(pasteAction);
}

// --- showing --------------------------------------------------------------------------------

QListWidgetItem *ProductDlg::photoItem(const QString &name, int heightWithName) const
{
    auto *item = new QListWidgetItem;
    item->setToolTip(plainToolTip(name));
    if (Config::isShowThumbName)
        item->setText(name);
    item->setTextAlignment(Qt::AlignBottom);
    item->setSizeHint(QSize(kItemWidth, Config::isShowThumbName ? heightWithName : kHeightWithoutName));
    return item;
}

void ProductDlg::showDefaultThumb(QStringList names)
{
    picList->clear();
    for (const QString &name : qAsConst(names))
        picList->addItem(photoItem(name, kRefillHeightWithName));
}

void ProductDlg::startThumbnail(const QString &name, int index)
{
    // A name that is not among the finished photos has no picture to make an icon of.
    const Image photo = ImageData::getInstance()->getFineImage(name, SELE_ALL);
    if (photo.GetImageName().isEmpty())
        return;
    QThreadPool::globalInstance()->start(new ThumbnailThread(photo, index, listRow, this));
}

void ProductDlg::refreshList()
{
    // After a crop the photos on show are drawn again: those of the line the list shows, else
    // those of the current row.
    int row = rowOfLine(listLineId);
    if (row < 0)
        row = currentRow();
    if (row >= 0)
        refreshList(row);
}

void ProductDlg::refreshList(int row)
{
    const Product *line = lineOfRow(row);
    if (!line)
        return;
    const QString lineId = line->id;
    const QStringList names = line->picpath;
    listLineId = lineId;
    listRow = row;
    showDefaultThumb(names);
    emit updateImage(names);
    for (int i = 0; i < names.size(); ++i)
        startThumbnail(names.at(i), i);
    setNameCell(row);
}

void ProductDlg::refreshList(int row, QStringList added)
{
    const Product *line = lineOfRow(row);
    if (!line)
        return;
    // The list shows another line's photos (or another state of this one): show the line anew.
    if (line->id != listLineId || row != listRow || picList->count() + added.size() != line->picpath.size()) {
        refreshList(row);
        return;
    }
    const QStringList names = line->picpath;
    for (const QString &name : qAsConst(added))
        picList->addItem(photoItem(name, kAddedHeightWithName));
    emit updateImage(names);
    for (int i = 0; i < names.size(); ++i) {
        if (added.contains(names.at(i)))
            startThumbnail(names.at(i), i);
    }
    setNameCell(row);
}

void ProductDlg::updateThumbIcon(int currentRow, int index, QPixmap pic, int)
{
    if (currentRow != listRow || index < 0 || index >= picList->count())
        return;
    QListWidgetItem *item = picList->item(index);
    // The list may have been refilled since the job was queued: the icon must be of this photo.
    const QString name = ThumbnailThread::replyFileName();
    if (!name.isEmpty() && item->toolTip() != name)
        return;
    item->setIcon(QIcon(pic));
}

void ProductDlg::clearPhotoList()
{
    picList->clear();
    listLineId.clear();
    listRow = -1;
}

QStringList ProductDlg::getSelectedItems() const
{
    QStringList names;
    const QList<QListWidgetItem *> selected = picList->selectedItems();
    for (const QListWidgetItem *item : selected)
        names.append(item->toolTip());
    return names;
}

void ProductDlg::selectItem(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString name = FileOperation::getFileName(item->toolTip());
    ImageData *library = ImageData::getInstance();
    if (library->setIterator(name, library->getSeleType()))
        emit showImage();
}

void ProductDlg::showMouseRightButton(const QPoint &)
{
    const bool selected = !picList->selectedItems().isEmpty();
    deleteAction->setEnabled(selected);
    cutAction->setEnabled(selected);
    pasteAction->setEnabled(!copiedPics.isEmpty());
    picMenu->exec(QCursor::pos());
}

// --- adding -----------------------------------------------------------------------------------

Product *ProductDlg::lineTakingPhotos(int row)
{
    Product *line = lineOfRow(row);
    if (!line)
        refuse(kNoLine);
    else if (line->isSent)
        refuse(kSentRefusal);
    return line && !line->isSent ? line : nullptr;
}

void ProductDlg::setPicNames(QStringList &names)
{
    picNames = names;
}

void ProductDlg::addToProduct()
{
    if (!addToProductDuge())
        return;
    emit getPicNamelist();
    addToProductStart();
}

void ProductDlg::addToProduct1()
{
    if (!addToProductDuge())
        return;
    addToProductStart();
}

bool ProductDlg::addToProductDuge()
{
    // A locked order takes no photos, from the viewer or from a drop.
    if (Config::isLocked)
        return false;
    selectRow = currentRow();
    const Product *line = lineTakingPhotos(selectRow);
    return line && !line->isexist;
}

void ProductDlg::addToProductStart()
{
    const Product *line = lineOfRow(selectRow);
    if (!line)
        return;
    addNamesTo(line->id, picNames);
}

QStringList ProductDlg::excludeExistedPics(QStringList names)
{
    const Product *line = lineOfRow(selectRow);
    if (!line)
        return names;
    QStringList existing;
    QStringList remaining;
    for (const QString &name : qAsConst(names)) {
        if (line->picpath.contains(name, Qt::CaseSensitive))
            existing.append(name);
        else
            remaining.append(name);
    }
    if (!existing.isEmpty()) {
        QString text = QStringLiteral("以下照片在该产品中已存在\n");
        for (const QString &name : qAsConst(existing))
            text += name + QLatin1Char(',');
        MessageBox::information(nullptr, QStringLiteral("照片已存在"), text);
    }
    return remaining;
}

void ProductDlg::addNamesTo(const QString &lineId, const QStringList &names)
{
    selectRow = rowOfLine(lineId);
    QStringList added = excludeExistedPics(names);
    // The box above runs an event loop: a goods reply may have replaced the lines, or the order
    // may have been locked. The names go to the line they were meant for, if it is still open.
    const int row = rowOfLine(lineId);
    Product *line = lineOfRow(row);
    if (!line || line->id != lineId || line->isSent || Config::isLocked)
        return;
    for (int i = added.size() - 1; i >= 0; --i) {
        if (line->picpath.contains(added.at(i), Qt::CaseSensitive))
            added.removeAt(i);
    }
    line->picpath += added;
    refreshList(row, added);
    postProPic(lineId);
}

void ProductDlg::tbCopyAction()
{
    if (Config::isLocked)
        return;
    selectRow = currentRow();
    if (const Product *line = lineTakingPhotos(selectRow))
        addNamesTo(line->id, copiedPics);
}

// --- removing ---------------------------------------------------------------------------------

void ProductDlg::deletePhoto()
{
    if (Config::isLocked)
        return;
    const QStringList selected = getSelectedItems();
    if (selected.isEmpty())
        return;
    // The selected photos are those of the line on show, whichever row is current by now.
    const int row = rowOfLine(listLineId);
    Product *line = lineTakingPhotos(row);
    if (!line)
        return;
    for (const QString &name : selected) {
        for (int i = 0; i < line->picpath.size(); ++i) {
            if (FileOperation::getFileName(line->picpath.at(i)) == name) {
                line->picpath.removeAt(i);
                break;
            }
        }
    }
    const QString lineId = line->id;
    selectRow = row;
    emit updateImage(selected);
    refreshList(row);
    postProPic(lineId);
}

void ProductDlg::cutImgAction()
{
    if (Config::isLocked)
        return;
    const Product *line = lineOfRow(rowOfLine(listLineId));
    if (line && line->isSent) {
        refuse(kSentRefusal);
        return;
    }
    copiedPics = getSelectedItems();
    deletePhoto();
}

// --- the line's photo-list post ---------------------------------------------------------------

void ProductDlg::postProPic(const QString &lineId)
{
    const int index = indexOfLine(lineId);
    if (index < 0)
        return;
    // The line's last list may be on the server already: the goods are read before another goes.
    if (holdWhileUnconfirmed(lineId, kPhotoListPost, [this, lineId] { postProPic(lineId); }))
        return;
    const QString joined = ProductData::m_products.at(index).picpath.join(QLatin1Char('|'));
    PhotoListPost &post = photoPosts[lineId];
    if (post.inFlight) {
        post.waiting = joined;
        return;
    }
    sendPhotoList(lineId, joined);
}

void ProductDlg::sendPhotoList(const QString &lineId, const QString &joined)
{
    PhotoListPost &post = photoPosts[lineId];
    post.inFlight = true;
    post.waiting.reset();
    const QByteArray body = FormBody::withToken()
                                .add("order_photo_id", Config::order_id)
                                .add("shopid", Config::shop_id)
                                .add("uid", Config::manager_id)
                                .add("id", lineId)
                                .add("companyid", Config::super_id)
                                .add("order_sample_infoid", Config::order_sample_infoid)
                                .add("picpath", joined);
    auto *poster = new QNetworkAccessManager(this);
    connect(
        poster, &QNetworkAccessManager::finished, this, [this, lineId, joined, body](QNetworkReply *reply) {
            // The waiting list leaves before a failure box can hold it up; it carries the whole list.
            const bool superseded = photoListPostDone(lineId);
            const FormPost::Reply judged = queryPostPicCallBack(reply);
            if (judged.ok()) {
                heldPhotos.insert(lineId, joined.isEmpty() ? QStringList() : joined.split(QLatin1Char('|')));
                return;
            }
            // A newer list of the line is on its way: the server's last word is that one.
            if (superseded)
                return;
            // An answer lost on the way, or one that is no answer, leaves open whether the list was
            // stored: a slow server stores first and answers late. Only the server can tell.
            if (judged.answerLost || judged.outcome == FormPost::Outcome::NotAnObject)
                lineAnswerLost(lineId, kPhotoListPost, body, [this, lineId] { postProPic(lineId); });
            else
                restoreHeldPhotos(lineId);
        });
    connect(poster, &QNetworkAccessManager::finished, poster, &QObject::deleteLater);
    FormPost::send(poster, Config::url_post_productpicpath, body, kPhotoListPost);
    UnconfirmedChanges::goingOut(UnconfirmedChanges::Kind::GoodsLine, lineId);
    // The window that holds the panel stays until the answer is in: a refusal puts the line back.
    PostGuard::hold(this, poster);
}

bool ProductDlg::photoListPostDone(const QString &lineId)
{
    PhotoListPost &post = photoPosts[lineId];
    post.inFlight = false;
    // A copy: sending clears the waiting list.
    const std::optional<QString> next = post.waiting;
    if (next)
        sendPhotoList(lineId, *next);
    else
        photoPosts.remove(lineId);
    return next.has_value();
}

void ProductDlg::restoreHeldPhotos(const QString &lineId)
{
    // A newer list of the line went out meanwhile (a box above ran an event loop): it decides.
    if (photoPosts.contains(lineId) || !heldPhotos.contains(lineId))
        return;
    const int index = indexOfLine(lineId);
    if (index < 0)
        return;
    const QStringList held = heldPhotos.value(lineId);
    Product &line = ProductData::m_products[index];
    if (line.picpath == held)
        return;
    const QString goodsName = line.goodname;
    QStringList touched = line.picpath;
    for (const QString &name : held) {
        if (!touched.contains(name))
            touched.append(name);
    }
    line.picpath = held;
    // The album panel's goods marks, and with them the refusal to reject, follow the line.
    emit updateImage(touched);
    const int row = rowOfLine(lineId);
    if (row >= 0 && lineId == listLineId)
        refreshList(row);
    else if (row >= 0)
        setNameCell(row);
    MessageBox::information(nullptr, QStringLiteral("提示"),
        QStringLiteral("%1 的照片未能保存到服务器，已恢复为服务器上的照片。").arg(goodsName));
}

FormPost::Reply ProductDlg::queryPostPicCallBack(QNetworkReply *reply)
{
    return FormPost::judge(
        reply, QStringLiteral("提交图片路径错误："), QStringLiteral("updategoodpicpath reply:"));
}
