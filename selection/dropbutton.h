#pragma once

#include <QPushButton>

// The role of an album button that photos can be dropped on.
enum ButtonUsage : qint32 {
    USAGE_REJECT = 0, // 汰片
    USAGE_RECOVER = 1, // 成品
};

// An album button that takes the album panel's dragged photos: a drop names the move, the panel
// works on its own selection.
class DropButton : public QPushButton
{
    Q_OBJECT
public:
    DropButton(ButtonUsage usage, QWidget *parent = nullptr);

    ButtonUsage usage;

signals:
    void dropMessage(ButtonUsage usage);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Only drags that began in this window's own views start a move.
    bool fromOwnWindow(const QDropEvent *event) const;
};
