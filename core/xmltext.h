#pragma once

#include <QString>

// Text as XML character data for the N8 files: "&", "<" and ">" become their predefined entities,
// characters XML 1.0 does not allow (control characters, lone surrogates) are left out, and nothing
// else changes, since N8 compares what it reads byte for byte.
QString xmlCharacterData(QString text);
