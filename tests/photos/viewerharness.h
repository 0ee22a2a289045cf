#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class ImageEditer;
class OpenGlWidget;
class QScrollArea;

// Stands in for the selection window's viewer until it exists: hosts the photo canvas and
// the room-template preview in scroll areas, as the viewer does, and loads the current
// photo of the library into the canvas the way the viewer's loading modes do.
class ViewerHarness : public QWidget
{
    Q_OBJECT
public:
    explicit ViewerHarness(QWidget *parent = nullptr);

    ImageEditer *canvas() const { return m_canvas; }
    OpenGlWidget *preview() const { return m_preview; }
    QScrollArea *canvasArea() const { return m_canvasArea; }
    QScrollArea *previewArea() const { return m_previewArea; }

    // Shows the library's current photo by Config::show_mode: a thumbnail at once and the
    // larger picture from the pool, or the photo file alone.
    void showCurrent();
    void next();

public slots:
    void loadFinished(QImage img, QString imgPath, bool isOriginal, int loadToken);

private:
    void queueLoad(const QString &path, bool isOriginal);

    ImageEditer *m_canvas;
    OpenGlWidget *m_preview;
    QScrollArea *m_canvasArea;
    QScrollArea *m_previewArea;
    int m_loadToken = 0;
    QString m_currentName;
};
