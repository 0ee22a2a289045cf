#include "signin/login.h"

#include "core/config.h"
#include "resources/resources.h"
#include "ui_login.h"

Login::Login(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Login)
{
    initResources();
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    ui->lb_version->setText(QStringLiteral("影楼软件-选片系统 ") + Config::version);
    ui->ceshiLb->setVisible(Config::url_base.contains(Config::testServerMarker));
    connect(ui->okButton, &QPushButton::clicked, this, &Login::clickLogin);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

Login::~Login()
{
    delete ui;
}

void Login::clickLogin() { }

void Login::on_pushButton_clicked()
{
    close();
}
