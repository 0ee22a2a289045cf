/*
 * Defines lcSubmit, the logging category for the submission window's debug output.
 */
#include "submit/submitlogging.h"

Q_LOGGING_CATEGORY(lcSubmit, "xuanpian.submit")
