#include "static_files.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool percentDecode(std::string_view in, std::string& out)
{
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size())
            return false;
        int hi = hexValue(in[i + 1]);
        int lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool safeSegments(const std::string& path)
{
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string_view segment(path.data() + start, end - start);
        if (!segment.empty() && segment[0] == '.')
            return false;
        start = end + 1;
    }
    return true;
}

const std::pair<std::string_view, std::string_view> kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".bmp", "image/bmp"},
    {".ico", "image/x-icon"},
    {".svg", "image/svg+xml"},
    {".txt", "text/plain; charset=utf-8"},
};

}  // namespace

std::string siteFile(const std::string& siteRoot, std::string_view target)
{
    target = target.substr(0, target.find_first_of("?#"));
    std::string path;
    if (target.empty() || target[0] != '/' || !percentDecode(target, path))
        return {};
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos ||
        !safeSegments(path))
        return {};
    if (path.back() == '/')
        path += "index.html";
    std::string candidate = siteRoot + path;
    char real[PATH_MAX];
    if (!realpath(candidate.c_str(), real))
        return {};
    std::string resolved = real;
    // A link inside the site must not lead out of it either.
    if (resolved.compare(0, siteRoot.size() + 1, siteRoot + "/") != 0)
        return {};
    struct stat st;
    if (stat(real, &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return siteFile(siteRoot, std::string(target) + "/");
    return S_ISREG(st.st_mode) ? resolved : std::string();
}

std::string_view contentTypeOf(std::string_view path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        std::string_view ext = path.substr(dot);
        for (const auto& [suffix, type] : kTypes) {
            if (ext.size() != suffix.size())
                continue;
            bool same = true;
            for (size_t i = 0; i < ext.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(ext[i])) != suffix[i])
                    same = false;
            if (same)
                return type;
        }
    }
    return "application/octet-stream";
}
