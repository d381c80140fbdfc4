// The small window framework the launcher is written against: application, dialogs with
// message maps and data exchange, strings, bitmaps, device contexts, menus, message boxes and
// the program start. It has the shape of the classic Windows class framework and runs on
// FLTK, which it hides completely.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cstring.h"
#include "wintypes.h"

class CCmdTarget;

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

// A class's map and its base class's; the root map, which has no base, has no entries.
struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;  // ends with an entry whose handler is null
};

// Calls the member handler F of class C with what its message carries: a command id and an
// LPARAM (OnSysCommand), or nothing; a handle it returns (OnQueryDragIcon) is the result.
template <class C, auto F> LRESULT call(CCmdTarget* target, WPARAM wParam, LPARAM lParam)
{
    auto* object = static_cast<C*>(target);
    if constexpr (std::is_invocable_v<decltype(F), C*, UINT, LPARAM>)
        (object->*F)(UINT(wParam), lParam);
    else if constexpr (std::is_void_v<std::invoke_result_t<decltype(F), C*>>)
        (object->*F)();
    else
        return reinterpret_cast<LRESULT>((object->*F)());
    return 0;
}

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

#define ON_COMMAND(id, memberFxn) {WM_COMMAND, BN_CLICKED, UINT(id), &winlayer::call<ThisClass, memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) {WM_COMMAND, EN_UPDATE, UINT(id), &winlayer::call<ThisClass, memberFxn>},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, &winlayer::call<ThisClass, &ThisClass::OnSysCommand>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &winlayer::call<ThisClass, &ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, &winlayer::call<ThisClass, &ThisClass::OnQueryDragIcon>},

#define afx_msg

// What has a message map; only windows are sent messages (CWnd::SendMessage).
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

protected:
    static const winlayer::MessageMap* GetThisMessageMap()
    {
        static const winlayer::MessageMap root = {nullptr, nullptr};
        return &root;
    }
    virtual const winlayer::MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
};

// A dialog's window menu, the only menu the layer has.
class CMenu {
public:
    struct Item {
        UINT flags;
        UINT_PTR id;
        std::string text;  // Windows-1252
    };

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);

    std::vector<Item> m_items;
};

class CWnd;

// Moves values between controls and members: into the members when m_bSaveAndValidate.
struct CDataExchange {
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

void DDX_Text(CDataExchange* pDX, int id, CString& value);
// Binds `control` to the dialog's control `id`.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void EnableWindow(BOOL enable = TRUE);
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
    // A modal box centred over this window and kept on the screen, with one OK button and the
    // text as it is, wrapped; MB_ICONERROR adds the error icon. Returns IDOK once it is closed.
    int MessageBox(LPCTSTR text, LPCTSTR caption, UINT type);

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void DoDataExchange(CDataExchange*) {}
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnPaint() {}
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
    INT_PTR DoModal();
    // Builds the dialog and runs OnInitDialog without showing it, for tests.
    BOOL Create(UINT templateId);
    void EndDialog(int result);
    virtual BOOL OnInitDialog();

protected:
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_templateId;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()
};

// The one application object. A dialog application does all its work in InitInstance: the
// program ends when it returns, as there is no message loop to run.
class CWinApp : public CCmdTarget {
public:
    CWinApp();

    virtual BOOL InitInstance() = 0;
    // The program's exit code: the one given to PostQuitMessage, else 0.
    int ExitInstance();
    HICON LoadIcon(UINT id) const;
    // No help file belongs to the program, so asking for help does nothing.
    afx_msg void OnHelp() {}

    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();
// Dialogs here hold only plain controls, so there is no container to switch on.
inline void AfxEnableControlContainer() {}
void PostQuitMessage(int exitCode);

// A bitmap of the resource script, already decoded into pixels by the resource compiler;
// the handle is its table entry.
class CBitmap {
public:
    HBITMAP m_hObject = nullptr;

    BOOL LoadBitmap(UINT id)
    {
        m_hObject = winlayer::findById(winlayer::bitmaps, int(id));
        return m_hObject != nullptr;
    }
    int GetObject(int size, void* buffer) const
    {
        if (!m_hObject || size < int(sizeof(BITMAP)))
            return 0;
        *static_cast<BITMAP*>(buffer) = BITMAP{m_hObject->width, m_hObject->height};
        return int(sizeof(BITMAP));
    }
};

class CDC {
public:
    HDC m_hDC = this;

    // A memory context holds a bitmap to copy from; it has nothing of its own to create.
    BOOL CreateCompatibleDC(CDC*) { return TRUE; }
    CBitmap* SelectObject(CBitmap* bitmap) { return std::exchange(m_selected, bitmap); }
    int SetStretchBltMode(int mode) { return std::exchange(m_stretchMode, mode); }
    // Copies the whole selected bitmap of `source` (SRCCOPY) onto a window while it paints,
    // as a halftone: the only stretch there is.
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int srcX, int srcY,
                    int srcWidth, int srcHeight, DWORD rop);
    BOOL DrawIcon(int x, int y, HICON icon);
    HDC GetSafeHdc() const { return m_hDC; }

protected:
    WindowPeer* m_window = nullptr;  // the window a client context draws on
    CBitmap* m_selected = nullptr;   // a memory context's bitmap
    int m_stretchMode = 0;
};

// Draws on a window's client area; drawing lands only while the window paints, and a window
// paints only inside FLTK's drawing, so a paint context is the same as a client context.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window) { m_window = window->m_hWnd; }
};

class CPaintDC : public CClientDC {
public:
    using CClientDC::CClientDC;
};

int GetSystemMetrics(int index);

// The start of a program, in ShellExecuteEx's shape as far as the launcher uses it: "open"
// of a program with no parameters, directory or owner window, SEE_MASK_NOCLOSEPROCESS.
struct SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    int nShow;
    HANDLE hProcess;  // the started program, for the calls below
};

// Starts lpFile directly, never through a shell, with no arguments, the caller's working
// directory and environment, default signal handling and none of the caller's open files
// beyond standard input, output and error; does not wait. FALSE when the program could not
// be started, with the system's error number (errno) for GetLastError: there is no second
// set of codes.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);
DWORD GetLastError();

// How the started program tells its start (start_pipe.h): it finds a pipe's descriptor
// number in MOX_START_PIPE, writes there the lines that say why it cannot start, and once its window
// is shown the byte 0x06 before it closes the pipe. WaitForInputIdle returns 0 once that
// byte came, WAIT_FAILED when the program ended before it (whatever child of it still holds
// the pipe), WAIT_TIMEOUT when neither happened in time.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
// The program's exit code once WaitForInputIdle found it ended, 128 + the signal's number
// when a signal ended it, else STILL_ACTIVE; FALSE when that cannot be known.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Forgets the program; it runs on if it still runs.
BOOL CloseHandle(HANDLE process);

namespace winlayer {
// The lines the program wrote on the pipe before it ended, as Windows-1252 text without the
// last line end.
CString startReport(HANDLE process);
}  // namespace winlayer
