/*
 * Loads a site's folder into memory and finds its files by request target. Reader walks the
 * folder, staying inside the root and within depth, count and byte limits, and keys each regular
 * file by its relative path, such as "/index.html". load pairs each file with its ".gz" and ".br"
 * siblings and builds one Representation per coding, with headers and ETag ready to send. formFor
 * picks a form by Accept-Encoding, and find maps a target to a file. load clears the old files
 * first, so after a fault nothing is served.
 */
#include "static_files.h"

#include "board_digest.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <utility>

namespace {

// Folders nested deeper than this are skipped without a fault.
constexpr int kFolderDepth = 8;

// These three tables share Encoding's numbering, so entry e of each describes one coding; entry 0
// is the file as it stands.
const char* const kSuffixes[kEncodings] = {"", ".gz", ".br"};
const char* const kCodings[kEncodings] = {"", "gzip", "br"};
const char* const kTagSuffixes[kEncodings] = {"", "-gz", "-br"};

// A name that carries its content's hash, as the build writes them ("mox.0123456789.wasm"):
// it never changes, so browsers may keep it for a year without asking again.
constexpr char kForever[] = "public, max-age=31536000, immutable";
// The page, the manifest, the worker, the icons: kept, but asked about at every use.
constexpr char kRevalidate[] = "no-cache";

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// True when the kNameHashDigits characters before the last dot are lowercase hex and a dot comes
// before them. A path without '/' gives npos + 1 = 0, so the whole path is taken as the name.
bool versionedName(std::string_view path)
{
    std::string_view name = path.substr(path.rfind('/') + 1);
    size_t ext = name.rfind('.');
    // The check on ext keeps the index below from falling before the start of the name.
    if (ext == std::string_view::npos || ext < kNameHashDigits + 1 ||
        name[ext - kNameHashDigits - 1] != '.')
        return false;
    for (char c : name.substr(ext - kNameHashDigits, kNameHashDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string httpDate(time_t when)
{
    tm parts;
    gmtime_r(&when, &parts);
    char text[64];
    strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

struct Found {
    std::string content;
    time_t modified = 0;
};

class Reader {
public:
    explicit Reader(std::string root) : root_(std::move(root)) {}

    // Returns "" on success and also past kFolderDepth. The first fault stops the walk. Names
    // starting with '.' are skipped, which also covers "." and "..".
    std::string folder(const std::string& relative, int depth)
    {
        if (depth > kFolderDepth)
            return {};
        std::string path = root_ + relative;
        DIR* dir = opendir(path.c_str());
        if (!dir)
            return path + ": cannot be listed";
        std::string fault;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.empty() || name[0] == '.')
                continue;
            fault = one(relative + "/" + name, depth);
            if (!fault.empty())
                break;
        }
        closedir(dir);
        return fault;
    }

    std::map<std::string, Found> found;

private:
    // Anything that is neither a folder nor a regular file is skipped and is not a fault.
    std::string one(const std::string& relative, int depth)
    {
        std::string path = root_ + relative;
        char real[PATH_MAX];
        // A link inside the site must not lead out of it.
        if (!realpath(path.c_str(), real) || std::string(real).compare(0, root_.size() + 1, root_ + "/") != 0)
            return {};
        struct stat st;
        if (stat(real, &st) != 0)
            return {};
        if (S_ISDIR(st.st_mode))
            return folder(relative, depth + 1);
        if (!S_ISREG(st.st_mode))
            return {};
        // The size from stat is checked before opening. The read loop stops once the running total
        // passes the limit, and the check after it catches a file that grew after stat.
        if (found.size() >= kSiteFilesLimit)
            return root_ + ": more than " + std::to_string(kSiteFilesLimit) + " files";
        if (bytes_ + uint64_t(st.st_size) > kSiteBytesLimit)
            return root_ + ": more than " + std::to_string(kSiteBytesLimit >> 20) + " MiB";
        int fd = open(real, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return path + ": cannot be opened";
        // The entry exists before its content is read. A read fault ends load anyway.
        Found& file = found[relative];
        file.modified = st.st_mtime;
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes_ + file.content.size() <= kSiteBytesLimit)
            file.content.append(buffer, size_t(n));
        close(fd);
        if (n < 0)
            return path + ": cannot be read";
        bytes_ += file.content.size();
        if (bytes_ > kSiteBytesLimit)
            return root_ + ": more than " + std::to_string(kSiteBytesLimit >> 20) + " MiB";
        return {};
    }

    std::string root_;
    uint64_t bytes_ = 0;
};

// The ETag is the body's 64-bit FNV-1a hash as 16 hex digits plus the coding's tag suffix, in
// quotes, like "…-gz". notModified keeps only ETag, Last-Modified, Cache-Control and Vary for a
// 304. Content-Type comes from the plain path, so a gzip form still carries the type of "/app.js".
Representation form(const std::string& path, std::string body, Encoding encoding, bool compressed,
                    const std::string& lastModified)
{
    Representation r;
    int e = int(encoding);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(body)));
    r.etag = std::string("\"") + hash + kTagSuffixes[e] + "\"";
    std::string common = "ETag: " + r.etag + "\r\nLast-Modified: " + lastModified +
                         "\r\nCache-Control: " + (versionedName(path) ? kForever : kRevalidate) + "\r\n";
    // Vary goes on every form of a file that has a compressed sibling, including its identity
    // form.
    if (compressed)
        common += "Vary: Accept-Encoding\r\n";
    std::string_view type = contentTypeOf(path);
    r.headers = "Content-Type: " + std::string(type) + "\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n" + common + "X-Content-Type-Options: nosniff\r\n";
    if (encoding != Encoding::Identity)
        r.headers += std::string("Content-Encoding: ") + kCodings[e] + "\r\n";
    r.notModified = common;
    r.body = std::move(body);
    return r;
}

// Whether an Accept-Encoding value accepts coding with a weight above zero.
bool accepts(std::string_view header, std::string_view coding)
{
    // The first item whose name matches decides the answer. For "gzip;q=0, br", asking for "br"
    // gives true, while asking for "gzip" gives false at the first item. coding must be lowercase,
    // and "*" matches nothing.
    while (!header.empty()) {
        size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        size_t semi = item.find(';');
        std::string_view name = item.substr(0, semi);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        if (name.size() != coding.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(name[i])) == coding[i];
        if (!same)
            continue;
        if (semi == std::string_view::npos)
            return true;
        std::string params(item.substr(semi + 1));
        for (char& c : params)
            c = char(std::tolower(static_cast<unsigned char>(c)));  // "Q=0" is "q=0"
        size_t q = params.find("q=");
        // No q parameter, or a weight above zero, means accepted. "q=0.5" passes and "q=0" does
        // not.
        return q == std::string::npos || std::strtod(params.c_str() + q + 2, nullptr) > 0;
    }
    return false;
}

}  // namespace

// Brotli wins over gzip whenever both are accepted, whatever their weights.
const Representation& SiteFile::formFor(std::string_view acceptEncoding) const
{
    if (has[int(Encoding::Brotli)] && accepts(acceptEncoding, "br"))
        return forms[int(Encoding::Brotli)];
    if (has[int(Encoding::Gzip)] && accepts(acceptEncoding, "gzip"))
        return forms[int(Encoding::Gzip)];
    return forms[int(Encoding::Identity)];
}

std::string SiteFiles::load(const std::string& root)
{
    files_.clear();
    Reader reader(root);
    std::string fault = reader.folder("", 0);
    if (!fault.empty())
        return fault;
    // reader.found is a std::map, so files are handled in path order.
    for (auto& [path, found] : reader.found) {
        // A compressed form of another file is served as that file's, not on its own.
        bool variant = false;
        // "/app.js.gz" is dropped when "/app.js" exists. A lone "/x.gz" stays a file of its own,
        // typed application/octet-stream.
        for (int e = 1; e < kEncodings; ++e)
            if (endsWith(path, kSuffixes[e]) &&
                reader.found.count(path.substr(0, path.size() - std::string_view(kSuffixes[e]).size())))
                variant = true;
        if (variant)
            continue;
        SiteFile file;
        file.lastModified = httpDate(found.modified);
        bool compressed = false;
        for (int e = 1; e < kEncodings; ++e)
            compressed = compressed || reader.found.count(path + kSuffixes[e]);
        for (int e = 0; e < kEncodings; ++e) {
            auto it = e == 0 ? reader.found.find(path) : reader.found.find(path + kSuffixes[e]);
            if (it == reader.found.end())
                continue;
            file.has[e] = true;
            // The plain body is moved out of the current element, which is not read again. Sibling
            // bodies are copied because the map still holds them.
            std::string body = e == 0 ? std::move(found.content) : it->second.content;
            file.forms[e] = form(path, std::move(body), Encoding(e), compressed, file.lastModified);
        }
        files_.emplace(path, std::move(file));
    }
    return {};
}

// "/docs?x=1" becomes "/docs" and, if absent, falls back to "/docs/index.html". "/docs/" tries
// "/docs/index.html".
const SiteFile* SiteFiles::find(std::string_view target) const
{
    target = target.substr(0, target.find_first_of("?#"));
    std::string path;
    // A target without a leading '/' or with a bad escape finds nothing. The decoded path starts
    // with '/', so path.back() below is safe.
    if (target.empty() || target[0] != '/' || !percentDecode(target, path))
        return nullptr;
    auto it = files_.find(path);
    if (it == files_.end() && path.back() == '/')
        it = files_.find(path + "index.html");
    else if (it == files_.end())
        it = files_.find(path + "/index.html");
    return it == files_.end() ? nullptr : &it->second;
}

namespace {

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

// Appends to out rather than replacing it. "%41" gives 'A'. "%4" at the end, or a non-hex digit,
// fails. Escapes may decode to '/' or NUL.
bool percentDecode(std::string_view in, std::string& out)
{
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // The escape needs two characters after the '%', at i + 1 and i + 2.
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

// Only a dot after the last slash starts an extension, compared without case, so "/A.JSON" is
// application/json. Unlisted extensions fall back to application/octet-stream.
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
