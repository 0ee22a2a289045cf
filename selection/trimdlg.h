#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QString>

class QModelIndex;
class QNetworkAccessManager;
class QNetworkReply;
class QShortcut;

namespace Ui
{
class TrimDlg;
}

// One crop size of the shop: the frame's aspect and whether it is an ellipse.
class Rcpara
{
public:
    Rcpara(int width, int height, bool circle);

    // A size below 1 has no aspect ratio; the chooser never lists or sends one.
    bool isUsable() const { return width >= 1 && height >= 1; }

    int width;
    int height;
    bool circle;
};

// The crop-frame chooser. The viewer keeps one for its whole life; the shop's sizes are asked
// for once, when it is built, and local additions and deletions stay in this chooser only.
class TrimDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TrimDlg(QWidget *parent = nullptr);
    ~TrimDlg() override;

    void getCutSize();
    void ShowAllrcpara();
    void Addrcpara();
    void Deletercpara();

    // The usable sizes of a crop-size reply, in reply order.
    static QList<Rcpara> readCutSizes(const QJsonObject &reply);
    // "矩形：宽5/高7" or "圆形：宽5/高7".
    static QString rowText(const Rcpara &size);

signals:
    // A chosen size; (0, 0, true) only from "取消裁剪", right before cancelEditPhoto().
    void SendSelectedrcPara(int width, int height, bool type);
    void cancelEditPhoto();

public slots:
    void on_DeleteButton_clicked();
    void on_AddButton_clicked();
    void on_CANCELBUTTON_clicked();
    void on_OKSELECTEBUTTON_clicked();
    void GetrcPara(int width, int height, bool type);
    void on_listWidget_clicked(const QModelIndex &index);
    void on_listWidget_doubleClicked(const QModelIndex &index);
    void queryCallBack(QNetworkReply *reply);

private:
    bool emitRow(const QModelIndex &index);

    Ui::TrimDlg *ui;
    QList<Rcpara> rcparaList;
    QNetworkAccessManager *cutSizeManager;
    QShortcut *returnShortcut;
};
