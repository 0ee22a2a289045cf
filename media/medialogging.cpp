/*
 * Defines lcMedia, the logging category that the media code writes its debug output to.
 */
#include "media/medialogging.h"

Q_LOGGING_CATEGORY(lcMedia, "xuanpian.media")
