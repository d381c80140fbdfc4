// The launcher's application object: it runs the name dialog once and then ends.
#pragma once

#include "winlayer.h"

class CLauncherApp : public CWinApp {
public:
    CLauncherApp() = default;

    // Returns FALSE so that no message loop runs after the dialog: the process ends.
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CLauncherApp theApp;
