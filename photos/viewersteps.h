#pragma once

#include <QSize>

#include <functional>

class QObject;
class QTimeLine;

// What the viewer and the full-screen view share about showing a photo: the load steps of each
// display mode, the zoom levels of their canvases and the time line of a transition.
namespace ViewerSteps
{
// The steps of a display mode, each the viewer's own.
struct LoadSteps {
    // 0 "缩略图+原图": the quick thumbnail, then the photo file.
    std::function<void()> smallThenBig;
    // 1 "只原图": the photo file alone.
    std::function<void()> bigOnly;
    // 4 "缩略图+中图": the quick thumbnail, then the 2250-pixel preview.
    std::function<void()> smallThenMid;
};
// Runs the steps of `showMode`; any other mode loads nothing.
void load(int showMode, const LoadSteps &steps);

constexpr int kTopZoomLevel = 7;
// The zoom level one step up or down, within 0 and the top level.
int zoomed(int level, int step);
// The box a picture is fitted into at `level`: the canvas enlarged by a quarter per level.
QSize zoomBox(const QSize &canvas, int level);
// The time line of a transition, Config::anim_speed long, owned by `owner`.
QTimeLine *transitionTimeLine(QObject *owner);
} // namespace ViewerSteps
