#pragma once

// Whether a widget shows its text whole: shared by the tests' cutTexts() and the demo tour's screen
// map, so that both call the same thing cut.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

namespace CutText
{
inline bool label(const QLabel *label)
{
    const QString text = label->text();
    if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text))
        return false;
    return label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width() - 2 * label->margin();
}

inline bool button(const QAbstractButton *button)
{
    const QString text = button->text().remove(QLatin1Char('&'));
    if (text.isEmpty())
        return false;
    // Room the style takes beside the text: a push button's frame and padding (and a menu's arrow),
    // a check box's or radio button's indicator.
    int beside = 0;
    if (const auto *push = qobject_cast<const QPushButton *>(button))
        beside = 8 + (push->menu() ? 12 : 0);
    else
        beside = button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) + 4;
    if (!button->icon().isNull())
        beside += button->iconSize().width() + 4;
    return button->fontMetrics().horizontalAdvance(text) + beside > button->width();
}

// A heading is cut when its section is narrower than the header's own measure of its text (the
// style's margins either side, the text measured bold as a highlighted section shows it).
inline bool heading(const QHeaderView *header, int section)
{
    const QString text = header->model()->headerData(section, header->orientation()).toString();
    if (header->isSectionHidden(section) || header->sectionSize(section) == 0 || text.isEmpty())
        return false;
    return header->sectionSize(section) < header->sectionSizeHint(section);
}

// A cell is cut when its delegate asks for more width than its column gives (the view elides it);
// a hidden row or column shows nothing to cut.
inline bool cell(const QAbstractItemView *view, const QModelIndex &index)
{
    const QRect rect = view->visualRect(index);
    if (!rect.isValid() || index.data().toString().isEmpty() || view->indexWidget(index))
        return false;
    return view->sizeHintForIndex(index).width() > rect.width();
}
} // namespace CutText
