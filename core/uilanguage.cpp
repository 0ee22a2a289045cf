#include "core/uilanguage.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool UiLanguage::installChinese(QCoreApplication *app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(app);
    // "qt" is Qt's catalogue of catalogues: it pulls in the base, multimedia and web kit words.
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        qCWarning(lcCore) << "Qt's Chinese translations are not installed; its own buttons stay English";
        delete translator;
        return false;
    }
    app->installTranslator(translator);
    return true;
}
