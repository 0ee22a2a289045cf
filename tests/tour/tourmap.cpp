// A plug-in that the demo tour loads into the client (QT_QPA_GENERIC_PLUGINS=tourmap:FILE): a few
// times a second it writes where every visible widget, table cell and heading of the client lies on
// the screen, so that the tour clicks on what it names ("the button 制作") rather than on places
// measured on one screen size. A button the tour cannot reach on the screen (one the window keeps
// hidden) it presses by writing the button's name into the file beside the map named ".press".
#include "cuttexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGenericPlugin>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace
{
// After a first line "map" and a running number, the lines are tab-separated: kind (the class,
// "cell", "heading" or "window"), window title, name, x, y, width, height (on the screen, in its own
// pixels, the part not hidden by a scrolling parent), text. A name is the class of the widget's
// nearest own ancestor (a window or panel of the client), "/" and the object name, so that the
// product panel's "tableView" is told from the album panel's. A ninth field "cut" marks a text that
// does not show whole (as the tests' cutTexts() counts it).
QString field(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString line(const QString &kind, const QString &window, const QString &name, const QRect &rect,
    const QString &text, bool cut = false)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8%9\n")
        .arg(kind, field(window), field(name))
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(field(text), cut ? QStringLiteral("\tcut") : QString());
}

bool isCut(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return CutText::button(button);
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return CutText::label(label);
    return false;
}

QString textOf(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return group->title();
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        return edit->toPlainText();
    return QString();
}

QString nameOf(const QWidget *widget)
{
    const QWidget *owner = widget->parentWidget();
    while (owner && !owner->isWindow() && owner->metaObject()->className()[0] == 'Q')
        owner = owner->parentWidget();
    const QString ownerName = owner ? QString::fromLatin1(owner->metaObject()->className()) : QString();
    return ownerName + QLatin1Char('/') + widget->objectName();
}

// Widgets are laid out in logical pixels; under a scale factor (QT_SCALE_FACTOR) the screen has more
// of its own, and those are what the tour clicks and cuts out of its screenshots.
QRect inScreenPixels(const QWidget *widget, const QRect &logical)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QScreen *screen = widget->screen();
    const QPointF origin = screen ? QPointF(screen->geometry().topLeft()) : QPointF();
    const QPointF topLeft = (QPointF(logical.topLeft()) - origin) * ratio + origin;
    return QRectF(topLeft, QSizeF(logical.size()) * ratio).toRect();
}

// The part of `local` (in the widget's coordinates) inside every parent, on the screen.
QRect onScreen(const QWidget *widget, const QRect &local)
{
    QRect shown = local;
    const QWidget *at = widget;
    while (!shown.isEmpty()) {
        shown &= at->rect();
        if (at->isWindow() || !at->parentWidget())
            break;
        shown.translate(at->pos());
        at = at->parentWidget();
    }
    return shown.isEmpty() ? QRect() : inScreenPixels(at, shown.translated(at->mapToGlobal(QPoint(0, 0))));
}

void listCells(const QAbstractItemView *view, const QString &window, QString &out)
{
    const QAbstractItemModel *model = view->model();
    const QWidget *port = view->viewport();
    if (!model)
        return;
    const int rows = qMin(model->rowCount(), 2000);
    const int columns = qMin(model->columnCount(), 50);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column);
            const QRect rect = onScreen(port, view->visualRect(index));
            if (rect.isEmpty())
                continue;
            out += line(QStringLiteral("cell"), window,
                nameOf(view) + QStringLiteral("[%1,%2]").arg(row).arg(column), rect, index.data().toString(),
                CutText::cell(view, index));
        }
    }
}

void listSections(const QHeaderView *header, const QString &window, QString &out)
{
    if (!header->model() || header->orientation() != Qt::Horizontal)
        return;
    for (int section = 0; section < header->count(); ++section) {
        const QRect local(
            header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
        const QRect rect = onScreen(header->viewport(), local);
        if (!rect.isEmpty())
            out += line(QStringLiteral("heading"), window,
                nameOf(header->parentWidget()) + QStringLiteral("[%1]").arg(section), rect,
                header->model()->headerData(section, Qt::Horizontal).toString(),
                CutText::heading(header, section));
    }
}

class TourMap : public QObject
{
public:
    explicit TourMap(const QString &path)
        : m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            press();
            write();
        });
        m_timer.start(200);
    }

private:
    // Presses the buttons named in the press file, one name a line, and removes the file.
    void press()
    {
        QFile file(m_path + QStringLiteral(".press"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QStringList names
            = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        file.remove();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QString &name : names) {
            for (const QWidget *window : windows) {
                const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
                for (QAbstractButton *button : buttons) {
                    if (nameOf(button) == name.trimmed())
                        QTimer::singleShot(0, button, &QAbstractButton::click);
                }
            }
        }
    }

    void write()
    {
        // Written even when nothing moved, so that the tour can wait for a map newer than its click.
        QString out = QStringLiteral("map\t%1\n").arg(++m_count);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget *window : windows) {
            if (!window->isVisible() || !window->windowHandle())
                continue;
            const QString title = window->windowTitle();
            out += line(QStringLiteral("window"), title,
                QString::fromLatin1(window->metaObject()->className()),
                inScreenPixels(window, QRect(window->mapToGlobal(QPoint(0, 0)), window->size())),
                QString::number(window->windowHandle()->winId()));
            const QList<QWidget *> children = window->findChildren<QWidget *>();
            for (const QWidget *widget : children) {
                if (!widget->isVisible())
                    continue;
                const QRect rect = onScreen(widget, widget->rect());
                if (rect.isEmpty())
                    continue;
                out += line(QString::fromLatin1(widget->metaObject()->className()), title, nameOf(widget),
                    rect, textOf(widget), isCut(widget));
                if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
                    listCells(view, title, out);
                if (const auto *header = qobject_cast<const QHeaderView *>(widget))
                    listSections(header, title, out);
            }
        }
        QSaveFile file(m_path);
        if (file.open(QIODevice::WriteOnly) && file.write(out.toUtf8()) >= 0)
            file.commit();
    }

    QString m_path;
    quint64 m_count = 0;
    QTimer m_timer;
};

class TourMapPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "tourmap.json")
public:
    QObject *create(const QString &key, const QString &mapFile) override
    {
        // Only the client's own widget application: not a helper process that happens to inherit
        // the environment.
        if (key != QLatin1String("tourmap") || mapFile.isEmpty()
            || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return nullptr;
        return new TourMap(mapFile);
    }
};
} // namespace

#include "tourmap.moc"
