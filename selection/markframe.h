#pragma once

#include <QRect>
#include <QSize>

// The frame stored marks are measured in: the picture label of an annotation editor on a
// 1920 x 1080 screen, the photo fitted into it and centred. An editor on another screen shows the
// photo at another size and place; a mark keeps its place on the photo, not on the label.
class MarkFrame
{
public:
    // The picture label of the editor on a 1920 x 1080 screen at 96 dpi and 100 %, where the stored
    // numbers were first drawn. A constant: a label measured on another screen carries that screen's
    // DPI and scaling, and the stored marks would move with them.
    static constexpr QSize referenceLabelSize { 1158, 842 };

    MarkFrame() = default;
    // A photo of `photo` pixels shown in a picture label of `label` pixels, stored in a label of
    // `reference` pixels; with no photo the whole reference label stands for it.
    MarkFrame(const QSize &photo, const QSize &label, const QSize &reference);

    bool isValid() const { return !m_stored.isEmpty() && !m_shown.isEmpty(); }
    QSize referenceLabel() const { return m_reference; }
    // Where the photo lies in the reference label and in the shown one.
    QRect storedPhoto() const { return m_stored; }
    QRect shownPhoto() const { return m_shown; }

    QRect toShown(const QRect &stored) const;
    QRect toStored(const QRect &shown) const;

private:
    static QRect map(const QRect &rect, const QRect &from, const QRect &to);

    QSize m_reference;
    QRect m_stored;
    QRect m_shown;
};
