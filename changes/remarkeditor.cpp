/*
 * Keeps one process-wide opener for the remark editor. open calls that opener, or logs a warning
 * and returns nullptr while none is registered.
 */
#include "changes/remarkeditor.h"

#include "changes/changeslogging.h"

namespace
{
RemarkEditor::Opener &registeredOpener()
{
    static RemarkEditor::Opener opener;
    return opener;
}
} // namespace

void RemarkEditor::setOpener(Opener opener)
{
    // A later registration replaces the earlier one.
    registeredOpener() = std::move(opener);
}

QWidget *RemarkEditor::open(const QString &text, Accepted accepted)
{
    if (!registeredOpener()) {
        qCWarning(lcChanges) << "no requirement editor is registered; the remark cannot be edited";
        return nullptr;
    }
    return registeredOpener()(text, std::move(accepted));
}
