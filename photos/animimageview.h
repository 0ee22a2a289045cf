#pragma once

#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QString>

class QTimeLine;

// The picture canvas of the full-screen viewer: fits, zooms and pans one picture.
class AnimImageView : public QLabel
{
    Q_OBJECT
public:
    explicit AnimImageView(QWidget *parent = nullptr);

    void showImage(QImage image, QString name, int transition);
    void startBrowser();
    void startAnim(int type);
    void scaleLarge();
    void scaleSmall();
    QImage scaleImage(int level);

    int scaleLevel() const { return m_scaleLevel; }
    QString imageName() const { return m_imageName; }
    QImage sourceImage() const { return m_sourceImage; }
    QSize shownSize() const { return m_shownImage.size(); }
    QPoint pan() const { return QPoint(m_offsetX, m_offsetY); }

signals:
    void sendMouseMove(int x, int y);

public slots:
    void slot_timeOut(int frame);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // One zoom step up or down, browsing only; the level stays within 0 to 7.
    void zoom(int step);
    void drawBlackBackgroud(QPainter &painter);
    void drawBrosweModePixmap(QPainter &painter);
    void drawAnimPixmap(QPainter &painter);
    void iniTimer();
    QImage screenFitted() const;

    int m_mode = 0;
    QPoint m_pressPos;
    QPoint m_currentPos;
    bool m_isPressed = false;
    QImage m_sourceImage;
    QImage m_shownImage;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_scaleLevel = 0;
    QString m_imageName;
    QTimeLine *m_timeLine = nullptr;
    int m_animProgress = 0;
    int m_animType = 0;
    bool m_isAnimating = false;
    // The fit at level 0 is kept while the canvas size and the picture stay: rescaling a
    // camera-sized photo on every paint would stall the GUI thread.
    QSize m_fittedFor;
};
