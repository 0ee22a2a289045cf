#pragma once

#include "selection/photooperation.h"
#include "signin/order.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>

class FamilyDlg;
class PhotoView;
class ProductDlg;
class QNetworkAccessManager;
class QNetworkReply;
class QSplitter;

// The maximised window of one opened order. It holds the album panel, the viewer, the home-decor
// template panel and the product panel, and is the only place where they meet; on close it hands
// the order desk's last search back to a new desk.
class SelectPhotoView : public QMainWindow
{
    Q_OBJECT
public:
    explicit SelectPhotoView(QWidget *parent = nullptr);
    ~SelectPhotoView() override;

    // Tells the order desk how to open this window; main calls it once.
    static void registerWithOrderDesk();
    // Opens the window of the order now in Config, with the desk's list and last search.
    static SelectPhotoView *openOrder(const QList<order> &orderList, const QByteArray &lastQueryBody);
    // "影楼选片系统" with the loading mode of Config::show_mode.
    static QString titleForShowMode(int showMode);

    QList<order> orderList;
    QByteArray lastQueryBody;

    PhotoOperation *albumPanel() const { return photoOperation; }
    PhotoView *viewer() const { return photoView; }
    FamilyDlg *familyPanel() const { return familyDlg; }
    ProductDlg *productPanel() const { return productDlg; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void showPhoto(QStringList selectedImages);
    void rightWidgetProUpdateImg(QStringList imgs);
    void showSumbitDialog(int type);
    void queryAllReqCallBack(QNetworkReply *reply);
    void onReceiveFamilyType(int t);
    void changeTitle();
    void receiveClipChanged(QString name);
    void receiveRemarkChanged(QString name);
    void receiveDeleteImage(QStringList imageList);
    void receiveImage();
    void updateMiddleTableImage(QStringList imgNameList);
    void receiveRefreshMiddleWindow(QStringList deletedImageNames);
    void sendProductMessage();
    void changePhotoModel(PHOTOMODEL use, int currentType, SELETYPE selType);
    void showFamilyDlg();
    void showProduceDlg(bool isVisible);
    void showFamilyBigPic(QString &path);
    void onComparePhoto();
    void onComparePhoto(QStringList paths);
    void queryFamilyPicPathCallBack(QNetworkReply *reply);
    void receiveDragIndex(bool isdrag, QString &path);
    void OnUpdateProductThumb();
    void setLocked();

private:
    void connectPanels();
    void fitPanelsToWidth();
    void measureBesideViewer();
    bool goodsWantWholeTable() const;
    void queryAllReq();
    void queryFamilyPicPath();
    void post(const QString &url, const QByteArray &body, const QString &label,
        void (SelectPhotoView::*slot)(QNetworkReply *));

    bool familyShown = false;
    // What the viewer and the album column take of the window while the product panel is beside
    // them, as last laid out.
    int besideViewerWidth = 0;
    QNetworkAccessManager *manager = nullptr;
    QSplitter *mainSplitter;
    QSplitter *middleSplitter;
    QSplitter *leftSplitter;
    PhotoView *photoView;
    FamilyDlg *familyDlg;
    PhotoOperation *photoOperation;
    ProductDlg *productDlg;
};
