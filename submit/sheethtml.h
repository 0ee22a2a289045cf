#pragma once

#include <QString>

// Pieces every sheet page is made of. Sheets are HTML built by appending; whatever comes from the
// server, the customer or the file system goes in through these, never as raw markup.
namespace SheetHtml
{
// A value as page text: escaped, then each line feed a "<BR>".
QString text(const QString &value);
// The address of a local picture, as an escaped attribute value.
QString pictureUrl(const QString &localPath);
// A label or value that must not break inside a line (a label, a heading, an order number, a
// signature line), escaped; each of its lines kept whole.
QString unbroken(const QString &value);
// E-mail addresses, one a line, escaped; an address breaks only before its "@".
QString emailAddresses(const QString &value);
// A picture name from the server, reduced to a plain file name: no folder part, never "." or
// "..". Empty when nothing usable is left.
QString fileNameOnly(const QString &name);
// "<HTML>", the head, the body and the opening centred division with the given style rules.
QString pageStart(const QString &styleRules);
// The rules the production and the thumbnail sheet share.
QString fullStyleRules();
QString printTime();
// The terms of service and the signature row with the selector's name, as both order sheets end.
QString termsAndSignatures(const QString &terms, const QString &selectorName);
} // namespace SheetHtml
