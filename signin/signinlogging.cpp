/*
 * Defines the lcSignin logging category that the sign-in code writes its debug and warning lines
 * to.
 */
#include "signin/signinlogging.h"

Q_LOGGING_CATEGORY(lcSignin, "xuanpian.signin")
