/*
 * Starts a request body about the open order from the token and the order's identifiers in Config.
 */
#include "delivery/orderpost.h"

#include "core/config.h"

FormBody orderFields()
{
    FormBody body = FormBody::withToken();
    body.add("order_photo_id", Config::order_id)
        .add("shopid", Config::shop_id)
        .add("companyid", Config::super_id)
        .add("order_sample_infoid", Config::order_sample_infoid);
    return body;
}
