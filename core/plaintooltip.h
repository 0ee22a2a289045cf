#pragma once

#include <QString>

// A tool tip showing `text` as it stands. Qt renders a tool tip that looks like markup as rich text,
// so a file name or a server text such as "<b>a</b>.jpg" would lose its brackets or turn bold.
QString plainToolTip(const QString &text);
