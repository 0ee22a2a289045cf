#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QThread>

#include <atomic>

class QWidget;

// One job on a thread of its own: build and write the N8 staff or product XML into every store's
// N8 folder ("xml"), write an XML text already built ("write"), or find which stores' N8 folders
// this computer reaches ("stores"). Reports go to the receiver's slots by queued calls.
class N8thread : public QThread
{
    Q_OBJECT
public:
    N8thread(QWidget *receiver, QObject *parent);

    void stopThread();

    // Filled by the owner before start(), never while the thread runs.
    QString mode;
    int dataType = 0;
    QJsonArray records;
    QJsonArray stores;
    int runId = 0; // goes back with every report, so a stale report can be told apart

protected:
    void run() override;

private:
    void makepeoplexmltxt();
    void makeproductxmltxt();
    void makeXml();
    void writeToFile();
    void judgeStorePath();
    void report(QJsonObject report);

    std::atomic_bool stopRequested { false };
    QString xmlText;
    QWidget *receiver;
};
