#include "core/config.h"
#include "core/singleapplication.h"
#include "core/uilanguage.h"
#include "selection/selectphotoview.h"
#include "signin/login.h"

namespace
{
QString settingsArgument(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--settings") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return QString();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    qSetMessagePattern(QStringLiteral("%{file}:%{line} %{function}: %{message}"));
    Config::loadSettings(Config::settingsFilePath(settingsArgument(argc, argv)));

    SingleApplication app(argc, argv);
    // Windows without a title of their own (the close question, the slot picker) show this, not the
    // executable's name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("选片系统"));
    UiLanguage::installChinese(&app);
    applyPrimaryScreenScale();

    SelectPhotoView::registerWithOrderDesk();

    Login login(nullptr);
    login.show();
    return app.exec();
}
