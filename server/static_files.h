// The site's files as the server hands them out: only regular files inside the site folder,
// each with the content type a browser needs (application/wasm for the game).
#pragma once

#include <string>
#include <string_view>

// The file a request target names inside siteRoot (a real path, no trailing slash), or an
// empty string when there is none or the target tries to leave the folder: "..", ".", hidden
// names, backslashes, NUL or malformed percent escapes refuse it. "/" and folders give their
// index.html.
std::string siteFile(const std::string& siteRoot, std::string_view target);

std::string_view contentTypeOf(std::string_view path);
