#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVector>

class QIODevice;

// One empty frame ("hole") of a room template, in template pixels.
struct FAMILYPOINTS {
    int index = 0;
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomLeft;
    QPointF bottomRight;
};

// The hole file beside a room template, and the mapping of its holes onto the preview.
class FamilyHoles
{
public:
    // More holes than this in one template are ignored: the count comes from a text file
    // anyone can edit, and each hole costs a texture.
    static constexpr int maxHoles = 64;

    // The template's path with its last extension replaced by "txt".
    static QString holeFilePath(const QString &templatePath);
    // Reads holes until the file or the announced count ends. A block whose corner line lacks
    // the comma is no hole; a partial block at the end is dropped.
    static QList<FAMILYPOINTS> parse(QIODevice &device);
    // Reads the file at `path`; false when it cannot be opened.
    static bool read(const QString &path, QList<FAMILYPOINTS> *holes);

    // Scale of a template of size `model` fitted into a widget of size `widget`.
    static double fitScale(const QSize &widget, const QSize &model);
    // A hole's corners in widget pixels: top-left, bottom-left, bottom-right, top-right.
    static QVector<QPoint> toWidget(const FAMILYPOINTS &hole, const QSize &widget, const QSize &model);
    // A widget pixel in OpenGL normalised coordinates.
    static QPointF toGl(const QPointF &widgetPoint, const QSize &widget);
    // The template quad in OpenGL coordinates: top-left, bottom-left, bottom-right, top-right.
    static QList<QPointF> modelQuad(const QSize &widget, double width, double height);
    // Index of the first hole (in file order) containing `point`, or -1.
    static int holeAt(const QList<QVector<QPoint>> &widgetHoles, const QPoint &point);
};
