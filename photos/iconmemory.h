#pragma once

#include <QImage>

// Pixel memory for the album's list icons. An album of 1,500 photos keeps 60 MB of icons; taken
// from the heap, every 4 KB of it costs the thread that first draws there a page fault, and on a
// virtual machine those faults cost as much as decoding the icons. The icons are carved instead
// from 2 MB blocks the kernel may back with one huge page each, one block at a time per thread;
// the room of an icon that is gone is handed out again before anything new is carved, the room a
// thread had not carved when it ended is carved by the next thread that needs a block, and a block
// is given back once the last icon in it is gone and its thread has moved on to another or ended.
namespace IconMemory
{

// A picture of the given size whose pixels live in a shared block; an ordinary QImage when the
// picture is too large for one or no block can be had. Its contents are undefined.
QImage image(int width, int height, QImage::Format format);

// Blocks holding icons now, for tests.
int blocksInUse();

} // namespace IconMemory
