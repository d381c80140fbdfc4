// Start-up of the launcher: the name dialog as the main window, run once.
#include "LauncherApp.h"

#include "LauncherDlg.h"
#include "process_setup.h"
#include "program_folder.h"

#include <cerrno>

BEGIN_MESSAGE_MAP(CLauncherApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLauncherApp theApp;

BOOL CLauncherApp::InitInstance()
{
    prepareProcess();
    // glibc keeps argv[0] for us; the layer's main() takes no arguments.
    enterProgramFolder(program_invocation_name, false, "MOX_Start: Programmordner");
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
