#pragma once

#include <QString>

// Text as XML character data for the N8 files: "&", "<" and ">" become their predefined entities
// and nothing else changes, since N8 compares what it reads byte for byte.
QString xmlCharacterData(QString text);
