// The board a site was built for, as one number: FNV-1a 64 over the three board files, the
// same digest web/emit_site.py writes into the site. The server compares its own with the
// site's at start, so that pages never play on a board the server does not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;

// FNV-1a 64 of bytes, continued from hash.
uint64_t fnv1a64(std::string_view bytes, uint64_t hash = kFnvOffset);

// The name of the site's file that holds the digest it was built for (16 hex digits).
inline constexpr char kBoardDigestFile[] = "board-digest.txt";

// The digest of gameFolder's track, red and blue fields: each file's byte count in decimal, a
// colon and its bytes, in that order, as 16 lowercase hex digits. Empty, with fault set, when
// a file cannot be read.
std::string boardDigest(const std::string& gameFolder, std::string& fault);

// The digest the site at siteRoot was built for; empty, with fault set, when it has none.
std::string siteBoardDigest(const std::string& siteRoot, std::string& fault);
