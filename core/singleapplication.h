#pragma once

#include <QApplication>

class QLocalServer;

// Application object that notices a running copy of the same executable through a local socket.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv);

    bool isRunning();

private slots:
    void _newLocalConnection();

private:
    void _initLocalConnection();
    void _newLocalServer();
    void _activateWindow();

    bool _isRunning = false;
    QLocalServer *_localServer = nullptr;
    QString _serverName;
};

// The user-interface scale: logical dots per inch of the primary screen over 96.
double scaleFactorForDpi(double logicalDpi);
// Sets Config::scaleDpi from the primary screen, or leaves it at 1.0 when there is none.
void applyPrimaryScreenScale();
