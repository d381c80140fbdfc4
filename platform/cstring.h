// CString: a byte string in the Windows-1252 code page, as the launcher holds its names.
#pragma once

#include <string>

#include "resources.h"
#include "wintypes.h"

class CString {
public:
    CString() = default;
    CString(const char* text) : m_bytes(text ? text : "") {}
    CString(const std::string& bytes) : m_bytes(bytes) {}

    operator LPCTSTR() const { return m_bytes.c_str(); }
    BOOL IsEmpty() const { return m_bytes.empty(); }
    const std::string& bytes() const { return m_bytes; }

    // Loads string resource `id` of the resource script; FALSE (and empty) when there is none.
    BOOL LoadString(UINT id)
    {
        const winlayer::StringResource* found = winlayer::findById(winlayer::strings, int(id));
        m_bytes = found ? found->text : "";
        return found != nullptr;
    }

    friend bool operator==(const CString& a, const char* b) { return a.m_bytes == (b ? b : ""); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }

private:
    std::string m_bytes;
};
