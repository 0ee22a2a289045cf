#include "selection/familydlg.h"

#include "core/fileoperation.h"
#include "core/messagebox.h"
#include "core/plaintooltip.h"
#include "photos/thumbnailthread.h"

#include "ui_familydlg.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidgetItem>
#include <QThreadPool>

// The receiver of one listing's thumbnail jobs. A job whose receiver is gone delivers nothing.
class TemplateIconSink : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateIconSink(FamilyDlg *owner)
        : QWidget(owner)
        , panel(owner)
    {
        hide();
    }

public slots:
    // Called by name from the template thumbnail jobs.
    void updateThumbIcon(int index, QPixmap pic) { panel->updateThumbIcon(index, pic); }

private:
    FamilyDlg *panel;
};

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
    // However little room the viewer above leaves, a row of templates shows whole, name included.
    ui->listWidget->setMinimumHeight(
        itemHeight + 2 * ui->listWidget->spacing() + 2 * ui->listWidget->frameWidth());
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
    delete iconSink.data();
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
    iconSink = new TemplateIconSink(this);
    for (int i = 0; i < templatePaths.size(); ++i)
        QThreadPool::globalInstance()->start(new ThumbnailThread(templatePaths.at(i), i, iconSink.data()));
}

QString FamilyDlg::shownName(const QString &name) const
{
    // The whole name where the item is wide enough, else without its extension, else cut in the
    // middle: the room's part at the front and the picture's at the end both stay readable.
    const QFontMetrics metrics(ui->listWidget->font());
    const int room = itemWidth - 6;
    if (metrics.horizontalAdvance(name) <= room)
        return name;
    const QString base = QFileInfo(name).completeBaseName();
    return metrics.elidedText(base.isEmpty() ? name : base, Qt::ElideMiddle, room);
}

void FamilyDlg::showDefaultThumb(QStringList paths)
{
    ui->listWidget->clear();
    for (const QString &path : qAsConst(paths)) {
        const QString name = FileOperation::getFileName(path);
        auto *item = new QListWidgetItem(shownName(name));
        item->setSizeHint(QSize(itemWidth, itemHeight));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        item->setToolTip(plainToolTip(name));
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

#include "familydlg.moc"
