// Message boxes, file deletion and the start of another program.
#include <FL/fl_ask.H>

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "peer.h"
#include "win1252.h"

extern char** environ;

namespace {

winlayer::MessageBoxHook messageBoxHook = nullptr;
int pendingExitStatus = 0;

int showMessageBox(const CString& text, const CString& caption, UINT type)
{
    if (messageBoxHook)
        return messageBoxHook(text, caption, type);
    const std::string title = winlayer::win1252ToUtf8(caption.bytes());
    const std::string body = winlayer::win1252ToUtf8(text.bytes());
    fl_message_title(title.c_str());
    fl_close = "OK";
    // Centred on the screen, like the dialog that owns it, rather than under the pointer.
    fl_message_hotspot(0);
    fl_message("%s", body.c_str());
    return IDOK;
}

}  // namespace

namespace winlayer {

void setMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook = hook;
}

int exitStatus()
{
    return pendingExitStatus;
}

void setExitStatus(int status)
{
    pendingExitStatus = status;
}

}  // namespace winlayer

// Only the OK button is offered, which is all the launcher asks for.
int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    return showMessageBox(text, caption ? caption : "Fehler", type);
}

int AfxMessageBox(LPCTSTR text, UINT type)
{
    return showMessageBox(text, "MOX_Start", type);
}

BOOL DeleteFileA(LPCSTR path)
{
    return path && ::unlink(path) == 0;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int)
{
    constexpr std::intptr_t kFileNotFound = 2;
    constexpr std::intptr_t kNotSupported = 31;
    constexpr std::intptr_t kStarted = 42;
    if (!file || (verb && std::strcmp(verb, "open") != 0) || (parameters && *parameters) ||
        (directory && *directory)) {
        std::fprintf(stderr, "MOX_Start: %s kann so nicht gestartet werden\n", file ? file : "(null)");
        winlayer::setExitStatus(1);
        return reinterpret_cast<HINSTANCE>(kNotSupported);
    }
    // A direct start, not a shell: the path is taken as it is, relative to our directory.
    char* argv[] = {const_cast<char*>(file), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, file, nullptr, nullptr, argv, environ);
    if (error != 0) {
        std::fprintf(stderr, "MOX_Start: %s konnte nicht gestartet werden: %s\n", file,
                     std::strerror(error));
        winlayer::setExitStatus(1);
        return reinterpret_cast<HINSTANCE>(kFileNotFound);
    }
    return reinterpret_cast<HINSTANCE>(kStarted);
}
