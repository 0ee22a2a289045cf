#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QJsonArray;
class QNetworkAccessManager;
class QNetworkReply;

namespace Ui
{
class SettingEMSDialog;
}

// Editor of one delivery address of the open order: receiver, phone, postcode, the province,
// city and district lists, and the street address. Saves with the add post (new address) or the
// edit post (existing address), announces success with submitsuccess() and closes.
class SettingEMSDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingEMSDialog(QWidget *parent = nullptr);
    ~SettingEMSDialog() override;

    // What the order's addresses, read after a lost answer, tell of the address sent.
    enum class Held { Yes, No, Unknown };

    // Written by an opener that edits an existing address, between construction and setData().
    // An empty or "0" id means a new address.
    QString id;
    QString name;
    QString phone;
    QString postcode;
    // The remembered region the combos are to show; "0" and empty both mean none.
    QString provinceid;
    QString cityid;
    QString countyid;
    QString address;

    // Shows the written values and asks for the lists of the remembered region.
    void setData();
    void postQueryInfo();
    void postInfo();
    void initUI();
    void getPhoneExpressInfoReq();

    // While set, the dialog itself is changing the combos: the choice slots ignore it.
    void beginUpdateAddr();
    void endUpdateAddr();
    void resetCityCombo();
    void resetRegionCombo();

signals:
    void submitsuccess();

public slots:
    void queryInfoCallBack(QNetworkReply *reply);
    void queryPostInfoCallBack(QNetworkReply *reply);
    void on_confirmButton_clicked();
    void getPhoneExpressInfo(QNetworkReply *reply);
    void selectProvAction(QString provName);
    void selectCityAction(QString cityName);
    void httpCityInfo(QJsonObject obj);
    void httpRegionInfo(QJsonObject obj);
    void phoneLineQEditfocusOutEvent();
    void getCitys();
    void getDistricts();

private:
    // The checks of 确定 and the add or edit post of the form.
    void sendAddress();
    // The address fields of the form as 确定 sends them.
    QMap<QString, QString> formAddress() const;
    // An add or edit whose answer never came, from this editor or one before it, may have been
    // stored: the order's addresses are read before 确定 may send anything more.
    void lookUpSentAddress();
    void queryStoredCallBack(QNetworkReply *reply);
    void askWhatBecameOfTheAddress();
    // A province or city chosen by the user; true when it is a new one, now remembered.
    bool takeChoice(
        const QString &name, QComboBox *box, const QMap<QString, QString> &map, QString &remembered);

    Ui::SettingEMSDialog *ui;
    QPointer<QNetworkAccessManager> manager;
    QMap<QString, QString> provinceMap;
    QMap<QString, QString> cityMap;
    QMap<QString, QString> districtMap;
    bool updatingAddr = false;
    // The city whose districts combRegi lists; empty while it lists none.
    QString districtsCity;
    // The ids of the order's addresses as the dialog last read them.
    QStringList knownAddressIds;
    // The body of the add or edit post on its way.
    QByteArray sentBody;
    quint64 storedLookup = 0;
};
