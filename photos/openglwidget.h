#pragma once

#include "photos/familyholes.h"

#include <QGLWidget>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QVector>

namespace Ui
{
class OpenGlWidget;
}

// Room-template preview: the template picture with the customer's photos dropped into its
// empty frames, drawn with fixed-function OpenGL.
class OpenGlWidget : public QGLWidget
{
    Q_OBJECT
public:
    explicit OpenGlWidget(QGLWidget *parent = nullptr);
    ~OpenGlWidget() override;

    void showFamilyModelImage(QString &path);
    void getShapes(QString path);
    void readImagetoOpengl(int kind);
    void drawFamilyModePixmap();
    void transFromModelToOpengl(double width, double height);
    void transferFamilyCoordToWidgetCoord();
    void transFromFamilyHoleToOpengl();
    void whichQuadrant(double fx, double fy, double &gx, double &gy);
    void showFamilyModeTexture();
    void showPhotoTexture();
    bool isInFamilyRc(QPoint point);
    void setIsDrag(bool isDrag);
    void receivePhoto(QImage &image);

    const QList<FAMILYPOINTS> &holes() const { return m_holes; }
    const QList<QVector<QPoint>> &widgetHoles() const { return m_widgetHoles; }
    int holeIndex() const { return m_holeIndex; }
    bool showsPhotos() const { return m_showPhotos; }
    // Holes that have received a photo, by hole index.
    QList<int> filledHoles() const;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void deleteTextures();

    Ui::OpenGlWidget *m_ui;
    // Slot 0 the template, slot i hole i - 1; empty until a hole file has been read.
    QVector<GLuint> m_textures;
    QVector<bool> m_filled;
    bool m_isDrag = false;
    bool m_showPhotos = false;
    int m_textureCount = 1;
    int m_holeIndex = 0;
    QImage m_modelImage;
    QImage m_photo;
    QList<FAMILYPOINTS> m_holes;
    QList<QVector<QPoint>> m_widgetHoles;
    QList<QVector<QPointF>> m_glHoles;
    QList<QPointF> m_modelQuad;
};
