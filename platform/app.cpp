// CWinApp: the one application object, its icons and the program's exit code.
#include <FL/Fl_RGB_Image.H>

#include <map>

#include "peer.h"

namespace {
CWinApp* theOneApp = nullptr;
int quitCode = 0;
}  // namespace

CWinApp::CWinApp()
{
    theOneApp = this;
}

IconPeer::~IconPeer() = default;

// Icons live as long as the program, as loaded icons do in the framework.
HICON CWinApp::LoadIcon(UINT id) const
{
    static std::map<UINT, IconPeer> loaded;
    IconPeer& icon = loaded[id];
    if (icon.images.empty())
        for (const winlayer::Picture* p = winlayer::icons; p->id != 0; ++p)
            if (p->id == int(id))
                icon.images.push_back(std::make_unique<Fl_RGB_Image>(p->pixels, p->width, p->height, p->depth));
    return icon.images.empty() ? nullptr : &icon;
}

CWinApp* AfxGetApp()
{
    return theOneApp;
}

void PostQuitMessage(int exitCode)
{
    quitCode = exitCode;
}

int CWinApp::ExitInstance()
{
    return quitCode;
}
