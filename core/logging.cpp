/*
 * Defines the program's logging categories for core, network and photo messages.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcCore, "xuanpian.core")
Q_LOGGING_CATEGORY(lcNet, "xuanpian.net")
Q_LOGGING_CATEGORY(lcPhotos, "xuanpian.photos")
