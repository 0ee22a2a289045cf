#pragma once

#include <QString>

#include <functional>

class QWidget;

// The requirement editor belongs to the product panel's library, which opens the change window.
// Whoever links both says how to open it, so the two libraries never depend on each other both ways.
class RemarkEditor
{
public:
    using Accepted = std::function<void(const QString &text)>;
    // Shows an application-modal editor holding the text (the requirement editor in its text-only
    // mode) and calls accepted with the edited text on its 确认. Returns the editor.
    using Opener = std::function<QWidget *(const QString &text, Accepted accepted)>;

    static void setOpener(Opener opener);
    // Nullptr when nobody registered an editor.
    static QWidget *open(const QString &text, Accepted accepted);
};
