/*
 * Remembers requests whose answer was lost, so it is unknown whether the server saved them, and
 * settles them against later lookups. Changes live in a function-local static list keyed by order,
 * kind and subject. A shared counter stamps each loss and each lookup, so a lookup with a larger
 * stamp started after the loss and can settle it. Settled changes move to a second list until
 * shown() drops them. track and afterAnswer record losses, and stampLookup and stampOf carry a
 * lookup's stamp on its network manager.
 */
#include "core/unconfirmedchanges.h"

#include "core/config.h"
#include "core/httprequest.h"
#include "core/messagebox.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <iterator>

namespace
{
const char *const stampProperty = "unconfirmedLookupStamp";

bool concerns(const UnconfirmedChanges::Change &change, UnconfirmedChanges::Kind kind, const QString &subject)
{
    // Only changes of the current Config::order_id count, so switching orders hides another
    // order's changes but keeps them.
    return change.order == Config::order_id && change.kind == kind && change.subject == subject;
}

// A loss's stamp is its own: it names the one change.
bool isTheSame(const UnconfirmedChanges::Change &held, const UnconfirmedChanges::Change &change)
{
    return held.kind == change.kind && held.lostAt == change.lostAt;
}
} // namespace

QList<UnconfirmedChanges::Change> &UnconfirmedChanges::changes()
{
    static QList<Change> held;
    return held;
}

QList<UnconfirmedChanges::Change> &UnconfirmedChanges::unshown()
{
    static QList<Change> held;
    return held;
}

quint64 &UnconfirmedChanges::clock()
{
    static quint64 ticks = 0;
    return ticks;
}

void UnconfirmedChanges::lost(Kind kind, const QByteArray &sent, const QString &subject, const QVariant &seen)
{
    // Any earlier entry for the same kind and subject is dropped first, so at most one entry per
    // pair is held, carrying the newest stamp.
    answered(kind, subject);
    changes().append({ Config::order_id, kind, subject, sent, seen, ++clock() });
}

std::optional<UnconfirmedChanges::Change> UnconfirmedChanges::find(Kind kind, const QString &subject)
{
    for (const Change &change : changes()) {
        if (concerns(change, kind, subject))
            return change;
    }
    return std::nullopt;
}

QList<UnconfirmedChanges::Change> UnconfirmedChanges::ofKind(Kind kind)
{
    QList<Change> found;
    for (const Change &change : changes()) {
        if (change.order == Config::order_id && change.kind == kind)
            found.append(change);
    }
    return found;
}

bool UnconfirmedChanges::afterAnswer(const FormPost::Reply &answer, Kind kind, const QByteArray &sent,
    const QString &subject, const QVariant &seen)
{
    if (answer.answerLost) {
        lost(kind, sent, subject, seen);
        return true;
    }
    // A lost answer records the change and returns true. A success or a definite failure clears
    // the entry, and any other outcome leaves a held entry as it is.
    if (answer.ok() || answer.outcome == FormPost::Outcome::Failed)
        answered(kind, subject);
    return false;
}

void UnconfirmedChanges::track(QObject *window, HttpRequest *request, Kind kind, const QByteArray &sent,
    const QString &subject, const QVariant &seen, const std::function<void()> &lookUp)
{
    // A new send first drops any held loss for the same subject.
    goingOut(kind, subject);
    QObject::connect(
        request, &HttpRequest::netSuccessInfo, window, [kind, subject] { answered(kind, subject); });
    QObject::connect(
        request, &HttpRequest::netErrorInfo, window, [request, kind, sent, subject, seen, lookUp] {
            // An error with a known answer is a plain failure and clears the entry. Only a lost
            // answer is recorded and triggers lookUp.
            if (!request->answerLost()) {
                answered(kind, subject);
                return;
            }
            lost(kind, sent, subject, seen);
            if (lookUp)
                lookUp();
        });
}

quint64 UnconfirmedChanges::lookupStamp()
{
    return ++clock();
}

quint64 UnconfirmedChanges::stampLookup(QObject *carrier)
{
    const quint64 stamp = lookupStamp();
    carrier->setProperty(stampProperty, stamp);
    return stamp;
}

quint64 UnconfirmedChanges::stampOf(QNetworkReply *reply)
{
    const QNetworkAccessManager *manager = reply ? reply->manager() : nullptr;
    // A reply without a stamped manager gives 0. That settles nothing, since every loss stamp is
    // at least 1.
    return manager ? manager->property(stampProperty).toULongLong() : 0;
}

bool UnconfirmedChanges::settle(Kind kind, quint64 lookup, const QString &subject)
{
    const auto settled = std::stable_partition(changes().begin(), changes().end(),
        [&](const Change &change) { return !(concerns(change, kind, subject) && lookup > change.lostAt); });
    const bool any = settled != changes().end();
    std::copy(settled, changes().end(), std::back_inserter(unshown()));
    changes().erase(settled, changes().end());
    // True when something was settled or isOpen reports the subject no longer open, so the caller
    // can act on the lookup's answer.
    return any || !isOpen(kind, subject);
}

bool UnconfirmedChanges::settleEvery(Kind kind, quint64 lookup)
{
    for (const Change &change : ofKind(kind))
        settle(kind, lookup, change.subject);
    // Settles each held subject of the kind with the same stamp. The result says only whether any
    // of them stay open.
    return !isAnyOpen(kind);
}

QList<UnconfirmedChanges::Change> UnconfirmedChanges::settledUnshown(Kind kind)
{
    QList<Change> found;
    for (const Change &change : qAsConst(unshown())) {
        if (change.order == Config::order_id && change.kind == kind)
            found.append(change);
    }
    return found;
}

bool UnconfirmedChanges::isSettledUnshown(const Change &change)
{
    return std::any_of(
        unshown().cbegin(), unshown().cend(), [&](const Change &held) { return isTheSame(held, change); });
}

void UnconfirmedChanges::shown(const Change &change)
{
    unshown().erase(std::remove_if(unshown().begin(), unshown().end(),
                        [&](const Change &held) { return isTheSame(held, change); }),
        unshown().end());
}

void UnconfirmedChanges::answered(Kind kind, const QString &subject)
{
    changes().erase(std::remove_if(changes().begin(), changes().end(),
                        [&](const Change &change) { return concerns(change, kind, subject); }),
        changes().end());
}

void UnconfirmedChanges::goingOut(Kind kind, const QString &subject)
{
    answered(kind, subject);
}

void UnconfirmedChanges::clear()
{
    changes().clear();
    unshown().clear();
}

QString UnconfirmedChanges::cannotTellText(const QString &what)
{
    return QStringLiteral("未能确认%1是否已保存到服务器。\n"
                          "重新查询：再向服务器查询一次。\n"
                          "仍然提交：已在门店系统中核对过时使用；若服务器已保存，%1将重复保存。")
        .arg(what);
}

UnconfirmedChanges::Choice UnconfirmedChanges::askCannotTell(QWidget *parent, const QString &what)
{
    // Yes means look again and Ignore means send anyway. Any other result, such as closing the
    // box, counts as not now.
    switch (MessageBox::choice(parent, QStringLiteral("提示"), cannotTellText(what),
        QStringLiteral("重新查询"), QStringLiteral("仍然提交"), QStringLiteral("稍后"))) {
    case QMessageBox::Yes:
        return Choice::LookAgain;
    case QMessageBox::Ignore:
        return Choice::SendAnyway;
    default:
        return Choice::NotNow;
    }
}

void UnconfirmedChanges::askCannotTell(QWidget *parent, const QString &what,
    const std::function<void()> &lookAgain, const std::function<void()> &sendAnyway,
    const std::function<void()> &notNow)
{
    std::function<void()> chosen;
    switch (askCannotTell(parent, what)) {
    case Choice::LookAgain:
        chosen = lookAgain;
        break;
    case Choice::SendAnyway:
        chosen = sendAnyway;
        break;
    case Choice::NotNow:
        chosen = notNow;
        break;
    }
    // An empty callback for the chosen option means nothing happens.
    if (chosen)
        chosen();
}
