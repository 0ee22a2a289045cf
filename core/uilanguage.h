#pragma once

class QCoreApplication;

// The program speaks Chinese throughout: its own texts are written so, and Qt's own words (the
// buttons of message boxes, the calendar's months and weekdays, the file dialog) come from Qt's
// Chinese translations, with dates in the Chinese locale.
class UiLanguage
{
public:
    // Installs Qt's Chinese translations into `app` and makes Chinese (China) the default locale,
    // before any window is made. False when the translations are not installed; the program then
    // runs with Qt's English words.
    static bool installChinese(QCoreApplication *app);
};
