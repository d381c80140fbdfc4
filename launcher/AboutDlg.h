// The about box opened from the launcher's window menu.
#pragma once

#include "winlayer.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    DECLARE_MESSAGE_MAP()
};
