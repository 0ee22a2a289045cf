#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// The one place the system's information and question boxes go through, so that tests can
// answer them without a modal loop.
class MessageBox
{
public:
    struct Request {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        // Own words for the Yes and No buttons, where the box names its choices.
        QString yesText = QString();
        QString noText = QString();
        // Shown as an about box: the application's icon and one OK button.
        bool about = false;
        // The third choice of a box that offers one (its Ignore button).
        QString ignoreText = QString();
    };
    using Script = std::function<QMessageBox::StandardButton(const Request &)>;

    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes,
        QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    // Yes and No, Yes the default.
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text);
    // Yes and No under the given words, Yes the default; returns Yes or No.
    static QMessageBox::StandardButton choice(QWidget *parent, const QString &title, const QString &text,
        const QString &yesText, const QString &noText);
    // Yes, Ignore and No under the given words, Yes the default; returns the one pressed.
    static QMessageBox::StandardButton choice(QWidget *parent, const QString &title, const QString &text,
        const QString &yesText, const QString &ignoreText, const QString &noText);
    // The about box some successes use; answered like the others in tests.
    static void about(QWidget *parent, const QString &title, const QString &text);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

    // While a script is set no box is shown; the script answers instead.
    static void setScript(Script script);
    static void clearScript();

private:
    // A box whose parent's window is closed while it is up (an answer that arrived meanwhile closed
    // it) returns the answer of closing the box, No or Cancel where it offers them, whatever was
    // pressed: the closed window's code after it does nothing more.
    static QMessageBox::StandardButton show(QWidget *parent, const Request &request);
    static QMessageBox::StandardButton ask(QWidget *parent, const Request &request);
};
