/*
 * Previews a room template with customer photos dropped into its frames, using fixed-function
 * OpenGL textures. Loading a template also reads its hole file, which sizes the texture slots:
 * slot 0 holds the template, slot i the photo of hole i - 1. A caller supplies a photo and enables
 * drops, and a drop inside a hole uploads that photo into the hole's slot. Every resize and paint
 * recomputes the template quad and the hole corners, first in widget pixels for hit tests, then in
 * -1..1 coordinates for drawing.
 */
#include "photos/openglwidget.h"

#include "core/logging.h"
#include "photos/imageoperation.h"
#include "ui_openglwidget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

OpenGlWidget::OpenGlWidget(QGLWidget *parent)
    : QGLWidget(parent, nullptr, Qt::WindowFlags())
    , m_ui(new Ui::OpenGlWidget)
{
    m_ui->setupUi(this);
}

OpenGlWidget::~OpenGlWidget()
{
    // GL calls act on the current context, so the widget's own is made current before its textures
    // are freed.
    makeCurrent();
    deleteTextures();
    doneCurrent();
    delete m_ui;
}

void OpenGlWidget::initializeGL()
{
    glShadeModel(GL_FLAT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Photos lie at depth -1.0 and the template at -0.8, so with the default less-than test the
    // photos stay in front of the template.
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void OpenGlWidget::resizeGL(int w, int h)
{
    if (h == 0)
        h = 1;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    // An identity projection takes vertices straight in -1..1 coordinates, as whichQuadrant gives
    // them.
    glLoadIdentity();
    // Hit tests between paints see the holes where the new size puts them.
    drawFamilyModePixmap();
}

void OpenGlWidget::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Nothing is drawn until a template has loaded and its hole file has made the slots.
    if (m_textures.isEmpty() || m_modelImage.isNull())
        return;
    glBindTexture(GL_TEXTURE_2D, m_textures.at(0));
    drawFamilyModePixmap();
    showFamilyModeTexture();
    if (m_showPhotos)
        showPhotoTexture();
}

void OpenGlWidget::showFamilyModelImage(QString &path)
{
    const QImage model = ImageOperation::loadImage(path, QSize());
    if (model.isNull()) {
        qCWarning(lcPhotos) << "template picture cannot be read" << path;
        m_modelImage = QImage();
        return;
    }
    m_modelImage = model;
    m_isDrag = false;
    m_showPhotos = false;
    m_holeIndex = 0;
    // Reading the holes deletes every texture, so the template goes back into slot 0 afterwards
    // and every hole starts empty.
    getShapes(FamilyHoles::holeFilePath(path));
    if (!m_textures.isEmpty()) {
        readImagetoOpengl(0);
        drawFamilyModePixmap();
        updateGL();
    }
}

void OpenGlWidget::deleteTextures()
{
    if (m_textures.isEmpty())
        return;
    glDeleteTextures(m_textures.size(), m_textures.constData());
    m_textures.clear();
    m_filled.clear();
}

void OpenGlWidget::getShapes(QString path)
{
    m_holes.clear();
    makeCurrent();
    deleteTextures();
    QList<FAMILYPOINTS> holes;
    if (!FamilyHoles::read(path, &holes)) {
        qCDebug(lcPhotos) << "no hole file" << path;
        // The slots stay empty, so no upload, drop or paint happens for this template.
        return;
    }
    m_holes = holes;
    // One slot per hole actually read, so drawing never looks past the holes.
    m_textureCount = m_holes.size() + 1;
    // Three holes, for example, give four slots: 0 for the template and 1 to 3 for the holes'
    // photos.
    m_textures = QVector<GLuint>(m_textureCount, 0);
    m_filled = QVector<bool>(m_textureCount, false);
}

void OpenGlWidget::readImagetoOpengl(int kind)
{
    // Kind 0 is the template; any other kind is the current photo, going into the hole at
    // m_holeIndex.
    const int slot = kind == 0 ? 0 : m_holeIndex + 1;
    if (slot >= m_textures.size())
        return;
    const QImage source = kind == 0 ? m_modelImage : m_photo;
    const QImage picture = QGLWidget::convertToGLFormat(source);
    makeCurrent();
    // A fresh name is generated on each call, so a filled slot's old name must be deleted first.
    glGenTextures(1, &m_textures[slot]);
    glBindTexture(GL_TEXTURE_2D, m_textures.at(slot));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width(), picture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
        picture.constBits());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    m_filled[slot] = true;
}

void OpenGlWidget::drawFamilyModePixmap()
{
    if (m_modelImage.isNull())
        return;
    const double s = FamilyHoles::fitScale(size(), m_modelImage.size());
    // The widget-pixel holes must come before the OpenGL ones, which are computed from them; the
    // widget ones also serve the hit tests.
    transFromModelToOpengl(m_modelImage.width() * s, m_modelImage.height() * s);
    transferFamilyCoordToWidgetCoord();
    transFromFamilyHoleToOpengl();
}

void OpenGlWidget::transFromModelToOpengl(double width, double height)
{
    m_modelQuad = FamilyHoles::modelQuad(size(), width, height);
}

void OpenGlWidget::transferFamilyCoordToWidgetCoord()
{
    m_widgetHoles.clear();
    for (const FAMILYPOINTS &hole : qAsConst(m_holes))
        m_widgetHoles.append(FamilyHoles::toWidget(hole, size(), m_modelImage.size()));
}

void OpenGlWidget::transFromFamilyHoleToOpengl()
{
    m_glHoles.clear();
    for (const QVector<QPoint> &corners : qAsConst(m_widgetHoles)) {
        QVector<QPointF> gl;
        for (const QPoint &corner : corners) {
            double gx = 0;
            double gy = 0;
            whichQuadrant(double(corner.x()) / width(), double(corner.y()) / height(), gx, gy);
            gl.append(QPointF(gx, gy));
        }
        m_glHoles.append(gl);
    }
}

void OpenGlWidget::whichQuadrant(double fx, double fy, double &gx, double &gy)
{
    // The widget centre, 0.5 and 0.5, gives (0, 0); y is flipped because widget rows grow
    // downward, so fy 0.25 gives gy 0.5.
    gx = 2 * fx - 1;
    gy = 1 - 2 * fy;
}

namespace
{
// One textured quad from corners given top-left, bottom-left, bottom-right, top-right; the
// texture's origin is its bottom-left corner.
void drawQuad(const QPointF &topLeft, const QPointF &bottomLeft, const QPointF &bottomRight,
    const QPointF &topRight, float depth)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(bottomLeft.x(), bottomLeft.y(), depth);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(bottomRight.x(), bottomRight.y(), depth);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(topRight.x(), topRight.y(), depth);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(topLeft.x(), topLeft.y(), depth);
    glEnd();
}
} // namespace

void OpenGlWidget::showFamilyModeTexture()
{
    if (m_modelQuad.size() == 4)
        drawQuad(m_modelQuad.at(0), m_modelQuad.at(1), m_modelQuad.at(2), m_modelQuad.at(3), -0.8f);
}

void OpenGlWidget::showPhotoTexture()
{
    // Holes without a photo keep showing the template's empty frame.
    for (int i = 1; i < m_textures.size() && i - 1 < m_glHoles.size(); ++i) {
        if (!m_filled.at(i))
            continue;
        // The corners are taken in drawQuad's order: top-left, bottom-left, bottom-right,
        // top-right.
        const QVector<QPointF> &hole = m_glHoles.at(i - 1);
        glBindTexture(GL_TEXTURE_2D, m_textures.at(i));
        drawQuad(hole.at(0), hole.at(1), hole.at(2), hole.at(3), -1.0f);
    }
}

bool OpenGlWidget::isInFamilyRc(QPoint point)
{
    const int hole = FamilyHoles::holeAt(m_widgetHoles, point);
    if (hole < 0)
        return false;
    // A hit moves the target hole that the next drop fills; a miss keeps the previous one.
    m_holeIndex = hole;
    return true;
}

void OpenGlWidget::setIsDrag(bool isDrag)
{
    m_isDrag = isDrag;
}

void OpenGlWidget::receivePhoto(QImage &image)
{
    // The photo that each later accepted drop puts into a hole.
    m_photo = image;
}

QList<int> OpenGlWidget::filledHoles() const
{
    QList<int> filled;
    for (int i = 1; i < m_filled.size(); ++i) {
        // Slot i is hole i - 1; slot 0, the template, is never listed.
        if (m_filled.at(i))
            filled.append(i - 1);
    }
    return filled;
}

void OpenGlWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepting every drag lets move and drop events reach the widget.
    event->accept();
}

void OpenGlWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Run for its effect on m_holeIndex; the log only reports the hit.
    if (isInFamilyRc(event->pos()))
        qCDebug(lcPhotos) << "拖动中，在框内";
    else
        qCDebug(lcPhotos) << "拖动中，不在框内";
    event->accept();
}

void OpenGlWidget::dropEvent(QDropEvent *event)
{
    if (!m_isDrag || m_photo.isNull() || !isInFamilyRc(event->pos()))
        return;
    const int slot = m_holeIndex + 1;
    if (slot >= m_textures.size())
        return;
    makeCurrent();
    // A replaced photo's texture is deleted before readImagetoOpengl generates a new name.
    if (m_filled.at(slot))
        glDeleteTextures(1, &m_textures[slot]);
    readImagetoOpengl(1);
    // From here on, paintGL draws the filled holes over the template.
    m_showPhotos = true;
    updateGL();
    event->acceptProposedAction();
}
