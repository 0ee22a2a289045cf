/*
 * Builds form-urlencoded request bodies by appending percent-encoded name=value pairs to one byte
 * array, and reads a named value back out of such a body. A static starter sets how the body
 * opens: with the token field, or with a leading "&" before the first field. Chained add calls
 * then place fields in the order the server reads them. orderFields, orderFieldsWithUid and
 * orderSearch assemble the usual sequences from Config values.
 */
#include "core/formbody.h"

#include "core/config.h"

#include <QUrl>

FormBody FormBody::withToken()
{
    FormBody body;
    // Written straight into the empty body. Every later add sees a non-empty body and puts "&"
    // first.
    body.m_body = "token=" + encodeValue(Config::token);
    return body;
}

FormBody FormBody::withLeadingAmpersand()
{
    FormBody body;
    body.m_alwaysAmpersand = true;
    return body;
}

FormBody &FormBody::add(const char *name, const QString &value)
{
    return add(name, value.toUtf8());
}

FormBody &FormBody::add(const char *name, const QByteArray &utf8Value)
{
    // For example, add("a","1").add("b","2") gives "a=1&b=2", or "&a=1&b=2" when
    // withLeadingAmpersand set the flag.
    if (m_alwaysAmpersand || !m_body.isEmpty())
        m_body += '&';
    // The name goes in as it is, unencoded, so it must already be form-safe.
    m_body += name;
    m_body += '=';
    m_body += QUrl::toPercentEncoding(QString::fromUtf8(utf8Value));
    return *this;
}

FormBody &FormBody::addToken()
{
    return add("token", Config::token);
}

QByteArray FormBody::encodeValue(const QString &value)
{
    // Only unreserved characters travel as they are, so "&", "=", "+" and "%" never split a field.
    return QUrl::toPercentEncoding(value);
}

std::optional<QString> FormBody::value(const QByteArray &body, const char *name)
{
    const QByteArray wanted(name);
    // Returns the first field whose text before its first "=" equals the name. A field without "="
    // never matches, and the empty field left by a leading "&" is skipped. With "token=ab&uid=7"
    // and "uid", the result is "7".
    for (const QByteArray &field : body.split('&')) {
        const int equals = field.indexOf('=');
        if (equals >= 0 && field.left(equals) == wanted)
            return QUrl::fromPercentEncoding(field.mid(equals + 1));
    }
    return std::nullopt;
}

FormBody orderFields(FormBody start)
{
    return start.add("order_photo_id", Config::order_id)
        .add("shopid", Config::shop_id)
        .add("companyid", Config::super_id)
        .add("order_sample_infoid", Config::order_sample_infoid);
}

FormBody orderFieldsWithUid()
{
    return FormBody::withToken()
        .add("order_photo_id", Config::order_id)
        .add("shopid", Config::shop_id)
        .add("companyid", Config::super_id)
        .add("uid", Config::manager_id)
        .add("order_sample_infoid", Config::order_sample_infoid);
}

const OrderSearchKind orderSearchByNumber { "ustv", "1", "orderpayforkey" };

FormBody orderSearch(const OrderSearchKind &kind, const QString &value, const QString &shopId,
    const QString &managerId, const QString &companyId)
{
    FormBody body = FormBody::withToken();
    // fieldOrder is a NUL-terminated letter string, and unknown letters add nothing. For
    // orderSearchByNumber "ustv" the body is token, uid, shopid, type=1, orderpayforkey=value,
    // then companyid.
    for (const char *field = kind.fieldOrder; *field; ++field) {
        switch (*field) {
        case 'u':
            body.add("uid", managerId);
            break;
        case 's':
            body.add("shopid", shopId);
            break;
        case 't':
            body.add("type", QString::fromLatin1(kind.type));
            break;
        case 'v':
            body.add(kind.valueField, value);
            break;
        }
    }
    return body.add("companyid", companyId);
}
