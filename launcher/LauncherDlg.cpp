// The name dialog: it enables the start button while both names are present, writes
// data/player.dat and starts the game.
#include "LauncherDlg.h"

#include <cstdio>
#include <string>

#include "AboutDlg.h"
#include "PlayerFile.h"
#include "resource.h"
#include "win1252.h"

namespace {

const char* const kPlayerFile = "data/player.dat";
const char* const kGameProgram = "data/MOX.exe";

// A pasted line end would split data/player.dat into more than two lines, so a name never
// holds one. True when there was one to remove.
bool removeLineEnds(CString& name)
{
    return name.Remove('\r') + name.Remove('\n') > 0;
}

// Why the game could not be started, from the start's result.
const char* startFailureCause(INT_PTR result)
{
    switch (result) {
    case SE_ERR_FNF:
        return "Datei nicht gefunden";
    case SE_ERR_PNF:
        return "Pfad nicht gefunden";
    case SE_ERR_ACCESSDENIED:
        return "keine ausf\xFChrbare Datei oder kein Zugriff";
    case SE_ERR_OOM:
        return "zu wenig Speicher";
    default:
        return "kein g\xFCltiges Programm";
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CLauncherDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_QUIT, &CLauncherDlg::OnQuit)
    ON_BN_CLICKED(IDC_START_GAME, &CLauncherDlg::OnStartGame)
    ON_EN_UPDATE(IDC_PLAYER1_NAME, &CLauncherDlg::OnUpdatePlayer1Name)
    ON_EN_UPDATE(IDC_PLAYER2_NAME, &CLauncherDlg::OnUpdatePlayer2Name)
END_MESSAGE_MAP()

CLauncherDlg::CLauncherDlg(CWnd* pParent) : CDialog(IDD_LAUNCHER, pParent)
{
    m_player1Name = _T("");
    m_player2Name = _T("");
    m_player1Entered = false;
    m_player2Entered = false;
    m_gameStartFailed = false;
    m_hIcon = AfxGetApp()->LoadIcon(IDI_LAUNCHER);
}

void CLauncherDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PLAYER1_NAME, m_player1Name);
    DDX_Text(pDX, IDC_PLAYER2_NAME, m_player2Name);
    DDX_Control(pDX, IDC_START_GAME, m_startButton);
}

BOOL CLauncherDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUT_ENTRY);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUT, strAboutMenu);
        }
    }

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // Without the picture the dialog still works, so a failure is not reported.
    m_background.LoadBitmap(IDB_BACKGROUND);

    return TRUE;
}

void CLauncherDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUT) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

// The picture is stretched over the whole client area on every paint, so it fills the
// dialog whatever size the font gives it.
void CLauncherDlg::OnPaint()
{
    CClientDC dc(this);
    BITMAP bmp = {};
    m_background.GetObject(sizeof(BITMAP), &bmp);
    CDC dcMem;
    dcMem.CreateCompatibleDC(&dc);
    dcMem.SelectObject(&m_background);
    RECT rect;
    GetClientRect(&rect);
    dc.SetStretchBltMode(HALFTONE);
    dc.StretchBlt(0, 0, int(rect.right), int(rect.bottom), &dcMem, 0, 0, int(bmp.bmWidth),
                  int(bmp.bmHeight), SRCCOPY);

    if (IsIconic()) {
        CPaintDC paintDc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paintDc.GetSafeHdc()), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        const int x = (int(rect.right - rect.left) - cxIcon + 1) / 2;
        const int y = (int(rect.bottom - rect.top) - cyIcon + 1) / 2;
        paintDc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

HCURSOR CLauncherDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CLauncherDlg::OnOK()
{
}

void CLauncherDlg::OnQuit()
{
    CDialog::OnOK();
}

void CLauncherDlg::OnStartGame()
{
    UpdateData(TRUE);

    if (!writePlayerFile(kPlayerFile, m_player1Name.bytes(), m_player2Name.bytes())) {
        MessageBox(_T("Fehler beim Erstellen der Spieler"), _T("Fehler"), MB_OK | MB_ICONERROR);
        return;
    }

    // The game is started before the dialog ends, so that a game that cannot start is
    // reported over the dialog, which stays open with its names.
    const auto started = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", kGameProgram, nullptr, nullptr, SW_SHOWNORMAL));
    m_gameStartFailed = started <= 32;
    if (m_gameStartFailed) {
        const std::string message =
            std::string(kGameProgram) + " konnte nicht gestartet werden: " + startFailureCause(started);
        // Terminals and the system journal read UTF-8, not the dialog's code page.
        std::fprintf(stderr, "MOX_Start: %s\n", winlayer::win1252ToUtf8(message).c_str());
        MessageBox(message.c_str(), _T("Fehler"), MB_OK | MB_ICONERROR);
        return;
    }

    CDialog::OnOK();
}

void CLauncherDlg::OnUpdatePlayer1Name()
{
    UpdateData(TRUE);
    if (removeLineEnds(m_player1Name))
        UpdateData(FALSE);
    m_player1Entered = false;
    if (m_player1Name != _T(""))
        m_player1Entered = true;
    GetDlgItem(IDC_START_GAME)->EnableWindow(m_player1Entered && m_player2Entered);
}

void CLauncherDlg::OnUpdatePlayer2Name()
{
    UpdateData(TRUE);
    if (removeLineEnds(m_player2Name))
        UpdateData(FALSE);
    m_player2Entered = false;
    if (m_player2Name != _T(""))
        m_player2Entered = true;
    GetDlgItem(IDC_START_GAME)->EnableWindow(m_player1Entered && m_player2Entered);
}
