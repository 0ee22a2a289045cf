/*
 * Builds pieces of the HTML pages printed for a sheet. It has helpers that escape a value for a
 * table cell in different ways, and the fixed page head, style rules, print time and signature
 * rows. Every reply text is passed through one of the escaping helpers before it goes into the
 * markup.
 */
#include "submit/sheethtml.h"

#include <QDateTime>
#include <QUrl>

namespace SheetHtml
{
QString text(const QString &value)
{
    // Escaping comes first so the <BR> tags put in below are not themselves escaped. A lone "\r"
    // is left as it is.
    QString escaped = value.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<BR>"));
    return escaped;
}

QString unbroken(const QString &value)
{
    // A word joiner between every two characters: no line breaks there, in the printed page as on
    // screen; it takes no room and is not drawn.
    static const QChar joiner(0x2060);
    // Lines are split before joining so each "\n" still becomes a <BR>.
    QStringList lines = value.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        line.remove(QLatin1Char('\r'));
        QString joined;
        for (int i = 0; i < line.size(); ++i) {
            // No joiner goes before a low surrogate, so a surrogate pair stays one character. For
            // example, "选片" becomes "选", joiner, "片".
            if (i > 0 && !line.at(i).isLowSurrogate())
                joined += joiner;
            joined += line.at(i);
        }
        // Joiners go in before escaping, so an entity such as "&amp;" is never split by one.
        line = joined.toHtmlEscaped();
    }
    return lines.join(QStringLiteral("<BR>"));
}

QString emailAddresses(const QString &value)
{
    // In a narrow column an address may go on a second line at its "@", nowhere else.
    return text(value).replace(QLatin1Char('@'), QStringLiteral("&#8203;@"));
}

QString pictureUrl(const QString &localPath)
{
    // Percent-encodes the file URL, then HTML-escapes it for use inside an attribute.
    return QUrl::fromLocalFile(localPath).toString(QUrl::FullyEncoded).toHtmlEscaped();
}

QString fileNameOnly(const QString &name)
{
    // Both separators are checked. With neither, cut is -1 and the whole name is kept, so
    // "C:\\x\\a.jpg" gives "a.jpg" and "a.jpg" stays "a.jpg".
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    // A name ending in a separator gives an empty result anyway, and "." and ".." give empty too.
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        return QString();
    return last;
}

QString pageStart(const QString &styleRules)
{
    // Closes the style element but leaves the body and the centred div open for the caller.
    return QStringLiteral("<HTML>\n<head>\n"
                          "<meta http-equiv=\"Content-Language\" content=\"zh-cn\">\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
                          "<title></title>\n</head>\n"
                          "<body leftmargin=\"0\">\n<div align=\"center\">\n<style type=\"text/css\">\n")
        + styleRules + QStringLiteral("</style>\n");
}

QString fullStyleRules()
{
    return QStringLiteral(
        ".style1 {font-size: 24px; font-weight: bold; font-family: \"微软雅黑\",\"Tahoma\";}\n"
        ".style2 {font-size: 16px; font-weight: bold; font-family: \"微软雅黑\",\"Tahoma\";}\n"
        ".style4 {font-size: 16px; font-weight: bold; font-family: \"黑体\",\"Tahoma\";}\n"
        ".style3 {font-size: 12px; font-family: \"微软雅黑\",\"Tahoma\";}\n"
        ".justify1 {display: inline-block; width: 100%; overflow: hidden;}\n"
        "body, td, th {font-size: 14px; font-family: \"微软雅黑\",\"Tahoma\";}\n"
        "p {margin: 0; padding: 0;}\n"
        ".thinborder {border-collapse: collapse; border-spacing: 0; border-left: 1px solid #888; "
        "border-top: 1px solid #000;}\n"
        ".td_thin {border-right: 1px solid #000; border-bottom: 1px solid #000; padding: 5px 15px;}\n");
}

QString printTime()
{
    // Uses local time.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString termsAndSignatures(const QString &terms, const QString &selectorName)
{
    // The terms are escaped as multi-line text; the label is kept on one line while the selector's
    // name may wrap.
    QString html = QStringLiteral("<table width=\"100%\" border=\"0\"><tr><td align=\"left\">") + text(terms)
        + QStringLiteral("<BR></td></tr></table><BR>\n"
                         "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\"><tr>"
                         "<td width=\"18%\" align=\"left\" class=\"style2\">")
        + unbroken(QStringLiteral("选片人：")) + text(selectorName) + QStringLiteral("</td>");
    const struct {
        const char *width;
        QString line;
    } signatures[] = { { "25%", QStringLiteral("核单员：___________") },
        { "25%", QStringLiteral("收发人：___________") },
        { "32%", QStringLiteral("客人确认签名：___________") } };
    // With the 18% selector cell, the widths add up to 100%.
    for (const auto &signature : signatures) {
        html += QStringLiteral("<td width=\"%1\" align=\"left\" class=\"style2\">%2&nbsp;</td>")
                    .arg(QLatin1String(signature.width), unbroken(signature.line));
    }
    return html + QStringLiteral("</tr></table>\n");
}
} // namespace SheetHtml
