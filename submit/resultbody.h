#pragma once

#include "submit/submissionform.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

// The bodies of the selection-result posts. 提交选片结果, 快递单 and 成品缩略图 post to the same
// endpoint with field lists of their own; each list names its fields in order and says how each
// value is read off the form, or that the field is left out.
class ResultBody
{
public:
    // No value: the field is left out of the body.
    using Value = std::function<std::optional<QString>(const SubmissionForm &)>;
    struct Field {
        const char *name;
        Value value;
    };
    using FieldList = QVector<Field>;
    // The codes of a choice group's first, second and third radio.
    using ChoiceCodes = std::array<const char *, 3>;

    // 提交选片结果: "token" and 37 fields.
    static const FieldList &selectionResult();
    // 快递单: "token" and 34 fields, without the three choices.
    static const FieldList &expressResult();
    // 成品缩略图: "token" and 39 fields; "CompareDate" and "checktruing" go twice, the second time
    // as their buttons show them.
    static const FieldList &thumbnailResult();

    static QByteArray build(const FieldList &fields, const SubmissionForm &form);
    // The token and the order's five fields: the whole body of the order-detail, delivery-address
    // and deletion-record requests.
    static QByteArray orderQuery();

    // Field kinds the lists are made of.
    static Value setting(const QString *value); // a Config value, read when the body is built
    static Value text(QString SubmissionForm::*member);
    static Value number(int SubmissionForm::*member);
    static Value flag(bool SubmissionForm::*member, const char *set, const char *unset);
    static Value choice(int SubmissionForm::*member, ChoiceCodes codes); // empty when none is checked
    static Value nonEmpty(QString SubmissionForm::*member);
    static Value unlockedNumber(int SubmissionForm::*member); // left out for an order locked before
    static Value pickupDate(); // left out when every goods line is urgent
    static Value pickupPeriodId(); // with the pick-up date, and only when a period is held
    static Value dateOrZero(QString SubmissionForm::*date);
    // "0" without a date; the period id with a date, left out when the date has no period id.
    static Value periodIdOrZero(QString SubmissionForm::*date, QString SubmissionForm::*periodId);
    // The period id only with a date, and only when there is one.
    static Value periodIdWithDate(QString SubmissionForm::*date, QString SubmissionForm::*periodId);

private:
    // The token and the 18 fields every result post begins with, up to "t_movie_time".
    static FieldList leadingFields();
};
