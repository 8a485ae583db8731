// Button images and the program icon, drawn at run time.
#pragma once

#include <QIcon>

enum class ButtonImage { Open, Save, Cut, Copy, Paste, About, Back, Forward, Refresh, Execute };

QIcon MakeButtonIcon(ButtonImage which);
QIcon MakeAppIcon();
