#pragma once

#include <QDialog>
#include <QString>

class QShortcut;

namespace Ui
{
class SettingPage;
}

// Takes the P count of a goods line, or after setAddPageInfo() its added P count. The dialog only
// collects the text: it sends it by its signal and closes (hidden, not deleted).
class SettingPage : public QDialog
{
    Q_OBJECT
public:
    explicit SettingPage(QWidget *parent = nullptr);
    ~SettingPage() override;

    // Switches to the added P count; call before showing.
    void setAddPageInfo();

signals:
    void sendPage(QString page);
    void sendAddPage(QString page);

public slots:
    void on_pushButton_clicked();

private:
    Ui::SettingPage *ui;
    QShortcut *returnShortcut;
    QString valueName;
};
