#pragma once

#include "core/formpost.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class HttpRequest;
class QNetworkReply;
class QObject;
class QWidget;

// Changes to an order whose answer was lost: the server may hold them or not. What is known of them
// belongs to the order, not to the window that sent them: a window closed and opened again, or
// another window that can send the same kind of change, finds it here, and looks the server's state
// up before it sends that kind of change again. Kept for as long as the program runs; GUI thread only.
class UnconfirmedChanges
{
public:
    enum class Kind {
        Result, // the selection result, on any of the submission window's paths
        ProductAdded, // a catalogue item added to the order
        Address, // a delivery address added or edited
        AddressBook, // an address made the default or deleted
        AddressAssignment, // an address given to goods lines
        Urgency, // goods marked urgent with their slot
        Goods, // a package line deleted, recovered or replaced, a remark or a service count
        Pickup, // goods lines sent to self pickup
        GoodsLine, // a goods line's photos, counts, requirement, express flag or stock
        OrderText, // the order's remark
        Marks, // a photo's retouch marks
    };
    struct Change {
        QString order; // Config::order_id when it was sent
        Kind kind = Kind::Result;
        QString subject; // what of the order it concerns, where a kind has several (a photo, a line)
        QByteArray sent; // the body that went out
        QVariant seen; // what the sending window knew then, where a lookup needs it to tell
        quint64 lostAt = 0;
    };

    // The answer to `sent`, a change of the open order, was lost. A later loss of the same change
    // replaces the earlier one.
    static void lost(Kind kind, const QByteArray &sent, const QString &subject = QString(),
        const QVariant &seen = QVariant());
    // The open order's change of that kind and subject whose answer was lost and is yet to be told.
    static std::optional<Change> find(Kind kind, const QString &subject = QString());
    static bool isOpen(Kind kind, const QString &subject = QString())
    {
        return find(kind, subject).has_value();
    }
    // Every such change of the open order of that kind, whatever its subject.
    static QList<Change> ofKind(Kind kind);
    static bool isAnyOpen(Kind kind) { return !ofKind(kind).isEmpty(); }

    // What an answer to a post of a change tells, for a window's own reply slot: a lost answer
    // leaves the change unknown (recorded with what was sent), the server's own word, accepted or
    // refused, tells. True when the answer was lost.
    static bool afterAnswer(const FormPost::Reply &answer, Kind kind, const QByteArray &sent,
        const QString &subject = QString(), const QVariant &seen = QVariant());
    // The same for a post `window` has just sent through HttpRequest (so it goes out, as goingOut()
    // says), whose ending decides before the window's own slots connected after this call; `lookUp`
    // reads the server's state after a lost answer. Connected as the window's, so that what cuts the
    // window's connections cuts these.
    static void track(QObject *window, HttpRequest *request, Kind kind, const QByteArray &sent,
        const QString &subject, const QVariant &seen, const std::function<void()> &lookUp);

    // A lookup takes a stamp as it goes out. Only a lookup sent after a change was lost can tell
    // what became of it: one on its way before may have been answered before the change was stored.
    static quint64 lookupStamp();
    // Takes a stamp and keeps it on the lookup's carrier (the network manager made for it), so
    // that its reply tells when it went out; stampOf() reads it back, 0 for a reply without one.
    static quint64 stampLookup(QObject *carrier);
    static quint64 stampOf(QNetworkReply *reply);
    // A lookup stamped `lookup` told what the server holds: the open order's change of that kind
    // and subject is settled, when the lookup went out after it was lost. True when nothing of that
    // kind and subject is open any more.
    static bool settle(Kind kind, quint64 lookup, const QString &subject = QString());
    // The same for a lookup that tells what the server holds of every change of the kind (the
    // order's whole goods, its whole address list): each one lost before it went out is settled,
    // whatever its subject. True when nothing of that kind is open any more.
    static bool settleEvery(Kind kind, quint64 lookup);
    // The open order's changes of that kind a lookup settled, of any window, whose sending window has
    // not yet shown the employee what the server holds of them: another window's lookup tells the
    // program, not the employee about to send the same change again. Kept until shown(), whatever
    // goes out meanwhile.
    static QList<Change> settledUnshown(Kind kind);
    // Whether a lookup settled this change, found open by a window, and it is yet to be shown.
    static bool isSettledUnshown(const Change &change);
    static void shown(const Change &change);
    // The change was answered after all (it was sent again and accepted, or refused): nothing of it
    // is unknown any more.
    static void answered(Kind kind, const QString &subject = QString());
    // A post of that kind and subject goes out now, after a lookup told or the employee chose to send
    // anyway: what was unknown of the earlier one is for this post's answer to tell. Called where the
    // post is sent, never before a window's own checks, so that a press those checks refuse leaves
    // the change as unknown as it was. The subject names what the post sets (the item added, the
    // record written, the lines assigned): a lost change of another subject stays unknown, for its
    // own next post to look up.
    static void goingOut(Kind kind, const QString &subject = QString());
    // Forgets every change, of every order.
    static void clear();

    // The one question for a lookup that cannot tell what became of `what` (for example "选片结果").
    // Looking again is the default; sending anyway is for an employee who has checked the order
    // in the studio's own system and knows the change may then be stored twice.
    enum class Choice { LookAgain, SendAnyway, NotNow };
    static Choice askCannotTell(QWidget *parent, const QString &what);
    // The same question, answered by doing what the employee chose. Sending anyway goes to the
    // window's send step without the lookup, its own checks kept: only what then goes out is
    // forgotten, by goingOut() where it is sent. Not now leaves the change open, so the next press
    // looks it up again before anything is sent.
    static void askCannotTell(QWidget *parent, const QString &what, const std::function<void()> &lookAgain,
        const std::function<void()> &sendAnyway, const std::function<void()> &notNow = nullptr);
    // The question's text, as tests and notices show it.
    static QString cannotTellText(const QString &what);

private:
    static QList<Change> &changes();
    static QList<Change> &unshown();
    static quint64 &clock();
};
