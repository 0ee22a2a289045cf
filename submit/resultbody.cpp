/*
 * Builds the form bodies of the three selection-result posts from a SubmissionForm. Each
 * ResultBody::Value is a small lambda made by one of the field-kind factories; it reads one or two
 * form members, or a Config value, when the body is built. Each list pairs wire names with those
 * lambdas in send order. The three lists are static, built once from leadingFields() plus a tail
 * of their own. build() walks a list and adds every value that is present, so one form gives a
 * different body per list.
 */
#include "submit/resultbody.h"

#include "core/config.h"
#include "core/formbody.h"

namespace
{
// The "0" that dateOrZero and periodIdOrZero send for a missing date.
const QString zero = QStringLiteral("0");
} // namespace

// The lambda keeps the pointer and dereferences it on each call, so the static lists pick up
// Config changes made after they were built. The pointed-to QString must outlive every list that
// holds it.
ResultBody::Value ResultBody::setting(const QString *value)
{
    return [value](const SubmissionForm &) { return std::optional<QString>(*value); };
}

// Always present: an empty member is still sent, as an empty value.
ResultBody::Value ResultBody::text(QString SubmissionForm::*member)
{
    return [member](const SubmissionForm &form) { return std::optional<QString>(form.*member); };
}

// For example, 12 is sent as "12". The field is never left out.
ResultBody::Value ResultBody::number(int SubmissionForm::*member)
{
    return [member](
               const SubmissionForm &form) { return std::optional<QString>(QString::number(form.*member)); };
}

// Only the two pointers are kept, so `set` and `unset` must stay valid as long as the list; the
// lists pass string literals. For example, express true gives "2" and false gives "0".
ResultBody::Value ResultBody::flag(bool SubmissionForm::*member, const char *set, const char *unset)
{
    return [member, set, unset](const SubmissionForm &form) {
        return std::optional<QString>(QLatin1String(form.*member ? set : unset));
    };
}

// The three codes are copied into the lambda, so the caller's array need not outlive it.
ResultBody::Value ResultBody::choice(int SubmissionForm::*member, ChoiceCodes codes)
{
    return [member, codes](const SubmissionForm &form) {
        const int checked = form.*member;
        // An index outside 0..2, such as -1 when no radio is checked, gives an empty string. That
        // value is present, so the field is still sent, with an empty value.
        if (checked < 0 || checked >= int(codes.size()))
            return std::optional<QString>(QString());
        // With the selection codes {"3","1","2"}, index 0 is sent as "3" and index 1 as "1".
        return std::optional<QString>(QLatin1String(codes.at(std::size_t(checked))));
    };
}

ResultBody::Value ResultBody::nonEmpty(QString SubmissionForm::*member)
{
    return [member](const SubmissionForm &form) {
        // Unlike text(), an empty member leaves the field out of the body.
        return (form.*member).isEmpty() ? std::nullopt : std::optional<QString>(form.*member);
    };
}

ResultBody::Value ResultBody::unlockedNumber(int SubmissionForm::*member)
{
    return [member](const SubmissionForm &form) {
        // While form.locked is set the field is left out; otherwise the number is sent even when
        // it is 0.
        return form.locked ? std::nullopt : std::optional<QString>(QString::number(form.*member));
    };
}

ResultBody::Value ResultBody::pickupDate()
{
    return [](const SubmissionForm &form) {
        // The fetch date is left out only when urgencyState is exactly 1; in any other state it is
        // sent, even when empty.
        return form.urgencyState == 1 ? std::nullopt : std::optional<QString>(form.fetchDate);
    };
}

ResultBody::Value ResultBody::pickupPeriodId()
{
    return [](const SubmissionForm &form) {
        // The test reads the period's text but the body carries its id. A held text with an empty
        // id is therefore sent as an empty value.
        if (form.urgencyState == 1 || form.fetchTimeTxt.isEmpty())
            return std::optional<QString>();
        return std::optional<QString>(form.fetchTimeId);
    };
}

ResultBody::Value ResultBody::dateOrZero(QString SubmissionForm::*date)
{
    return [date](const SubmissionForm &form) {
        // For example, "" is sent as "0", and any other date is sent unchanged.
        return std::optional<QString>((form.*date).isEmpty() ? zero : form.*date);
    };
}

ResultBody::Value ResultBody::periodIdOrZero(QString SubmissionForm::*date, QString SubmissionForm::*periodId)
{
    return [date, periodId](const SubmissionForm &form) {
        // The three cases: no date gives "0"; a date without a period id leaves the field out; a
        // date with an id sends the id.
        if ((form.*date).isEmpty())
            return std::optional<QString>(zero);
        if ((form.*periodId).isEmpty())
            return std::optional<QString>();
        return std::optional<QString>(form.*periodId);
    };
}

// Returns a fresh list on each call: "token" plus 18 fields. Each result list calls it once, while
// its static list is built, and puts it at its head.
ResultBody::FieldList ResultBody::leadingFields()
{
    return {
        { "token", setting(&Config::token) },
        { "order_photo_id", setting(&Config::order_id) },
        { "shopid", setting(&Config::shop_id) },
        { "morephotonumber", text(&SubmissionForm::boughtRetouch) },
        { "activenumber", text(&SubmissionForm::freeRetouch) },
        { "freephotonumber1", text(&SubmissionForm::blessing) },
        { "freephotonumber2", text(&SubmissionForm::idPhotos) },
        { "freephotonumber3", text(&SubmissionForm::sponsored) },
        { "buynumber", text(&SubmissionForm::boughtRaw) },
        { "yqnumber", text(&SubmissionForm::compareSelected) },
        { "designnum", text(&SubmissionForm::designPages) },
        { "companyid", setting(&Config::super_id) },
        { "uid", setting(&Config::manager_id) },
        { "order_sample_infoid", setting(&Config::order_sample_infoid) },
        { "lastpic", unlockedNumber(&SubmissionForm::rawImageNum) },
        { "lastrepairpic", unlockedNumber(&SubmissionForm::otherImageNum) },
        { "getphotodate", pickupDate() },
        { "getphotoareaid", pickupPeriodId() },
        { "t_movie_time", nonEmpty(&SubmissionForm::microVideoDate) },
    };
}

// 19 more fields after the leading ones, 38 entries in all. The static list is built on the first
// call and reused afterwards.
const ResultBody::FieldList &ResultBody::selectionResult()
{
    // The server reads the three choices as 3 未定/未确认, 1 and 2.
    static const ChoiceCodes choiceCodes { "3", "1", "2" };
    // QVector's operator+ concatenates, so the leading fields come first and keep their order.
    static const FieldList fields = leadingFields()
        + FieldList {
              { "CompareDate", dateOrZero(&SubmissionForm::checkBoardDate) },
              { "kanbanareaid",
                  periodIdOrZero(&SubmissionForm::checkBoardDate, &SubmissionForm::checkBoardTimeId) },
              { "checktruing", dateOrZero(&SubmissionForm::preciseRepairDate) },
              { "kanjingxiuareaid",
                  periodIdOrZero(&SubmissionForm::preciseRepairDate, &SubmissionForm::preciseRepairTimeId) },
              { "type", flag(&SubmissionForm::partlySelected, "1", "0") },
              { "isurgentphoto", flag(&SubmissionForm::urgentPhotos, "1", "0") },
              { "good_type", choice(&SubmissionForm::goodType, choiceCodes) },
              { "islook_effect", choice(&SubmissionForm::lookEffect, choiceCodes) },
              { "kjxway", choice(&SubmissionForm::retouchViewing, choiceCodes) },
              { "isems", flag(&SubmissionForm::express, "2", "0") },
              { "finalpicpaths", text(&SubmissionForm::finalPicPaths) },
              { "finalpicnum", number(&SubmissionForm::finalImageNum) },
              { "deletepicpaths", text(&SubmissionForm::deletePicPaths) },
              { "deletepicnum", number(&SubmissionForm::deletedImageNum) },
              { "twosales", text(&SubmissionForm::selectionAmount) },
              { "one_price", text(&SubmissionForm::currentAmount) },
              { "two_price", text(&SubmissionForm::repurchaseAmount) },
              { "role12", text(&SubmissionForm::selectorId) },
              { "fwqlc_num", number(&SubmissionForm::fineFileNum) },
          };
    return fields;
}

// Needs both members. A missing date leaves the field out here, where periodIdOrZero would send
// "0".
ResultBody::Value ResultBody::periodIdWithDate(
    QString SubmissionForm::*date, QString SubmissionForm::*periodId)
{
    return [date, periodId](const SubmissionForm &form) {
        if ((form.*date).isEmpty() || (form.*periodId).isEmpty())
            return std::optional<QString>();
        return std::optional<QString>(form.*periodId);
    };
}

// The same tail as selectionResult without the three choice fields, and
// "checktruing"/"kanjingxiuareaid" moved after "two_price": 35 entries in all.
const ResultBody::FieldList &ResultBody::expressResult()
{
    static const FieldList fields = leadingFields()
        + FieldList {
              { "CompareDate", dateOrZero(&SubmissionForm::checkBoardDate) },
              { "kanbanareaid",
                  periodIdOrZero(&SubmissionForm::checkBoardDate, &SubmissionForm::checkBoardTimeId) },
              { "type", flag(&SubmissionForm::partlySelected, "1", "0") },
              { "isurgentphoto", flag(&SubmissionForm::urgentPhotos, "1", "0") },
              { "isems", flag(&SubmissionForm::express, "2", "0") },
              { "finalpicpaths", text(&SubmissionForm::finalPicPaths) },
              { "finalpicnum", number(&SubmissionForm::finalImageNum) },
              { "deletepicpaths", text(&SubmissionForm::deletePicPaths) },
              { "deletepicnum", number(&SubmissionForm::deletedImageNum) },
              { "twosales", text(&SubmissionForm::selectionAmount) },
              { "one_price", text(&SubmissionForm::currentAmount) },
              { "two_price", text(&SubmissionForm::repurchaseAmount) },
              { "checktruing", dateOrZero(&SubmissionForm::preciseRepairDate) },
              { "kanjingxiuareaid",
                  periodIdOrZero(&SubmissionForm::preciseRepairDate, &SubmissionForm::preciseRepairTimeId) },
              { "role12", text(&SubmissionForm::selectorId) },
              { "fwqlc_num", number(&SubmissionForm::fineFileNum) },
          };
    return fields;
}

// 21 more fields, 40 entries in all. "CompareDate" and "checktruing" each appear twice, and both
// copies are sent whenever they have a value.
const ResultBody::FieldList &ResultBody::thumbnailResult()
{
    // This path has always coded the first radio of each choice group as "0".
    static const ChoiceCodes choiceCodes { "0", "1", "2" };
    static const FieldList fields = leadingFields()
        + FieldList {
              { "CompareDate", nonEmpty(&SubmissionForm::checkBoardDate) },
              { "kanbanareaid",
                  periodIdWithDate(&SubmissionForm::checkBoardDate, &SubmissionForm::checkBoardTimeId) },
              { "checktruing", dateOrZero(&SubmissionForm::preciseRepairDate) },
              { "kanjingxiuareaid",
                  periodIdOrZero(&SubmissionForm::preciseRepairDate, &SubmissionForm::preciseRepairTimeId) },
              { "type", flag(&SubmissionForm::partlySelected, "1", "0") },
              { "isurgentphoto", flag(&SubmissionForm::urgentPhotos, "1", "0") },
              { "CompareDate", text(&SubmissionForm::checkBoardButtonText) },
              { "good_type", choice(&SubmissionForm::goodType, choiceCodes) },
              { "islook_effect", choice(&SubmissionForm::lookEffect, choiceCodes) },
              { "kjxway", choice(&SubmissionForm::retouchViewing, choiceCodes) },
              { "finalpicpaths", text(&SubmissionForm::finalPicPaths) },
              { "finalpicnum", number(&SubmissionForm::finalImageNum) },
              { "deletepicpaths", text(&SubmissionForm::deletePicPaths) },
              { "deletepicnum", number(&SubmissionForm::deletedImageNum) },
              { "isems", flag(&SubmissionForm::express, "2", "0") },
              { "twosales", text(&SubmissionForm::selectionAmount) },
              { "one_price", text(&SubmissionForm::currentAmount) },
              { "two_price", text(&SubmissionForm::repurchaseAmount) },
              { "checktruing", text(&SubmissionForm::preciseRepairButtonText) },
              { "role12", text(&SubmissionForm::selectorId) },
              { "fwqlc_num", number(&SubmissionForm::fineFileNum) },
          };
    return fields;
}

// Adds each present value under its field name, in list order. A field left out adds nothing, and
// a name listed twice is added twice.
QByteArray ResultBody::build(const FieldList &fields, const SubmissionForm &form)
{
    FormBody body;
    for (const Field &field : fields) {
        if (const std::optional<QString> value = field.value(form))
            body.add(field.name, *value);
    }
    // FormBody is converted to the returned QByteArray.
    return body;
}

QByteArray ResultBody::orderQuery()
{
    return orderFieldsWithUid();
}
