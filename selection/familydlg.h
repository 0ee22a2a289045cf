#pragma once

#include <QDialog>
#include <QPixmap>
#include <QStringList>

class QListWidgetItem;

namespace Ui
{
class FamilyDlg;
}

// The room templates of one type as thumbnails under the viewer; a double click hands the
// template to the selection window, which shows it in the viewer's room preview.
class FamilyDlg : public QDialog
{
    Q_OBJECT
public:
    explicit FamilyDlg(QWidget *parent = nullptr);
    ~FamilyDlg() override;

    void importFamilyPic(QString dir);
    void showDefaultThumb(QStringList paths);
    const QStringList &paths() const { return templatePaths; }

signals:
    void sendFamilyBigPicPath(QString &picpath);

public slots:
    void selectItem(QListWidgetItem *item);
    // Called by name from the template thumbnail jobs.
    void updateThumbIcon(int index, QPixmap pic);

private:
    Ui::FamilyDlg *ui;
    QStringList templatePaths;
};
