#pragma once

#include "photos/image.h"

#include <QString>

#include <functional>

// What the selection window changes on a finished photo (its crop, its retouching requirement
// text) has to reach every copy the library keeps of it: the finished list, its 已选 and 未选
// lists, and the record the album is read again from when 成品 is shown anew.
namespace FinishedPhoto
{
// Applies `edit` to every copy of the finished photo `name`; false when the library has none.
bool edit(const QString &name, const std::function<void(Image &)> &edit);
} // namespace FinishedPhoto
