#pragma once

#include <QString>

// Compares two "yyyy-MM-dd" texts by year, month and day as numbers. False when either is empty
// or both are the same day. Missing or non-numeric parts count as 0.
bool isFirstDateEarlier(QString first, QString second);
