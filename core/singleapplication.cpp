/*
 * Application object that detects another running copy of the same executable. It tries to connect
 * to a local server named after the executable's file name, and if no copy answers, it becomes
 * that server itself. The file also derives the interface scale from the primary screen's logical
 * DPI.
 */
#include "core/singleapplication.h"

#include "core/config.h"
#include "core/logging.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>

#include <cstdio>

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , _serverName(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
{
    _initLocalConnection();
}

bool SingleApplication::isRunning()
{
    return _isRunning;
}

void SingleApplication::_initLocalConnection()
{
    _isRunning = false;
    QLocalSocket socket;
    socket.connectToServer(_serverName, QIODevice::ReadWrite);
    // A connection within 500 ms means another copy holds the name. This copy then only marks
    // itself as running and starts no server.
    if (socket.waitForConnected(500)) {
        std::fprintf(stderr, "%s already running.\n", _serverName.toLocal8Bit().constData());
        std::fflush(stderr);
        _isRunning = true;
        return;
    }
    _newLocalServer();
}

void SingleApplication::_newLocalServer()
{
    _localServer = new QLocalServer(this);
    connect(_localServer, &QLocalServer::newConnection, this, &SingleApplication::_newLocalConnection);
    if (!_localServer->listen(_serverName)) {
        // A socket left behind by a copy that ended abnormally.
        if (_localServer->serverError() == QAbstractSocket::AddressInUseError) {
            // removeServer clears the leftover name so that the second listen can take it.
            QLocalServer::removeServer(_serverName);
            _localServer->listen(_serverName);
        }
    }
}

void SingleApplication::_newLocalConnection()
{
    QLocalSocket *socket = _localServer->nextPendingConnection();
    if (!socket)
        return;
    // Waits up to a second for the newcomer's data, which is never read; the socket is then
    // destroyed.
    socket->waitForReadyRead(1000);
    delete socket;
    _activateWindow();
}

void SingleApplication::_activateWindow() { }

double scaleFactorForDpi(double logicalDpi)
{
    // Example: 144 logical DPI gives 1.5, and 96 gives 1.0.
    return logicalDpi / 96.0;
}

void applyPrimaryScreenScale()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        qCDebug(lcCore) << "Failed to get the primary screen.";
        return;
    }
    Config::scaleDpi = scaleFactorForDpi(screen->logicalDotsPerInch());
    qCDebug(lcCore) << "Horizontal DPI:" << Config::scaleDpi;
}
