// The album panel's keyboard: the shop's shortcut pairs tested in a fixed order, some of which end
// the handling of the press; Shift for the viewer's photo counter; and the order's two video lists.

#include "selection/photooperation.h"

#include "core/config.h"
#include "core/fileoperation.h"
#include "core/messagebox.h"
#include "core/sizefit.h"
#include "media/player.h"
#include "photos/imagedata.h"
#include "selection/selectionlogging.h"

#include <QKeyEvent>
#include <QListWidget>

namespace
{
// The pairs of Config::shotCutKey the panel reads.
enum Pair {
    OpenRaw = 0,
    OpenFine = 1,
    OpenDeleted = 2,
    Produce = 3,
    Reload = 4,
    OpenDesign = 5,
    SwitchView = 6,
    OrderMode = 7,
    Delete = 8,
    Restore = 9,
    DeletedOrdering = 10,
    ThumbnailNames = 11,
    Previous = 14,
    Next = 15,
};
} // namespace

// Shift and the deleted-album ordering end the press at once. Previous and Next fall through.
// Restore ends it only when locked or when nothing is left to recover, and 设计 ends it after the
// delete test. Otherwise every later test runs, so one press that matches several pairs acts on
// each in turn.
void PhotoOperation::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const int modifiers = int(event->modifiers());
    qCDebug(lcSelection) << "album key" << key << "modifiers" << modifiers;
    // Every press that reaches the panel ends here; none goes on to the window.
    event->accept();
    const auto matches
        = [key, modifiers](Pair pair) { return Config::matchesShortcut(pair, modifiers, key); };
    // Read once: the tests below use the album the press began in, even after an earlier shortcut
    // in the same press has switched albums.
    const PHOTOTYPE album = ImageData::getInstance()->getType();

    if (key == Qt::Key_Shift) {
        emit sign_sendPhotoViewPhotoNumLabVisable(true);
        return;
    }
    // The toggle works only while 汰片 is checked, and any value other than 创建日期排序 becomes 创建日期排序.
    // The reload uses currentType, while the order-mode test below reloads the stored album.
    if (deleteButton->isChecked() && matches(DeletedOrdering)) {
        Config::recoverPhotoSortType = Config::recoverPhotoSortType == QStringLiteral("创建日期排序")
            ? QStringLiteral("编号排序")
            : QStringLiteral("创建日期排序");
        showWhichType(currentType);
        return;
    }
    // Neither step returns, so a press bound to a step still reaches the tests below.
    if (matches(Previous) && isThumbnailView)
        clickPreviousThumb();
    if (matches(Next) && isThumbnailView)
        clickNextThumb();
    if (matches(Restore)) {
        // This return ends the whole press, not just the recovery.
        if (Config::isLocked)
            return;
        if (album == PHOTO_DELETED || album == PHOTO_DESIGNDELETED) {
            // An empty list means every rejected photo is already back, so the box replaces the
            // move.
            if (listWidget->count() > 0) {
                dropButtonSlot(USAGE_RECOVER);
            } else {
                MessageBox::information(this, QStringLiteral("提醒"),
                    album == PHOTO_DESIGNDELETED ? QStringLiteral("设计汰片已经全部恢复")
                                                 : QStringLiteral("汰片已经全部恢复"),
                    QMessageBox::Ok, QMessageBox::Ok);
                return;
            }
        }
    }
    // In 设计 only the delete shortcut does anything.
    if (album == PHOTO_DESIGN) {
        if (matches(Delete) && !Config::isLocked)
            del_designphoto();
        return;
    }
    if (matches(Delete)) {
        // Without the raw-deletion right the box appears even on a locked order.
        if (currentType == PHOTO_RAW && !Config::isDelOrigin) {
            MessageBox::information(
                nullptr, QStringLiteral("警告"), QStringLiteral("无权限删除，请和后台管理员联系"));
        } else {
            if (Config::isLocked)
                return;
            // In the two deleted albums the delete shortcut does nothing.
            if (album == PHOTO_FINE)
                dropButtonSlot(USAGE_REJECT);
            else if (album == PHOTO_RAW)
                deleteRawImage();
        }
    }
    if (matches(SwitchView))
        clickSwitchView();
    // Each album button is checked after its click so the button row matches the album now shown.
    if (matches(OpenRaw)) {
        clickRawPhoto();
        rawButton->setChecked(true);
    }
    if (matches(OpenFine)) {
        clickFinePhoto();
        fineButton->setChecked(true);
    }
    if (matches(OpenDeleted)) {
        clickDeletePhoto();
        deleteButton->setChecked(true);
    }
    if (matches(Produce) && album == PHOTO_FINE)
        clickProduce();
    if (matches(Reload))
        clickReloadThumb();
    if (matches(OpenDesign)) {
        clickDesignPhoto();
        designButton->setChecked(true);
    }
    if (matches(OrderMode)) {
        Config::changeOrderMode();
        showWhichType(album);
    }
    // Names change every item's text, so all thumbnails are rebuilt.
    if (matches(ThumbnailNames)) {
        Config::isShowThumbName = !Config::isShowThumbName;
        refreshThumb(true);
    }
}

void PhotoOperation::keyReleaseEvent(QKeyEvent *event)
{
    qCDebug(lcSelection) << "album key released" << event->key();
    if (event->key() == Qt::Key_Shift)
        emit sign_sendPhotoViewPhotoNumLabVisable(false);
}

// Keeps the given order and drops paths the mapping refuses or that name no file.
QStringList PhotoOperation::existingVideos(const QStringList &serverPaths)
{
    QStringList kept;
    for (const QString &serverPath : serverPaths) {
        // Server paths are mapped into the share and confined to it before any file is looked at.
        const QString path = Config::returnPicPath(serverPath);
        if (!path.isEmpty() && FileOperation::isFileExist(path))
            kept.append(path);
    }
    return kept;
}

void PhotoOperation::openVideos(const QStringList &serverPaths, int kind, const QString &noneText)
{
    const QStringList videos = existingVideos(serverPaths);
    if (videos.isEmpty()) {
        MessageBox::information(this, QStringLiteral("提醒"), noneText, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Has no parent, so it outlives the panel and frees itself when closed. It is made 1400 wide
    // at the panel's height and shown at the top left.
    auto *player = new Player(nullptr);
    player->setAttribute(Qt::WA_DeleteOnClose);
    player->addToPlaylist(videos);
    player->setVideList(videos, kind);
    player->resize(1400, height());
    keepWithinScreen(player);
    player->move(0, 0);
    player->show();
    player->play();
}

void PhotoOperation::clickVideo()
{
    // The same player serves both lists; only the kind (1 here, 2 for the final videos) and the
    // empty-list message differ.
    openVideos(testVideoPaths, 1, QStringLiteral("该订单尚未导入试拍视频"));
}

void PhotoOperation::clickFinalVideo()
{
    openVideos(retouchVideoPaths, 2, QStringLiteral("该订单尚未导入精修视频"));
}
