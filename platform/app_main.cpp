// The program's entry point: it belongs to the layer, which hands over to the one
// application object the program defines.
#include "winlayer.h"

int main()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->InitInstance();
    return app->ExitInstance();
}
