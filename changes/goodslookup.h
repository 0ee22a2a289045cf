#pragma once

#include "core/formpost.h"

// The order's goods read after a change whose answer was lost.
namespace GoodsLookup
{
// The lists a read decides on: an accepted reply that carries them tells what the server holds;
// refused, garbled, lost, or without them, it cannot tell.
bool listsPackage(const FormPost::Reply &answer);
bool listsAdded(const FormPost::Reply &answer);
// Both: a goods change touches a package line or an added one.
bool listsGoods(const FormPost::Reply &answer);
} // namespace GoodsLookup
