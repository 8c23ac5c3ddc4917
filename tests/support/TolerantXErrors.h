#pragma once

// Hosts and framework applications install an X error handler; a bare test
// process keeps Xlib's default one, which ends the process at the first
// harmless error (Xvfb runs no window manager, so some of the window manager's
// atoms the framework uses, such as WM_STATE, do not exist there). Call before
// the first window opens.

#include <dlfcn.h>

namespace TestSupport
{

inline void ignoreXErrors()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
    }
}

} // namespace TestSupport
