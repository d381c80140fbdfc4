// The site's files as the server hands them out: read once at start into a fixed table in
// memory, each with its response headers made then, its compressed forms (the .gz and .br
// files the build writes beside it) and its cache policy. The site is read-only while the
// server runs: a file changed later is not seen until the server starts again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

enum class Encoding { Identity, Gzip, Brotli };
inline constexpr int kEncodings = 3;

// One form of a file: its bytes and the header lines of a 200 and a 304 for it, each line
// ending in CRLF, without the status line, Connection and the blank line.
struct Representation {
    std::string body;
    std::string etag;     // quoted, distinct for each encoding
    std::string headers;  // Content-Type, Content-Length, ETag, Last-Modified, Cache-Control, ...
    std::string notModified;
};

struct SiteFile {
    Representation forms[kEncodings];
    bool has[kEncodings] = {true, false, false};
    std::string lastModified;  // an HTTP date; If-Modified-Since must repeat it exactly

    // The form an Accept-Encoding header value asks for, of those this file has.
    const Representation& formFor(std::string_view acceptEncoding) const;
};

// The hex digits of a content hash in a file name the build writes ("mox.0123456789.wasm");
// web/emit_site.py names the files and the service worker's pattern by this too.
inline constexpr size_t kNameHashDigits = 10;

// The most the server reads into memory; a larger site is refused at start.
inline constexpr uint64_t kSiteBytesLimit = uint64_t(256) << 20;
inline constexpr size_t kSiteFilesLimit = 10000;

class SiteFiles {
public:
    // Reads every regular file under root (a real path, no trailing slash): hidden names and
    // links that lead out of root are left out, and so is anything that is no regular file
    // (a folder named index.html, say). Returns what is wrong, empty when the site was read.
    std::string load(const std::string& root);

    // The file a request target names (its query ignored), nullptr when there is none. "/"
    // and folders, with or without their slash, give their index.html.
    const SiteFile* find(std::string_view target) const;

    size_t size() const { return files_.size(); }

private:
    std::unordered_map<std::string, SiteFile> files_;
};

std::string_view contentTypeOf(std::string_view path);

// A URL's percent escapes decoded into out; false for a malformed escape.
bool percentDecode(std::string_view in, std::string& out);
