#pragma once

#include "signin/order.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>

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

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void changeTitle();

private:
    bool familyShown = false;
    QSplitter *mainSplitter;
    QSplitter *middleSplitter;
    QSplitter *leftSplitter;
};
