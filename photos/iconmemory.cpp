#include "photos/iconmemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace
{

const size_t kBlockBytes = size_t(2) << 20;
// A picture larger than this takes a block of its own in the ordinary heap.
const size_t kMostPictureBytes = kBlockBytes / 8;
const size_t kAlignment = 64;

struct Block;

// The room of one picture in a block; it goes back to its block's free places with the picture.
struct Place {
    Block *block = nullptr;
    uchar *start = nullptr;
    size_t bytes = 0;
};

struct Block {
    uchar *base = nullptr;
    // Carved by the thread that has the block open, only (a thread adopting a block left behind
    // takes it over under g_lock).
    size_t used = 0;
    // One per picture in the block, and one while a thread still carves from it.
    std::atomic<int> holders { 1 };
    // Places of pictures gone, handed out again before anything new is carved; guarded by g_lock.
    std::vector<Place> free;
};

std::atomic<int> g_blocksInUse { 0 };
std::mutex g_lock;
// Blocks with free places, guarded by g_lock.
std::vector<Block *> g_withFreePlaces;
// Blocks with room still to carve whose thread has ended, guarded by g_lock. The next thread that
// needs a block carves on there: a listing's threads end with the listing, and a block of theirs
// that kept icons would otherwise hold its uncarved room for as long as those icons live.
std::vector<Block *> g_leftBehind;

// With g_lock held.
void dropHolder(Block *block)
{
    if (block->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    g_withFreePlaces.erase(
        std::remove(g_withFreePlaces.begin(), g_withFreePlaces.end(), block), g_withFreePlaces.end());
    g_leftBehind.erase(std::remove(g_leftBehind.begin(), g_leftBehind.end(), block), g_leftBehind.end());
    ::munmap(block->base, kBlockBytes);
    delete block;
    --g_blocksInUse;
}

void releasePicture(void *info)
{
    auto *place = static_cast<Place *>(info);
    {
        const std::lock_guard<std::mutex> guard(g_lock);
        Block *block = place->block;
        if (block->free.empty())
            g_withFreePlaces.push_back(block);
        block->free.push_back(*place);
        dropHolder(block);
    }
    delete place;
}

// A place of exactly `bytes` left by a picture that is gone, or an empty one. Qt's pixmap cache
// keeps some icons of every album listed; a place taken again keeps those few from holding on
// to whole blocks that nothing else uses.
Place reusedPlace(size_t bytes)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    for (auto it = g_withFreePlaces.begin(); it != g_withFreePlaces.end(); ++it) {
        Block *block = *it;
        const auto fits = std::find_if(
            block->free.begin(), block->free.end(), [bytes](const Place &p) { return p.bytes == bytes; });
        if (fits == block->free.end())
            continue;
        const Place place = *fits;
        *fits = block->free.back();
        block->free.pop_back();
        if (block->free.empty())
            g_withFreePlaces.erase(it);
        block->holders.fetch_add(1, std::memory_order_relaxed);
        return place;
    }
    return Place();
}

// A block aligned to its own size, so that one huge page can back it whole.
Block *newBlock()
{
    void *mapped
        = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto *start = static_cast<uchar *>(mapped);
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    uchar *aligned = start + ((kBlockBytes - address % kBlockBytes) % kBlockBytes);
    if (aligned > start)
        ::munmap(start, size_t(aligned - start));
    uchar *end = start + 2 * kBlockBytes;
    if (aligned + kBlockBytes < end)
        ::munmap(aligned + kBlockBytes, size_t(end - (aligned + kBlockBytes)));
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, kBlockBytes, MADV_HUGEPAGE);
#endif
    auto *block = new Block;
    block->base = aligned;
    ++g_blocksInUse;
    return block;
}

// Each thread carves from a block of its own: the first write to a fresh block waits for the
// kernel to clear its huge page, and a block shared by all the listing's threads would hold every
// one of them up at once.
class Carver
{
public:
    ~Carver()
    {
        if (m_open) {
            const std::lock_guard<std::mutex> guard(g_lock);
            if (m_open->used < kBlockBytes)
                g_leftBehind.push_back(m_open);
            dropHolder(m_open);
        }
    }

    // A new place of `bytes` (a holder added to its block), or an empty one.
    Place take(size_t bytes)
    {
        if (!m_open || m_open->used + bytes > kBlockBytes) {
            Block *next = adoptedBlock(bytes);
            if (!next)
                next = newBlock();
            if (!next)
                return Place();
            if (m_open) {
                const std::lock_guard<std::mutex> guard(g_lock);
                dropHolder(m_open);
            }
            m_open = next;
        }
        Place place { m_open, m_open->base + m_open->used, bytes };
        m_open->used += bytes;
        m_open->holders.fetch_add(1, std::memory_order_relaxed);
        return place;
    }

private:
    // A block left behind by an ended thread with room for `bytes`, now this thread's (a holder
    // added), or null.
    static Block *adoptedBlock(size_t bytes)
    {
        const std::lock_guard<std::mutex> guard(g_lock);
        for (auto it = g_leftBehind.begin(); it != g_leftBehind.end(); ++it) {
            Block *block = *it;
            if (block->used + bytes > kBlockBytes)
                continue;
            g_leftBehind.erase(it);
            block->holders.fetch_add(1, std::memory_order_relaxed);
            return block;
        }
        return nullptr;
    }

    Block *m_open = nullptr;
};

thread_local Carver t_carver;

} // namespace

QImage IconMemory::image(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth < 8)
        return QImage(width, height, format);
    const size_t bytesPerLine = (size_t(width) * size_t(depth / 8) + 3) / 4 * 4;
    const size_t bytes = bytesPerLine * size_t(height);
    if (bytes > kMostPictureBytes)
        return QImage(width, height, format);
    const size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    Place place = reusedPlace(rounded);
    if (!place.block)
        place = t_carver.take(rounded);
    if (!place.block)
        return QImage(width, height, format);
    return QImage(place.start, width, height, int(bytesPerLine), format, releasePicture, new Place(place));
}

int IconMemory::blocksInUse()
{
    return g_blocksInUse;
}
