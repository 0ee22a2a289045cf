/*
 * Sets up a count dialog and checks that a count was typed before its OK action goes on.
 */
#include "products/countinput.h"

#include "core/messagebox.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

void CountInput::prepare(QDialog *dialog, QLineEdit *field, const QString &title)
{
    dialog->setWindowFlags(
        dialog->windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    dialog->setWindowTitle(title);
    // The validator is parented to the field and freed with it; it refuses 0, signs and leading
    // zeros such as 012.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]*")), field));
}

bool CountInput::isEntered(const QLineEdit *field, const QString &emptyMessage)
{
    if (!field->text().isEmpty())
        return true;
    MessageBox::information(nullptr, QStringLiteral("提示"), emptyMessage);
    return false;
}
