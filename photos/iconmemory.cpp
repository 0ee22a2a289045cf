#include "photos/iconmemory.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>

namespace
{

const size_t kBlockBytes = size_t(2) << 20;
// A picture larger than this takes a block of its own in the ordinary heap.
const size_t kMostPictureBytes = kBlockBytes / 8;
const size_t kAlignment = 64;

struct Block {
    uchar *base = nullptr;
    size_t used = 0;
    // One per picture in the block, and one while the block is still handed out from.
    std::atomic<int> holders { 1 };
};

std::atomic<int> g_blocksInUse { 0 };

void release(Block *block)
{
    if (block->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ::munmap(block->base, kBlockBytes);
    delete block;
    --g_blocksInUse;
}

void releasePicture(void *block)
{
    release(static_cast<Block *>(block));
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
        if (m_open)
            release(m_open);
    }

    // The place for `bytes` and the block that holds it (with a holder added), or null.
    uchar *take(size_t bytes, Block **holder)
    {
        const size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
        if (!m_open || m_open->used + rounded > kBlockBytes) {
            Block *fresh = newBlock();
            if (!fresh)
                return nullptr;
            if (m_open)
                release(m_open);
            m_open = fresh;
        }
        uchar *place = m_open->base + m_open->used;
        m_open->used += rounded;
        m_open->holders.fetch_add(1, std::memory_order_relaxed);
        *holder = m_open;
        return place;
    }

private:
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
    Block *holder = nullptr;
    uchar *place = t_carver.take(bytes, &holder);
    if (!place)
        return QImage(width, height, format);
    return QImage(place, width, height, int(bytesPerLine), format, releasePicture, holder);
}

int IconMemory::blocksInUse()
{
    return g_blocksInUse;
}
