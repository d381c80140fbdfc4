// Start-up of the launcher: the name dialog as the main window, run once.
#include "LauncherApp.h"

#include "LauncherDlg.h"

BEGIN_MESSAGE_MAP(CLauncherApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLauncherApp theApp;

BOOL CLauncherApp::InitInstance()
{
    AfxEnableControlContainer();

    CLauncherDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The player saw why the game did not start; the exit code says it too.
    if (dlg.GameStartFailed())
        PostQuitMessage(1);

    // The dialog has done its work; returning FALSE ends the program without a message loop.
    m_pMainWnd = nullptr;
    return FALSE;
}
