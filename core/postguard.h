#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QNetworkReply;
class QWidget;

// Keeps a window open while a post that changes the server's state is on its way. Closing it (its
// close button, Escape, or a close() of its own) is refused with a short word until each held post
// has its answer, so the answer is always handled by the window that sent it and nothing has to be
// sent twice. A post counts as answered once its reply has finished: the window's own reply slot
// may close it.
class PostGuard : public QObject
{
    Q_OBJECT
public:
    static const QString defaultWord;

    // The guard of the window `widget` lies in, made on first use; it goes with that window.
    static PostGuard *of(QWidget *widget);
    // Holds `widget`'s window open while a reply sent through `carrier` (the network manager of
    // the post, or the request object that owns one) has not finished. Call it after sending. The
    // carrier may also be the guard of a window that goes with this one.
    static void hold(QWidget *widget, QObject *carrier);

    // Ends the guarded dialog as QDialog::done(result) does (accept, reject), once each held post
    // has its answer; at once when none is on its way. Meanwhile the dialog takes no input, so
    // nothing new is started from a window that is going. done() itself hides the dialog without
    // a close event, which the guard cannot refuse.
    static void done(QDialog *dialog, int result);

    bool isBusy() const;
    // For a window's own ways out that do more than close (a confirm button): true when the window
    // may go now; otherwise the word is shown and the answer is false.
    bool mayClose();
    void setWord(const QString &word);
    QString word() const { return m_word; }

signals:
    // A close was refused; a window that would rather close once its answer is in listens.
    void closeRefused();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PostGuard(QWidget *window);
    void refuse();
    void showWord();
    // Ends the dialog once nothing is on its way; otherwise looks again at the next answer.
    void endWhenAnswered();
    QList<QNetworkReply *> unfinishedReplies() const;

    QWidget *m_window;
    QString m_word = defaultWord;
    QList<QPointer<QObject>> m_carriers;
    bool m_ending = false;
    int m_endResult = 0;
};
