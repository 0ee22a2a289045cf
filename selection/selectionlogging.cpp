/*
 * Declares the lcSelection logging category, named xuanpian.selection.
 */
#include "selection/selectionlogging.h"

Q_LOGGING_CATEGORY(lcSelection, "xuanpian.selection")
