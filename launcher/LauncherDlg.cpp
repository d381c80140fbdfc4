// The name dialog: it enables the start button while both names are present, writes
// data/player.dat and starts the game.
#include "LauncherDlg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "AboutDlg.h"
#include "PlayerFile.h"
#include "player_name.h"
#include "error_cause.h"
#include "file_names.h"
#include "resource.h"
#include "win1252.h"

namespace {

const char* const kCannotWrite = "Fehler beim Erstellen der Spieler";
const char* const kCannotStart = " konnte nicht gestartet werden";
// The game shows its window within a fraction of a second; one that takes longer than this
// counts as started, so that the dialog never waits on it for good.
constexpr DWORD kGameReadyMilliseconds = 10000;

// A name loses a pasted line end at once, in the field too. True when it had one.
bool removeLineEnds(CString& name)
{
    const std::string kept = withoutLineEnds(name.bytes());
    if (kept == name.bytes())
        return false;
    name = kept;
    return true;
}

// The cause of a system error in the dialog's code page.
std::string causeOf(int error)
{
    return utf8ToWin1252(errorCause(error));
}

// One line on standard error; terminals and the system journal read UTF-8, not the
// dialog's code page.
void printError(const std::string& line)
{
    std::fprintf(stderr, "MOX_Start: %s\n", win1252ToUtf8(line).c_str());
}

// Why a game that ended before its window showed could not start; empty when it ended
// well. Its own lines come first: they name the file, the picture or what SDL said, and
// the game has written them on standard error itself.
std::string endedGameFailure(HANDLE game, bool& printed)
{
    const CString lines = winlayer::startReport(game);
    DWORD code = 0;
    const bool known = GetExitCodeProcess(game, &code);
    printed = !lines.IsEmpty();
    if (known && code == 0)
        return "";
    const std::string heading = std::string(kGamePath) + kCannotStart;
    if (!lines.IsEmpty())
        return heading + ":\n" + lines.bytes();
    if (!known)
        return "";
    if (code > 128)
        return heading + ": durch Signal " + std::to_string(code - 128) + " beendet (" +
               strsignal(int(code - 128)) + ")";
    return heading + ": mit Code " + std::to_string(code) + " beendet";
}

// Starts the game and waits until its window shows. Returns why it could not start, empty
// when it runs; `printed` tells whether that is already on standard error.
std::string startGame(bool& printed)
{
    printed = false;
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = kGamePath;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info))
        return std::string(kGamePath) + kCannotStart + ": " + causeOf(int(GetLastError()));
    std::string failure;
    if (WaitForInputIdle(info.hProcess, kGameReadyMilliseconds) == WAIT_FAILED)
        failure = endedGameFailure(info.hProcess, printed);
    CloseHandle(info.hProcess);
    return failure;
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

    if (!writePlayerFile(kPlayersPath, m_player1Name.bytes(), m_player2Name.bytes())) {
        const std::string cause = std::string(kPlayersPath) + ": " + causeOf(errno);
        printError(std::string(kCannotWrite) + ": " + cause);
        MessageBox((std::string(kCannotWrite) + "\n" + cause).c_str(), _T("Fehler"), MB_OK | MB_ICONERROR);
        return;
    }

    // The dialog ends only once the game's window shows, so that a game that cannot start
    // is reported over the dialog, which stays open with its names.
    bool printed = false;
    const std::string failure = startGame(printed);
    m_gameStartFailed = !failure.empty();
    if (m_gameStartFailed) {
        if (!printed)
            printError(failure);
        MessageBox(failure.c_str(), _T("Fehler"), MB_OK | MB_ICONERROR);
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
