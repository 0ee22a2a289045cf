/*
 * Timed notice that shows the static tip text and, depending on Config::delete_style, an animated
 * gif. startAnima starts the inherited timer for TipDialog::last milliseconds. onTimer stops the
 * animation before the base class closes the notice and reports.
 */
#include "core/tipdialog.h"

#include "core/config.h"

#include "ui_tipdialog.h"

#include <QMovie>

QString TipDialog::tip;
int TipDialog::last = 1500;

namespace
{
const QString AssignedPhotoTip = QStringLiteral("照片已指定制作，无法移至汰片");
}

TipDialog::TipDialog(QWidget *parent)
    : TimedNotice(parent)
    , ui(new Ui::TipDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog);
    setWindowOpacity(0.8);

    QPalette palette = ui->label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    ui->label->setPalette(palette);

    ui->label_gif->setFrameShape(QFrame::NoFrame);
    ui->label_gif->hide();

    QString animation;
    // Styles "1" and "2" set last to 2000. Any other style keeps whatever last already holds and
    // gets an empty movie.
    if (Config::delete_style == QLatin1String("1")) {
        animation = QStringLiteral(":/Play/Image/Play/error.gif");
        last = 2000;
    } else if (Config::delete_style == QLatin1String("2")) {
        animation = QStringLiteral(":/Play/Image/Play/cry.gif");
        last = 2000;
    }
    // This tip overrides the style: 1000 ms and no animation.
    if (tip == AssignedPhotoTip) {
        last = 1000;
        animation.clear();
    }

    // An unreadable or empty file gives a movie that shows nothing; the text still shows.
    movie = new QMovie(animation);
    ui->label_gif->setMovie(movie);
    movie->start();
    ui->label_gif->show();

    ui->label->setText(tip);
}

TipDialog::~TipDialog()
{
    delete ui;
    delete movie;
}

void TipDialog::startAnima()
{
    timer.start(last);
}

void TipDialog::onTimer()
{
    movie->stop();
    ui->label_gif->hide();
    TimedNotice::onTimer();
}
