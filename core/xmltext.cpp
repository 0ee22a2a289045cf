#include "core/xmltext.h"

namespace
{

// XML 1.0 allows tab, line feed, carriage return and everything from U+0020 on, except lone
// surrogates and U+FFFE/U+FFFF; one other character and no reader parses the file.
bool isXmlCharacter(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace

QString xmlCharacterData(QString text)
{
    QString written;
    written.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            written += c;
            written += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || !isXmlCharacter(c.unicode()))
            continue;
        if (c == QLatin1Char('&'))
            written += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            written += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            written += QLatin1String("&gt;");
        else
            written += c;
    }
    return written;
}
