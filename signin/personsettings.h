#pragma once

#include <QJsonObject>
#include <QString>

// The Qt key code for a key name of the per-user shortcut settings ("F5", "D", "Delete"); 0 when
// the name denotes no key.
int returnKeyValue(QString name);

// Writes a successful per-user settings reply into Config: the employee's identity, permissions,
// display switches and shortcut keys.
class PersonSettings
{
public:
    static void apply(const QJsonObject &reply);
    // The staff and company ids of a settings reply, which the order search sends.
    static QString managerId(const QJsonObject &reply);
    static QString companyId(const QJsonObject &reply);

private:
    static void applyShortcuts(const QJsonObject &shortkey);
};
