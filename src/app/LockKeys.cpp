/*
 * Asks the X server's keyboard indicators which lock keys are lit; without an X11 display every
 * field stays false.
 */
#include "LockKeys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#ifdef TESSELLAN_HAVE_X11
#include <X11/XKBlib.h>
#endif

LockKeyState ReadLockKeys() {
    LockKeyState s;
#ifdef TESSELLAN_HAVE_X11
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return s;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy) return s;
    auto lit = [dpy](const char* name) {
        Bool on = False;
        // True looks the name up without creating it, so a name the server does not know yields
        // None and counts as off.
        const Atom atom = XInternAtom(dpy, name, True);
        if (atom == None) return false;
        return XkbGetNamedIndicator(dpy, atom, nullptr, &on, nullptr, nullptr) && on;
    };
    s.known = true;
    s.caps = lit("Caps Lock");
    s.num = lit("Num Lock");
    s.scroll = lit("Scroll Lock");
#endif
    return s;
}
