#include "core/postguard.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QNetworkReply>
#include <QToolTip>
#include <QWidget>

const QString PostGuard::defaultWord = QStringLiteral("正在提交，请稍候");

PostGuard::PostGuard(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

PostGuard *PostGuard::of(QWidget *widget)
{
    QWidget *window = widget->window();
    if (auto *guard = window->findChild<PostGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return guard;
    return new PostGuard(window);
}

void PostGuard::hold(QWidget *widget, QObject *carrier)
{
    PostGuard *guard = of(widget);
    guard->m_carriers.removeAll(QPointer<QObject>());
    guard->m_carriers.append(carrier);
}

void PostGuard::done(QDialog *dialog, int result)
{
    PostGuard *guard = of(dialog);
    guard->m_ending = true;
    guard->m_endResult = result;
    guard->endWhenAnswered();
}

void PostGuard::endWhenAnswered()
{
    if (!m_ending)
        return;
    const QList<QNetworkReply *> replies = unfinishedReplies();
    if (replies.isEmpty()) {
        m_ending = false;
        m_window->setEnabled(true);
        if (auto *dialog = qobject_cast<QDialog *>(m_window))
            dialog->done(m_endResult);
        return;
    }
    if (m_window->isEnabled()) {
        m_window->setEnabled(false);
        showWord();
    }
    // Queued: the window's own reply slot handles the answer first.
    const auto queuedOnce = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    for (QNetworkReply *reply : replies) {
        connect(reply, &QNetworkReply::finished, this, &PostGuard::endWhenAnswered, queuedOnce);
        connect(reply, &QObject::destroyed, this, &PostGuard::endWhenAnswered, queuedOnce);
    }
}

QList<QNetworkReply *> PostGuard::unfinishedReplies() const
{
    QList<QNetworkReply *> unfinished;
    for (const QPointer<QObject> &carrier : m_carriers) {
        if (!carrier)
            continue;
        // Another window's guard: a window that goes with this one holds it while it is held.
        if (const auto *other = qobject_cast<const PostGuard *>(carrier.data())) {
            unfinished += other->unfinishedReplies();
            continue;
        }
        // The reply is finished before its finished() reaches the window's slot.
        const QList<QNetworkReply *> replies = carrier->findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies) {
            if (!reply->isFinished())
                unfinished.append(reply);
        }
    }
    return unfinished;
}

bool PostGuard::isBusy() const
{
    return !unfinishedReplies().isEmpty();
}

bool PostGuard::mayClose()
{
    if (!isBusy())
        return true;
    refuse();
    return false;
}

void PostGuard::setWord(const QString &word)
{
    m_word = word;
}

void PostGuard::refuse()
{
    showWord();
    emit closeRefused();
}

void PostGuard::showWord()
{
    // A word beside the window, not a box: a box would run an event loop in which the answer
    // could arrive and close the window under it.
    QToolTip::showText(m_window->mapToGlobal(m_window->rect().center()), m_word, m_window);
}

bool PostGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (!isBusy())
            return false;
        event->ignore();
        refuse();
        return true;
    case QEvent::KeyPress:
        // Escape closes a dialog through reject(), which sends no close event.
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape || !isBusy())
            return false;
        refuse();
        return true;
    default:
        return false;
    }
}
