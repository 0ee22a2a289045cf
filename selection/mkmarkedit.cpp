#include "selection/mkmarkedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

MkMarkEdit::MkMarkEdit(int markNum, MkMarker *markMarker, QWidget *parent)
    : QFrame(parent)
    , num(markNum)
    , marker(markMarker)
{
    initUI();
}

MkMarkEdit::~MkMarkEdit()
{
    delete numLb;
    delete textEdit;
    delete delBtn;
}

void MkMarkEdit::initUI()
{
    numLb = new QLabel(QString::number(num), this);
    QFont font = numLb->font();
    font.setPointSize(15);
    numLb->setFont(font);

    textEdit = new QTextEdit(this);
    textEdit->setMinimumHeight(60);
    textEdit->setMaximumHeight(60);
    connect(textEdit->document(), &QTextDocument::contentsChanged, this, &MkMarkEdit::editAdjustHgt);

    delBtn = new QPushButton(QStringLiteral("删除"), this);
    delBtn->setMaximumWidth(40);
    connect(delBtn, &QPushButton::clicked, this, &MkMarkEdit::delEditAction);

    rowLayout = new QHBoxLayout(this);
    rowLayout->addWidget(numLb);
    rowLayout->addWidget(textEdit);
    rowLayout->addWidget(delBtn);
}

QString MkMarkEdit::getEditText() const
{
    return textEdit->toPlainText();
}

void MkMarkEdit::setEditText(const QString &text)
{
    // Mark texts are typed as plain text and read back as plain text: a stored "<b>" stays
    // two characters and a tag, not bold formatting that the next save would drop.
    textEdit->setPlainText(text);
}

void MkMarkEdit::editAdjustHgt()
{
    emit editTextChanged();
}

void MkMarkEdit::delEditAction()
{
    emit delEditSgl(this);
}
