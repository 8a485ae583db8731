// The program's stored settings: company "Orrisfield", application "Tessellan".
#pragma once

#include <QSettings>

class StoredSettings : public QSettings {
public:
    StoredSettings() : QSettings(QStringLiteral("Orrisfield"), QStringLiteral("Tessellan")) {}
};
