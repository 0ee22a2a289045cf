/*
 * Defines lcDelivery, the logging category the delivery code logs under.
 */
#include "delivery/deliverylogging.h"

Q_LOGGING_CATEGORY(lcDelivery, "xuanpian.delivery")
