#include "core/messagebox.h"

#include <QAbstractButton>

namespace
{
MessageBox::Script &currentScript()
{
    static MessageBox::Script script;
    return script;
}
} // namespace

QMessageBox::StandardButton MessageBox::information(QWidget *parent, const QString &title,
    const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(parent, { QMessageBox::Information, title, text, buttons, defaultButton });
}

QMessageBox::StandardButton MessageBox::question(QWidget *parent, const QString &title, const QString &text)
{
    return show(
        parent, { QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes });
}

QMessageBox::StandardButton MessageBox::choice(
    QWidget *parent, const QString &title, const QString &text, const QString &yesText, const QString &noText)
{
    return show(parent,
        { QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, yesText,
            noText });
}

QMessageBox::StandardButton MessageBox::choice(QWidget *parent, const QString &title, const QString &text,
    const QString &yesText, const QString &ignoreText, const QString &noText)
{
    Request request { QMessageBox::Question, title, text,
        QMessageBox::Yes | QMessageBox::Ignore | QMessageBox::No, QMessageBox::Yes, yesText, noText };
    request.ignoreText = ignoreText;
    return show(parent, request);
}

QMessageBox::StandardButton MessageBox::warning(QWidget *parent, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return show(parent, { QMessageBox::Warning, title, text, buttons, defaultButton });
}

void MessageBox::about(QWidget *parent, const QString &title, const QString &text)
{
    show(parent,
        { QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::Ok, QString(), QString(), true });
}

void MessageBox::setScript(Script script)
{
    currentScript() = std::move(script);
}

void MessageBox::clearScript()
{
    currentScript() = nullptr;
}

QMessageBox::StandardButton MessageBox::show(QWidget *parent, const Request &request)
{
    if (currentScript())
        return currentScript()(request);
    if (request.about) {
        QMessageBox::about(parent, request.title, request.text);
        return QMessageBox::Ok;
    }
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    box.setDefaultButton(request.defaultButton);
    if (!request.yesText.isEmpty() && box.button(QMessageBox::Yes))
        box.button(QMessageBox::Yes)->setText(request.yesText);
    if (!request.noText.isEmpty() && box.button(QMessageBox::No))
        box.button(QMessageBox::No)->setText(request.noText);
    if (!request.ignoreText.isEmpty() && box.button(QMessageBox::Ignore))
        box.button(QMessageBox::Ignore)->setText(request.ignoreText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
