// The small window framework the launcher is written against: application, dialogs with
// message maps and data exchange, strings, bitmaps, device contexts, menus, message boxes and
// the program start. It has the shape of the classic Windows class framework and runs on
// FLTK, which it hides completely.
#pragma once

#include "cstring.h"
#include "wintypes.h"

class CCmdTarget;
class CWnd;
class CDC;

namespace winlayer {

// One message-map entry: a message (for WM_COMMAND also a notification code and a control
// id) bound to a thunk that calls the member handler with the right arguments.
using Handler = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT message;
    UINT code;
    UINT id;
    Handler handler;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;  // ends with an entry whose handler is null
};

template <class> struct MemberOf;
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};

template <auto F> LRESULT callPlain(CCmdTarget* target, WPARAM, LPARAM)
{
    using C = typename MemberOf<decltype(F)>::Class;
    (static_cast<C*>(target)->*F)();
    return 0;
}

template <auto F> LRESULT callSysCommand(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    using C = typename MemberOf<decltype(F)>::Class;
    (static_cast<C*>(target)->*F)(UINT(wParam), lParam);
    return 0;
}

template <auto F> LRESULT callQueryDragIcon(CCmdTarget* target, WPARAM, LPARAM)
{
    using C = typename MemberOf<decltype(F)>::Class;
    return reinterpret_cast<LRESULT>((static_cast<C*>(target)->*F)());
}

// Tests replace the modal message box with a hook that sees what would have been shown.
using MessageBoxHook = int (*)(const CString& text, const CString& caption, UINT type);
void setMessageBoxHook(MessageBoxHook hook);

// Replaces an edit control's text as typing or pasting `utf8` would, with the same
// notifications; for tests, which cannot type into a window that is not shown.
void simulateTyping(CWnd* edit, const char* utf8);

}  // namespace winlayer

#define DECLARE_MESSAGE_MAP()                                 \
protected:                                                    \
    static const winlayer::MessageMap* GetThisMessageMap();   \
    const winlayer::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const winlayer::MessageMap* theClass::GetMessageMap() const                        \
    {                                                                                  \
        return GetThisMessageMap();                                                    \
    }                                                                                  \
    const winlayer::MessageMap* theClass::GetThisMessageMap()                          \
    {                                                                                  \
        typedef theClass ThisClass;                                                    \
        typedef baseClass TheBaseClass;                                                \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0, "complete"); \
        static const winlayer::MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                                 \
        {0, 0, 0, nullptr}};                                                              \
        static const winlayer::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                                      \
    }

#define ON_COMMAND(id, memberFxn) {WM_COMMAND, BN_CLICKED, UINT(id), &winlayer::callPlain<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) {WM_COMMAND, EN_UPDATE, UINT(id), &winlayer::callPlain<memberFxn>},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, &winlayer::callSysCommand<&ThisClass::OnSysCommand>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &winlayer::callPlain<&ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, &winlayer::callQueryDragIcon<&ThisClass::OnQueryDragIcon>},

#define afx_msg

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

protected:
    // Finds the handler for a message along the chain of maps; false when there is none.
    bool dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    static const winlayer::MessageMap* GetThisMessageMap();
    virtual const winlayer::MessageMap* GetMessageMap() const;
};

// A dialog's window menu, the only menu the layer has.
class CMenu {
public:
    HMENU m_hMenu = nullptr;

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
};

// Moves values between controls and members: into the members when m_bSaveAndValidate.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
    {
    }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    ~CWnd() override;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* GetDlgItem(int id) const;
    // The text of an edit control; the layer's other windows have none to read or change.
    void GetWindowText(CString& text) const;
    // Sends EN_UPDATE to the dialog when the text changes.
    void SetWindowText(LPCTSTR text);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    CMenu* GetSystemMenu(BOOL revert) const;
    BOOL IsIconic() const;
    void GetClientRect(RECT* rect) const;
    BOOL DestroyWindow();
    // A modal box centred over this window, with one OK button; MB_ICONERROR adds the error
    // icon. Returns IDOK once it is closed.
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

protected:
    virtual void DoDataExchange(CDataExchange*) {}
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint();
};

class CButton : public CWnd {
};

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Shows the dialog centred over its owner (or the screen) and returns once EndDialog
    // has been called, with the value given to it; -1 when the template is missing. The
    // window offers neither minimize nor maximize, as no template asks for them.
    virtual INT_PTR DoModal();
    // Builds the dialog and runs OnInitDialog without showing it, for tests.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    virtual BOOL OnInitDialog();

protected:
    virtual void OnOK();
    virtual void OnCancel();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_templateId;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int Run();
    // The program's exit code: the one given to PostQuitMessage, else 0.
    virtual int ExitInstance();
    HICON LoadIcon(UINT id) const;
    // No help file belongs to the program, so asking for help does nothing.
    afx_msg void OnHelp() {}

    CWnd* m_pMainWnd = nullptr;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
void AfxEnableControlContainer();
// Sets the code the program ends with.
void PostQuitMessage(int exitCode);

class CBitmap {
public:
    HBITMAP m_hObject = nullptr;

    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap();

    BOOL LoadBitmap(UINT id);
    int GetObject(int size, void* buffer) const;
    BOOL DeleteObject();
};

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    BOOL CreateCompatibleDC(CDC* dc);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SetStretchBltMode(int mode);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int srcX, int srcY,
                    int srcWidth, int srcHeight, DWORD rop);
    BOOL DrawIcon(int x, int y, HICON icon);
    HDC GetSafeHdc() const { return m_hDC; }
};

// Draws on a window's client area; drawing lands only while the window paints, and a window
// paints only inside FLTK's drawing, so a paint context is the same as a client context.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
};

class CPaintDC : public CClientDC {
public:
    using CClientDC::CClientDC;
};

int GetSystemMetrics(int index);
// The start of a program, in ShellExecuteEx's shape as far as the launcher uses it.
struct SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HANDLE hProcess;  // with SEE_MASK_NOCLOSEPROCESS: the started program, for the calls below
};

// Starts lpFile directly, never through a shell, with no arguments, the caller's working
// directory and environment, default signal handling and none of the caller's open files
// beyond standard input, output and error; does not wait. Only the verb "open" and no
// parameters or directory are offered. FALSE when the program could not be started, with
// the system's error number (errno) for GetLastError: there is no second set of codes.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);
DWORD GetLastError();

// How a program started with SEE_MASK_NOCLOSEPROCESS tells its start: it finds a pipe's
// descriptor number in MOX_START_PIPE, writes there the lines that say why it cannot start,
// and once its window is shown the byte 0x06 before it closes the pipe. WaitForInputIdle
// returns 0 once that byte came, WAIT_FAILED when the program ended before it (or the wait
// failed), WAIT_TIMEOUT when neither happened in time.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
// The program's exit code once it has ended, 128 + the signal's number when a signal ended
// it, STILL_ACTIVE while it runs; FALSE when that cannot be known.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Forgets the program; it runs on if it still runs.
BOOL CloseHandle(HANDLE process);

namespace winlayer {
// The lines the program wrote on the pipe before it ended, as Windows-1252 text without the
// last line end.
CString startReport(HANDLE process);
}  // namespace winlayer
