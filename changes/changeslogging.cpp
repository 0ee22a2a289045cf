/*
 * Defines the logging category that the change windows log their messages under.
 */
#include "changes/changeslogging.h"

Q_LOGGING_CATEGORY(lcChanges, "xuanpian.changes")
