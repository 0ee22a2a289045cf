#pragma once

#include <QFrame>
#include <QString>

class MkMarker;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;

// The tool-panel row of one mark: its number, its text and the button that deletes it.
class MkMarkEdit : public QFrame
{
    Q_OBJECT
public:
    MkMarkEdit(int num, MkMarker *marker, QWidget *parent = nullptr);
    ~MkMarkEdit() override;

    int getNum() const { return num; }
    MkMarker *getMarker() const { return marker; }
    QString getEditText() const;
    void setEditText(const QString &text);

signals:
    void delEditSgl(MkMarkEdit *edit);
    void editTextChanged();

public slots:
    void editAdjustHgt();
    void delEditAction();

private:
    void initUI();

    int num;
    MkMarker *marker;
    QLabel *numLb = nullptr;
    QTextEdit *textEdit = nullptr;
    QPushButton *delBtn = nullptr;
    QHBoxLayout *rowLayout = nullptr;
};
