// Helpers shared by the dialogs: placing controls in dialog units (texts go
// through QtText.h).
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <string>

#include "ControlIds.h"
#include "QtText.h"

// Dialog units to pixels, sized for the Japanese window font.
inline QRect DluRect(int x, int y, int w, int h) {
    auto px = [](int v) { return v * 9 / 5; };
    auto py = [](int v) { return v * 7 / 4; };
    return QRect(px(x), py(y), px(w), py(h));
}

// Places a control and names it by its id (0: no id), so tests find it.
template <class W>
W* PlaceControl(W* w, int id, int x, int y, int cx, int cy) {
    w->setGeometry(DluRect(x, y, cx, cy));
    if (id) w->setObjectName(ctl::ControlName(id));
    return w;
}
