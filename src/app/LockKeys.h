// The state of the Caps Lock, Num Lock and Scroll Lock keys, where the
// windowing system reports it (X11); elsewhere unknown.
#pragma once

struct LockKeyState {
    bool known = false;
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

LockKeyState ReadLockKeys();
