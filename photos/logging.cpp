/*
 * Defines the logging category that the photo code's debug and warning messages go under.
 */
#include "photos/logging.h"

Q_LOGGING_CATEGORY(lcPhotos, "xuanpian.photos")
