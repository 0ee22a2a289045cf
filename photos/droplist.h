#pragma once

#include <QListWidget>

// A list that takes drops and only announces them; the product panel's photo list is one.
class DropList : public QListWidget
{
    Q_OBJECT
public:
    explicit DropList(QWidget *parent = nullptr);

signals:
    void dropMessage();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
