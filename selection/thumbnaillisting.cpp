#include "selection/thumbnaillisting.h"

ThumbnailListing::ThumbnailListing(int generation, Deliver deliver)
    : QWidget(nullptr)
    , m_generation(generation)
    , m_deliver(std::move(deliver))
{
}

void ThumbnailListing::updateThumbIcon(int index, QPixmap pic, int type)
{
    m_deliver(m_generation, index, pic, type);
}
