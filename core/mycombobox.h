#pragma once

#include <QComboBox>

// A cell editor that must not change its item, nor scroll the table, when the wheel turns over it.
class myComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit myComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
