#include "core/formbody.h"

#include "core/config.h"

#include <QUrl>

FormBody FormBody::withToken()
{
    FormBody body;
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
    if (m_alwaysAmpersand || !m_body.isEmpty())
        m_body += '&';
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
