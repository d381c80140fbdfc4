// Data exchange between a dialog's controls and its members.
#include "winlayer.h"

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

// Bound anew by every exchange, so that a dialog built again binds its new control; a bound
// CWnd is a view of the control and never destroys it.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    if (CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id))
        control.m_hWnd = item->m_hWnd;
}
