// The Windows-shaped names (handles, messages, styles) the launcher's layer speaks in.
#pragma once

#include <cstdint>

typedef int BOOL;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

typedef unsigned int UINT;
typedef unsigned short WORD;
typedef unsigned long DWORD;
typedef unsigned long ULONG;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef char TCHAR;
typedef const char* LPCSTR;
typedef const char* LPCTSTR;

#define _T(text) text

// Handles are opaque: what stands behind them lives inside the layer.
namespace winlayer {
struct Picture;
}
struct WindowPeer;
struct IconPeer;
class CDC;
struct ProcessPeer;
typedef WindowPeer* HWND;
typedef IconPeer* HICON;
typedef IconPeer* HCURSOR;
typedef const winlayer::Picture* HBITMAP;
typedef CDC* HDC;
typedef ProcessPeer* HANDLE;

struct RECT {
    long left;
    long top;
    long right;
    long bottom;
};

// Of a bitmap's description, the size is all the launcher reads.
struct BITMAP {
    long bmWidth;
    long bmHeight;
};

inline WORD LOWORD(WPARAM value) { return WORD(value & 0xFFFF); }
inline WORD HIWORD(WPARAM value) { return WORD((value >> 16) & 0xFFFF); }
inline WPARAM MAKEWPARAM(UINT low, UINT high) { return WPARAM((low & 0xFFFF) | ((high & 0xFFFF) << 16)); }

// Messages
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;

// Notifications and command ids
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_UPDATE = 0x0400;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr UINT ID_HELP = 0xE146;
constexpr UINT SC_CLOSE = 0xF060;

// Control styles the layer reads
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_DISABLED = 0x08000000;

// Icons, drawing, menus, message boxes, the shell
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr int HALFTONE = 4;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr int SW_SHOWNORMAL = 1;
// Starting a program and waiting until it is ready
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;
