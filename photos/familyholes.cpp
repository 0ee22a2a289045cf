/*
 * Reads a room template's hole file and maps its holes to widget pixels and to OpenGL coordinates.
 * The file holds a hole count, then four "x,y" lines per hole; parse builds FAMILYPOINTS, toWidget
 * places them on the fitted template, and holeAt finds the hole under a point.
 */
#include "photos/familyholes.h"

#include <QFile>
#include <QIODevice>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>

QString FamilyHoles::holeFilePath(const QString &templatePath)
{
    // Example: "rooms/a.png" gives "rooms/a.txt".
    QStringList parts = templatePath.split(QLatin1Char('.'));
    parts.removeLast();
    QString path;
    for (const QString &part : qAsConst(parts))
        path += part + QLatin1Char('.');
    return path + QStringLiteral("txt");
}

namespace
{
// A corner line "x,y"; false when it has no comma.
bool parseCorner(const QString &line, QPointF *corner)
{
    // Only the first two fields count, read as whole numbers; a value such as 12.5 becomes 0.
    const QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() < 2)
        return false;
    *corner = QPointF(parts.at(0).trimmed().toInt(nullptr, 10), parts.at(1).trimmed().toInt(nullptr, 10));
    return true;
}

QString trimmedLine(QIODevice &device)
{
    return QString::fromUtf8(device.readLine()).trimmed();
}
} // namespace

QList<FAMILYPOINTS> FamilyHoles::parse(QIODevice &device)
{
    QList<FAMILYPOINTS> holes;
    if (device.atEnd())
        return holes;
    // The count is clamped to 0 to maxHoles; an unreadable first line counts as 0 and yields no
    // holes.
    const int announced = std::min(std::max(trimmedLine(device).toInt(nullptr, 10), 0), maxHoles);
    for (int h = 0; h < announced; ++h) {
        QPointF corners[4];
        bool wellFormed = true;
        for (QPointF &corner : corners) {
            if (device.atEnd())
                return holes;
            // A bad corner still consumes its line, so the next block stays aligned; the skipped
            // hole's index is simply missing from the result.
            if (!parseCorner(trimmedLine(device), &corner))
                wellFormed = false;
        }
        if (!wellFormed)
            continue;
        FAMILYPOINTS hole;
        hole.index = h;
        hole.topLeft = corners[0];
        hole.bottomLeft = corners[1];
        hole.bottomRight = corners[2];
        hole.topRight = corners[3];
        holes.append(hole);
    }
    return holes;
}

bool FamilyHoles::read(const QString &path, QList<FAMILYPOINTS> *holes)
{
    // Cleared first, so a file that will not open leaves an empty list.
    holes->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    *holes = parse(file);
    return true;
}

double FamilyHoles::fitScale(const QSize &widget, const QSize &model)
{
    if (model.width() <= 0 || model.height() <= 0)
        return 0.0;
    // Example: widget 800 x 600 and template 1600 x 1000 give min(0.5, 0.6) = 0.5; an empty
    // template gives 0.
    return std::min(double(widget.width()) / model.width(), double(widget.height()) / model.height());
}

QVector<QPoint> FamilyHoles::toWidget(const FAMILYPOINTS &hole, const QSize &widget, const QSize &model)
{
    const double s = fitScale(widget, model);
    // The offsets centre the scaled template: with the example above, ox = 0 and oy = 50, so
    // template point (100, 100) lands at (50, 100).
    const int ox = int((widget.width() - model.width() * s) / 2);
    const int oy = int((widget.height() - model.height() * s) / 2);
    const auto map
        = [s, ox, oy](const QPointF &p) { return QPoint(int(p.x() * s + ox), int(p.y() * s + oy)); };
    return { map(hole.topLeft), map(hole.bottomLeft), map(hole.bottomRight), map(hole.topRight) };
}

QPointF FamilyHoles::toGl(const QPointF &widgetPoint, const QSize &widget)
{
    const double fx = widget.width() > 0 ? widgetPoint.x() / widget.width() : 0.0;
    const double fy = widget.height() > 0 ? widgetPoint.y() / widget.height() : 0.0;
    // Y is flipped: the widget's top maps to 1 and its bottom to -1; the centre of an 800 x 600
    // widget maps to (0, 0).
    return QPointF(2 * fx - 1, 1 - 2 * fy);
}

QList<QPointF> FamilyHoles::modelQuad(const QSize &widget, double width, double height)
{
    // Half sizes are truncated and kept at least 1 so nothing divides by zero; width 800 and
    // height 500 on an 800 x 600 widget give x = 1 and y of about 0.83.
    const double hw = std::max(widget.width() / 2, 1);
    const double hh = std::max(widget.height() / 2, 1);
    const double x = (width / 2) / hw;
    const double y = (height / 2) / hh;
    return { QPointF(-x, y), QPointF(-x, -y), QPointF(x, -y), QPointF(x, y) };
}

int FamilyHoles::holeAt(const QList<QVector<QPoint>> &widgetHoles, const QPoint &point)
{
    for (int i = 0; i < widgetHoles.size(); ++i) {
        QPolygonF polygon;
        for (const QPoint &corner : widgetHoles.at(i))
            polygon << QPointF(corner);
        // Holes are tested in list order, so on overlap the earlier one wins.
        if (polygon.containsPoint(QPointF(point), Qt::OddEvenFill))
            return i;
    }
    return -1;
}
