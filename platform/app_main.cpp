// The program's entry point: it belongs to the layer, which hands over to the one
// application object the program defines.
#include <cstdio>

#include "winlayer.h"

int main()
{
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fputs("MOX_Start: kein Anwendungsobjekt\n", stderr);
        return 1;
    }
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
