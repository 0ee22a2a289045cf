#pragma once

#include <QKeySequence>
#include <QObject>
#include <QShortcut>
#include <QString>

class QDialog;
class QLineEdit;

// What the three count dialogs share. A count is a whole number without sign or leading zero;
// OK on an empty field asks for the value instead of sending it.
namespace CountInput
{
// Title, no minimise or maximise button, and the count validator on the field.
void prepare(QDialog *dialog, QLineEdit *field, const QString &title);

// True when the field holds a count; otherwise shows the "提示" box with the message.
bool isEntered(const QLineEdit *field, const QString &emptyMessage);

// Return runs the OK action wherever the focus is inside the dialog.
template <typename Dialog> QShortcut *bindReturn(Dialog *dialog, void (Dialog::*action)())
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Return), dialog);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, dialog, action);
    return shortcut;
}
} // namespace CountInput
