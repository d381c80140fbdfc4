// CWinApp: the one application object and the program's exit code.
#include <FL/Fl.H>

#include "winlayer.h"

namespace {
CWinApp* theOneApp = nullptr;
int quitCode = 0;
}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR)
{
    theOneApp = this;
}

CWinApp::~CWinApp()
{
    if (theOneApp == this)
        theOneApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    Fl::run();
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return quitCode;
}

CWinApp* AfxGetApp()
{
    return theOneApp;
}

CWnd* AfxGetMainWnd()
{
    return theOneApp ? theOneApp->m_pMainWnd : nullptr;
}

// Dialogs here hold only plain controls, so there is no container to switch on.
void AfxEnableControlContainer()
{
}

void PostQuitMessage(int exitCode)
{
    quitCode = exitCode;
}
