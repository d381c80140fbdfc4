// The launcher's application object: it runs the name dialog once and then ends.
#pragma once

#include "winlayer.h"

class CLauncherApp : public CWinApp {
public:
    CLauncherApp() = default;

    // Called once by the layer's main(): sets up the process, enters the launcher's folder
    // and runs the name dialog. Returns FALSE, as a dialog application does: no message loop
    // follows and the program ends, with exit code 1 when the game could not be started
    // (PostQuitMessage), else 0.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CLauncherApp theApp;
