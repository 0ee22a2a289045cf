#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// An "application/x-www-form-urlencoded" request body, fields kept in the order they are added.
class FormBody
{
public:
    // Most requests begin with "token=" and the request token.
    static FormBody withToken();
    // Some server routes expect even the first field to carry its leading "&".
    static FormBody withLeadingAmpersand();
    FormBody() = default;

    FormBody &add(const char *name, const QString &value);
    FormBody &add(const char *name, const QByteArray &utf8Value);
    FormBody &addToken();

    const QByteArray &toByteArray() const { return m_body; }
    operator QByteArray() const { return m_body; }

    static QByteArray encodeValue(const QString &value);
    // The decoded value of the first field of that name in a body built here; nothing when the
    // body has no such field.
    static std::optional<QString> value(const QByteArray &body, const char *name);

private:
    QByteArray m_body;
    bool m_alwaysAmpersand = false;
};

// The fields most requests about the open order begin with: order_photo_id, shopid, companyid and
// order_sample_infoid, in this order, after the token or whatever `start` holds.
FormBody orderFields(FormBody start = FormBody::withToken());
// The order detail's and the order address's query: the same after the token, with the staff id
// (uid) before order_sample_infoid.
FormBody orderFieldsWithUid();

// One kind of order search: the server reads each kind's fields in an order of its own ("u" uid,
// "s" shopid, "t" type, "v" the searched value, in `fieldOrder`), always followed by the company.
struct OrderSearchKind {
    const char *fieldOrder;
    const char *type;
    const char *valueField;
};
// The search by 预约单号: the desk's first kind, and how a window finds one order's row.
extern const OrderSearchKind orderSearchByNumber;
// The body of an order search of that kind for `value`, in the shop and for the staff member and
// company given.
FormBody orderSearch(const OrderSearchKind &kind, const QString &value, const QString &shopId,
    const QString &managerId, const QString &companyId);
