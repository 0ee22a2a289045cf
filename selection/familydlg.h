#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class QListWidgetItem;
class TemplateIconSink;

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
    // The size of a template's item; its name is shown within it.
    static constexpr int itemWidth = 100;
    static constexpr int itemHeight = 130;

signals:
    void sendFamilyBigPicPath(QString &picpath);

public slots:
    void selectItem(QListWidgetItem *item);
    // Called by name from the template thumbnail jobs.
    void updateThumbIcon(int index, QPixmap pic);

private:
    QString shownName(const QString &name) const;

    Ui::FamilyDlg *ui;
    QStringList templatePaths;
    // What the thumbnail jobs of the current listing deliver to; replaced by each listing, so
    // that icons of an earlier one, which carry only an index, never land on this list.
    QPointer<TemplateIconSink> iconSink;
};
