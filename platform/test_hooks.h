// What the layer offers tests besides the launcher's own interface, which cannot show a box
// or type into a window that is not shown. Programs never include this file.
#pragma once

#include "winlayer.h"

namespace winlayer {

// Replaces the modal message box with a hook that sees what would have been shown.
using MessageBoxHook = int (*)(const CString& text, const CString& caption, UINT type);
void setMessageBoxHook(MessageBoxHook hook);

// Replaces an edit control's text as typing or pasting `utf8` would, with the same
// notifications.
void simulateTyping(CWnd* edit, const char* utf8);

}  // namespace winlayer
