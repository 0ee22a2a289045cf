#include "selection/familydlg.h"

#include "core/fileoperation.h"
#include "core/messagebox.h"
#include "photos/thumbnailthread.h"

#include "ui_familydlg.h"

#include <QDir>
#include <QListWidgetItem>
#include <QThreadPool>

FamilyDlg::FamilyDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FamilyDlg)
{
    ui->setupUi(this);
    ui->listWidget->setIconSize(QSize(1000, 1000));
    ui->listWidget->setResizeMode(QListView::Adjust);
    ui->listWidget->setViewMode(QListView::IconMode);
    ui->listWidget->setSpacing(10);
    ui->listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(ui->listWidget, &QListWidget::itemDoubleClicked, this, &FamilyDlg::selectItem);
}

FamilyDlg::~FamilyDlg()
{
    delete ui;
}

void FamilyDlg::importFamilyPic(QString dir)
{
    ui->listWidget->clear();
    templatePaths.clear();
    if (!FileOperation::isDirExist(dir)) {
        MessageBox::information(
            nullptr, QStringLiteral("警告"), QStringLiteral("家具效果模板目录不存在!\n") + dir);
        return;
    }
    const QDir folder(FileOperation::existingPath(dir));
    const QStringList names = folder.entryList({ "*.jpg", "*.jpeg", "*.png", "*.bmp" },
        QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        templatePaths.append(folder.path() + QLatin1Char('/') + name);
    if (templatePaths.isEmpty())
        return;
    showDefaultThumb(templatePaths);
    for (int i = 0; i < templatePaths.size(); ++i)
        QThreadPool::globalInstance()->start(new ThumbnailThread(templatePaths.at(i), i, this));
}

void FamilyDlg::showDefaultThumb(QStringList paths)
{
    ui->listWidget->clear();
    for (const QString &path : qAsConst(paths)) {
        const QString name = FileOperation::getFileName(path);
        auto *item = new QListWidgetItem(name);
        item->setSizeHint(QSize(100, 130));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        item->setToolTip(name);
        ui->listWidget->addItem(item);
    }
}

void FamilyDlg::updateThumbIcon(int index, QPixmap pic)
{
    if (QListWidgetItem *item = ui->listWidget->item(index))
        item->setIcon(pic);
}

void FamilyDlg::selectItem(QListWidgetItem *item)
{
    const int row = ui->listWidget->row(item);
    if (row < 0 || row >= templatePaths.size())
        return;
    QString path = templatePaths.at(row);
    emit sendFamilyBigPicPath(path);
}
