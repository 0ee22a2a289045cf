/*
 * Runs the viewer's load step for a display mode, keeps zoom levels in range, enlarges the zoom
 * box by 1.25 per level and builds a linear transition time line.
 */
#include "photos/viewersteps.h"

#include "core/config.h"

#include <QTimeLine>
#include <QtGlobal>

#include <cmath>

void ViewerSteps::load(int showMode, const LoadSteps &steps)
{
    // Modes 2 and 3, like any unlisted mode, load nothing.
    switch (showMode) {
    case 0:
        steps.smallThenBig();
        break;
    case 1:
        steps.bigOnly();
        break;
    case 4:
        steps.smallThenMid();
        break;
    default:
        break;
    }
}

int ViewerSteps::zoomed(int level, int step)
{
    return qBound(0, level + step, kTopZoomLevel);
}

QSize ViewerSteps::zoomBox(const QSize &canvas, int level)
{
    // Level 2 gives 1.5625, so 800x600 becomes 1250x937.
    const double factor = std::pow(1.25, level);
    return QSize(int(canvas.width() * factor), int(canvas.height() * factor));
}

QTimeLine *ViewerSteps::transitionTimeLine(QObject *owner)
{
    auto *timeLine = new QTimeLine(Config::anim_speed, owner);
    timeLine->setEasingCurve(QEasingCurve::Linear);
    return timeLine;
}
