// The program's stored settings: company "Orrisfield", application "Tessellan".
#pragma once

#include <QSettings>

class Profile : public QSettings {
public:
    Profile() : QSettings(QStringLiteral("Orrisfield"), QStringLiteral("Tessellan")) {}
};
