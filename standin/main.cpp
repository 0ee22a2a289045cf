/*
 * Runs StandinServer as a command-line program. It reads the listening address, port, demo data
 * folder, request token and an optional record file, registers the routes of every area, binds and
 * reports the port it got on stdout before serving. A bind failure exits with code 1.
 */
#include "standin/standinserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the studio server."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
        QStringLiteral("port"), QStringLiteral("0") });
    parser.addOption({ QStringLiteral("host"), QStringLiteral("Address to listen on."),
        QStringLiteral("host"), QStringLiteral("127.0.0.1") });
    parser.addOption({ QStringLiteral("data"), QStringLiteral("Folder of the demo data (JSON files)."),
        QStringLiteral("folder") });
    parser.addOption({ QStringLiteral("token"), QStringLiteral("The request token the client must send."),
        QStringLiteral("token"), QStringLiteral("5f4dcc3b5aa765d61d8327deb882cf99") });
    parser.addOption({ QStringLiteral("record"),
        QStringLiteral("Append every request as a JSON line to this file."), QStringLiteral("file") });
    // Handles --help and rejects unknown options before the server is built.
    parser.process(app);

    StandinServer server(parser.value(QStringLiteral("data")), parser.value(QStringLiteral("token")),
        parser.value(QStringLiteral("record")));
    registerCoreRoutes(server);
    registerPhotosRoutes(server);
    registerSigninRoutes(server);
    registerSettingsRoutes(server);
    registerSubmitRoutes(server);
    registerMediaRoutes(server);
    registerViewerRoutes(server);
    registerDeliveryRoutes(server);
    registerSheetsRoutes(server);
    registerProductsRoutes(server);
    registerUploadRoutes(server);
    registerChangesRoutes(server);
    registerSelectionRoutes(server);
    registerN8Routes(server);

    // bind gives the port actually bound, so with port 0 the printed number is the free port
    // chosen; a negative value means it could not listen.
    const int port
        = server.bind(parser.value(QStringLiteral("host")), parser.value(QStringLiteral("port")).toInt());
    if (port < 0) {
        std::fprintf(stderr, "studio-standin: cannot listen on port %s\n",
            qPrintable(parser.value(QStringLiteral("port"))));
        return 1;
    }
    std::printf("listening on %d\n", port);
    // Flushed so a process reading stdout through a pipe sees the port line before run() starts
    // serving.
    std::fflush(stdout);
    server.run();
    return 0;
}
