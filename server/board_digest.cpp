/*
 * Reads the three board files whole, within a size bound, and hashes them with FNV-1a 64 into 16
 * lowercase hex digits. It also reads the digest a built site recorded and checks that it has the
 * same form, so the two can be compared as plain strings.
 */
#include "board_digest.h"

#include "data_file.h"
#include "file_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// A regular file of at most limit bytes, read only.
bool readWhole(const std::string& path, size_t limit, std::string& content, std::string& fault)
{
    DataFile why;
    int fd = openRegularFile(path.c_str(), O_RDONLY, limit, why);
    if (fd < 0) {
        fault = path + ": " + causeOf(why, limit);
        return false;
    }
    char buffer[4096];
    ssize_t n;
    // The loop stops once content passes limit, so at most one buffer more than the limit is read,
    // and the check below then refuses the file instead of hashing a cut-off copy.
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && content.size() <= limit)
        content.append(buffer, size_t(n));
    close(fd);
    if (n < 0 || content.size() > limit) {
        fault = path + ": " + (n < 0 ? "cannot be read" : "too large");
        return false;
    }
    return true;
}

}  // namespace

uint64_t fnv1a64(std::string_view bytes, uint64_t hash)
{
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string boardDigest(const std::string& gameFolder, std::string& fault)
{
    uint64_t hash = kFnvOffset;
    for (const char* name : {kTrackPath, kRedFieldsPath, kBlueFieldsPath}) {
        std::string content;
        if (!readWhole(gameFolder + "/" + name, kDataFileLimit, content, fault))
            return {};
        // The length and colon before each file keep file boundaries in the hash: track "ab" then
        // red "c" is hashed as "2:ab1:c", which differs from "1:a2:bc".
        hash = fnv1a64(std::to_string(content.size()) + ":", hash);
        hash = fnv1a64(content, hash);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string siteBoardDigest(const std::string& siteRoot, std::string& fault)
{
    std::string content;
    if (!readWhole(siteRoot + "/" + kBoardDigestFile, 64, content, fault))
        return {};
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
        content.pop_back();
    if (content.size() != 16 || content.find_first_not_of("0123456789abcdef") != std::string::npos) {
        fault = siteRoot + "/" + kBoardDigestFile + ": not a board digest";
        return {};
    }
    return content;
}
