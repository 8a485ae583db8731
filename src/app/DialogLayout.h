// Helpers shared by the dialogs: code page 932 <-> QString and placing controls
// in dialog units.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <string>

#include "text/cp932.h"

inline QString QFromCp932(const std::string& s) {
    std::u16string w = tessellan::Cp932ToUtf16(s);
    return QString::fromUtf16(w.data(), static_cast<qsizetype>(w.size()));
}

inline std::string QToCp932(const QString& s) {
    return tessellan::Utf16ToCp932(
        std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())));
}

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
    if (id) w->setObjectName(QString::number(id));
    return w;
}
