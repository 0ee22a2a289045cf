/*
 * Defines lcProducts, the category for the products windows' log messages.
 */
#include "products/productslogging.h"

Q_LOGGING_CATEGORY(lcProducts, "xuanpian.products")
