// CWinApp: the one application object, its icons and its run.
#include <FL/Fl.H>

#include "peer.h"

namespace {
CWinApp* theOneApp = nullptr;
}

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
    return winlayer::exitStatus();
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return winlayer::loadIcon(int(id));
}

CWinApp* AfxGetApp()
{
    return theOneApp;
}

CWnd* AfxGetMainWnd()
{
    return theOneApp ? theOneApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    return const_cast<winlayer::ResourceModule*>(&winlayerResources);
}

// Dialogs here hold only plain controls, so there is no container to switch on.
void AfxEnableControlContainer()
{
}
