#pragma once

#include <QVideoWidget>

// The picture of the player: black behind the video, Space for pause and play, Esc, Alt+Enter
// and a double click for full screen.
class VideoWidget : public QVideoWidget
{
    Q_OBJECT
public:
    explicit VideoWidget(QWidget *parent = nullptr);

signals:
    void setStartOrPaus();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
