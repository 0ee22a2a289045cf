#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// The receiver of one listing's thumbnail jobs. Each full listing of the album panel gets a new
// one and the old one is deleted, so the jobs of a superseded listing (still queued, running, or
// already answered but not yet delivered) report to nobody. Never shown.
class ThumbnailListing : public QWidget
{
    Q_OBJECT
public:
    using Deliver = std::function<void(int generation, int index, const QPixmap &pic, int type)>;

    ThumbnailListing(int generation, Deliver deliver);

    int generation() const { return m_generation; }

public slots:
    // Called by name from the thumbnail jobs.
    void updateThumbIcon(int index, QPixmap pic, int type);

private:
    int m_generation;
    Deliver m_deliver;
};
