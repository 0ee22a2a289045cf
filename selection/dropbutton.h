#pragma once

#include <QList>
#include <QPointer>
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

    // The views whose drags may end here. A drop carries nothing the panel reads, so a drag from
    // anywhere else (a file from the desktop, another window) must not start a move of the
    // panel's selection.
    void setDragSources(const QList<QWidget *> &sources);
    bool acceptsDragFrom(const QObject *source) const;

signals:
    void dropMessage(ButtonUsage usage);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<QPointer<QWidget>> m_sources;
};
