#include "core/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace
{
MessageBox::Script &currentScript()
{
    static MessageBox::Script script;
    return script;
}

// A window an answer closes while one of its boxes is up is deleted only once the boxes have
// returned: the code that opened a box runs on in that window afterwards, and a box with a parent
// lives on the stack, where the parent's deletion would free it.
class BoxesOpen : public QObject
{
public:
    static BoxesOpen &instance()
    {
        static BoxesOpen boxes;
        return boxes;
    }

    void opened(QWidget *parent)
    {
        if (m_parents.isEmpty())
            qApp->installEventFilter(this);
        m_parents.append(parent);
    }

    void closed()
    {
        m_parents.removeLast();
        if (!m_parents.isEmpty())
            return;
        qApp->removeEventFilter(this);
        const QList<QPointer<QWidget>> held = std::exchange(m_held, {});
        for (const QPointer<QWidget> &widget : held) {
            if (widget)
                widget->deleteLater();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DeferredDelete || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!isClosingWindow(widget) && !holdsABox(widget))
            return false;
        m_held.append(widget);
        return true;
    }

private:
    // Close() has already taken the window's delete-on-close flag when its deletion comes; tool tips
    // and menus come and go on their own and open no boxes.
    static bool isClosingWindow(const QWidget *widget)
    {
        const Qt::WindowType type = widget->windowType();
        return widget->isWindow() && type != Qt::ToolTip && type != Qt::Popup;
    }

    bool holdsABox(const QWidget *widget) const
    {
        for (const QPointer<QWidget> &parent : m_parents) {
            if (parent && (parent == widget || widget->isAncestorOf(parent)))
                return true;
        }
        return false;
    }

    // The parent of each box open, the innermost last; null for a box without one.
    QList<QPointer<QWidget>> m_parents;
    QList<QPointer<QWidget>> m_held;
};

class OpenBox
{
public:
    explicit OpenBox(QWidget *parent)
    {
        // The box's window and the windows it goes with: closing any of them ends it.
        for (QWidget *window = parent ? parent->window() : nullptr; window;
             window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
            if (window->isVisible())
                m_shownWindows.append(window);
        }
        BoxesOpen::instance().opened(parent);
    }
    ~OpenBox() { BoxesOpen::instance().closed(); }
    OpenBox(const OpenBox &) = delete;
    OpenBox &operator=(const OpenBox &) = delete;

    // The box's window, or one it goes with, was shown as the box opened and has been closed since
    // (an answer that arrived while the box was up closed it).
    bool windowClosed() const
    {
        return std::any_of(m_shownWindows.cbegin(), m_shownWindows.cend(),
            [](const QPointer<QWidget> &window) { return !window || !window->isVisible(); });
    }

private:
    QList<QPointer<QWidget>> m_shownWindows;
};

// What closing the box answers: No or Cancel where it offers them, else its one button.
QMessageBox::StandardButton escapeAnswer(const MessageBox::Request &request)
{
    for (const QMessageBox::StandardButton button : { QMessageBox::No, QMessageBox::Cancel }) {
        if (request.buttons.testFlag(button))
            return button;
    }
    return request.defaultButton;
}
} // namespace

QMessageBox::StandardButton MessageBox::information(QWidget *parent, const QString &title,
    const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(parent, { QMessageBox::Information, title, text, buttons, defaultButton });
}

QMessageBox::StandardButton MessageBox::question(QWidget *parent, const QString &title, const QString &text)
{
    return show(
        parent, { QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes });
}

QMessageBox::StandardButton MessageBox::choice(
    QWidget *parent, const QString &title, const QString &text, const QString &yesText, const QString &noText)
{
    return show(parent,
        { QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, yesText,
            noText });
}

QMessageBox::StandardButton MessageBox::choice(QWidget *parent, const QString &title, const QString &text,
    const QString &yesText, const QString &ignoreText, const QString &noText)
{
    Request request { QMessageBox::Question, title, text,
        QMessageBox::Yes | QMessageBox::Ignore | QMessageBox::No, QMessageBox::Yes, yesText, noText };
    request.ignoreText = ignoreText;
    return show(parent, request);
}

QMessageBox::StandardButton MessageBox::warning(QWidget *parent, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(parent, { QMessageBox::Warning, title, text, buttons, defaultButton });
}

void MessageBox::about(QWidget *parent, const QString &title, const QString &text)
{
    show(parent,
        { QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::Ok, QString(), QString(), true });
}

void MessageBox::setScript(Script script)
{
    currentScript() = std::move(script);
}

void MessageBox::clearScript()
{
    currentScript() = nullptr;
}

QMessageBox::StandardButton MessageBox::show(QWidget *parent, const Request &request)
{
    // A script that lets events run stands for a box as much as a box does.
    const OpenBox open(parent);
    const QMessageBox::StandardButton answer = ask(parent, request);
    // A window closed under its box acts no more on that box's answer: whatever was pressed, the
    // code after it sends, reads and forgets nothing, as if the box had been closed.
    return open.windowClosed() ? escapeAnswer(request) : answer;
}

QMessageBox::StandardButton MessageBox::ask(QWidget *parent, const Request &request)
{
    if (currentScript())
        return currentScript()(request);
    if (request.about) {
        QMessageBox::about(parent, request.title, request.text);
        return QMessageBox::Ok;
    }
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    box.setDefaultButton(request.defaultButton);
    if (!request.yesText.isEmpty() && box.button(QMessageBox::Yes))
        box.button(QMessageBox::Yes)->setText(request.yesText);
    if (!request.noText.isEmpty() && box.button(QMessageBox::No))
        box.button(QMessageBox::No)->setText(request.noText);
    if (!request.ignoreText.isEmpty() && box.button(QMessageBox::Ignore))
        box.button(QMessageBox::Ignore)->setText(request.ignoreText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
