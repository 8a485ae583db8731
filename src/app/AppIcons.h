// Button images and the program icon, drawn at run time.
#pragma once

#include <QIcon>
#include <QImage>

enum class ButtonImage { Open, Save, Cut, Copy, Paste, About, Back, Forward, Refresh, Execute, ExecuteDay };

QIcon MakeButtonIcon(ButtonImage which);
QIcon MakeAppIcon();

// The program icon drawn at size x size pixels; the installed icon files come from it.
QImage DrawAppIcon(int size);
