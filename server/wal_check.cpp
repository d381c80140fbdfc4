#include "wal_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kLogHeader = 32;
constexpr size_t kFrameHeader = 24;
constexpr uint32_t kLogMagic = 0x377f0682;  // the low bit: checksums in big-endian order
constexpr uint32_t kLogVersion = 3007000;
// The index's header: two equal copies of 48 bytes in the writer's byte order.
constexpr size_t kIndexHeader = 48;

uint32_t big32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t native32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// SQLite's checksum of the log: over pairs of 32-bit words, continuing from s.
void checksum(const unsigned char* data, size_t size, bool bigEndian, uint32_t s[2])
{
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint32_t a = bigEndian ? big32(data + i) : uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 |
                                                      uint32_t(data[i + 2]) << 16 | uint32_t(data[i + 3]) << 24;
        uint32_t b = bigEndian ? big32(data + i + 4)
                               : uint32_t(data[i + 4]) | uint32_t(data[i + 5]) << 8 | uint32_t(data[i + 6]) << 16 |
                                     uint32_t(data[i + 7]) << 24;
        s[0] += a + s[1];
        s[1] += b + s[0];
    }
}

// A regular file opened for reading without waiting; -1 with exists false when it is not
// there, -1 with exists true when it is there but no regular file.
int openRegular(const std::string& path, bool& exists, off_t& size)
{
    exists = false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        exists = errno != ENOENT;
        return -1;
    }
    exists = true;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

bool readAt(int fd, unsigned char* out, size_t size, off_t at)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, out + done, size - done, at + off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// What the index says of the log: its salts and the last committed frame, when its header is
// sound (both copies equal, initialised, their checksum right).
struct Index {
    bool sound = false;
    uint32_t salt[2] = {0, 0};
    uint32_t lastCommit = 0;
};

Index readIndex(const std::string& path)
{
    Index index;
    bool exists = false;
    off_t size = 0;
    int fd = openRegular(path, exists, size);
    if (fd < 0)
        return index;
    unsigned char h[2 * kIndexHeader];
    bool read = size >= off_t(sizeof h) && readAt(fd, h, sizeof h, 0);
    close(fd);
    if (!read || std::memcmp(h, h + kIndexHeader, kIndexHeader) != 0 || native32(h) != kLogVersion || h[12] != 1)
        return index;
    // Written by this machine's SQLite: the checksum in its own byte order.
    uint32_t s[2] = {0, 0};
    uint32_t probe = 1;
    bool bigEndian = *reinterpret_cast<unsigned char*>(&probe) == 0;
    checksum(h, 40, bigEndian, s);
    if (s[0] != native32(h + 40) || s[1] != native32(h + 44))
        return index;
    index.sound = true;
    index.lastCommit = native32(h + 16);
    // The salts are copied from the log's header as they stand there.
    std::memcpy(index.salt, h + 32, 8);
    return index;
}

}  // namespace

std::string checkWriteAheadLog(const std::string& storePath)
{
    std::string logPath = storePath + "-wal";
    bool exists = false;
    off_t size = 0;
    int fd = openRegular(logPath, exists, size);
    if (fd < 0)
        return exists ? "its write-ahead log " + logPath + " is not a regular file" : std::string();
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    Index index = readIndex(storePath + "-shm");
    std::string where = "its write-ahead log " + logPath + ": ";
    // Without a whole frame it holds nothing, unless its index says otherwise.
    if (size < off_t(kLogHeader + kFrameHeader + 512)) {
        if (size > 0 && index.sound && index.lastCommit > 0)
            return where + "cut short (" + std::to_string(size) + " bytes)";
        return {};
    }

    // The store's page size and mark, from its own header, when it has one.
    unsigned char store[100];
    uint32_t storePage = 0, storeApplication = 0;
    {
        bool storeExists = false;
        off_t storeSize = 0;
        int sfd = openRegular(storePath, storeExists, storeSize);
        if (sfd >= 0) {
            if (storeSize >= 100 && readAt(sfd, store, sizeof store, 0) &&
                std::memcmp(store, "SQLite format 3", 16) == 0) {
                storePage = uint32_t(store[16]) << 8 | store[17];
                if (storePage == 1)
                    storePage = 65536;
                storeApplication = big32(store + 68);
            }
            close(sfd);
        }
        if (storeSize == 0)
            return where + "beside an empty store";
    }

    unsigned char header[kLogHeader];
    if (!readAt(fd, header, sizeof header, 0))
        return where + "cannot be read";
    uint32_t magic = big32(header);
    uint32_t page = big32(header + 8);
    bool bigEndian = magic & 1;
    uint32_t s[2] = {0, 0};
    checksum(header, 24, bigEndian, s);
    if ((magic & ~1u) != kLogMagic || big32(header + 4) != kLogVersion || s[0] != big32(header + 24) ||
        s[1] != big32(header + 28))
        return where + "its header is damaged";
    if (page < 512 || page > 65536 || (page & (page - 1)))
        return where + "its header names a page size of " + std::to_string(page);
    if (storePage && page != storePage)
        return where + "pages of " + std::to_string(page) + " bytes, the store's are " + std::to_string(storePage) +
               ": the log of another store";
    uint32_t salt[2] = {big32(header + 16), big32(header + 20)};
    uint32_t headerSalt[2];
    std::memcpy(headerSalt, header + 16, 8);
    if (index.sound && index.lastCommit > 0 && std::memcmp(index.salt, headerSalt, 8) != 0)
        return where + "its index names another log: the log of another store";

    // Frames as SQLite's recovery takes them: each must carry the header's salts and continue
    // the checksum; the last commit among them is what SQLite would keep.
    size_t frameSize = kFrameHeader + page;
    uint64_t frames = uint64_t(size - off_t(kLogHeader)) / frameSize;
    std::vector<unsigned char> frame(frameSize);
    uint64_t kept = 0;            // the last commit SQLite would keep, 1-based; 0: none
    uint64_t firstFault = 0;      // the first frame SQLite would stop at, 1-based; 0: none
    uint32_t previous[2] = {s[0], s[1]};  // the stored checksum of the frame before
    for (uint64_t i = 1; i <= frames; ++i) {
        if (!readAt(fd, frame.data(), frameSize, off_t(kLogHeader + (i - 1) * frameSize)))
            return where + "cannot be read";
        bool ours = big32(frame.data() + 8) == salt[0] && big32(frame.data() + 12) == salt[1];
        uint32_t stored[2] = {big32(frame.data() + 16), big32(frame.data() + 20)};
        uint32_t sum[2] = {previous[0], previous[1]};
        checksum(frame.data(), 8, bigEndian, sum);
        checksum(frame.data() + kFrameHeader, page, bigEndian, sum);
        bool sound = ours && big32(frame.data()) != 0 && sum[0] == stored[0] && sum[1] == stored[1];
        bool commit = big32(frame.data() + 4) != 0;
        // Until the first fault, each frame's stored predecessor is the chain SQLite walks;
        // after it, a frame is checked against its predecessor's stored checksum, so damage in
        // one frame does not hide a sound commit after it.
        if (!firstFault) {
            if (!sound) {
                firstFault = i;
            } else if (commit) {
                kept = i;
                if (big32(frame.data()) == 1 && storeApplication &&
                    big32(frame.data() + kFrameHeader + 68) != storeApplication)
                    return where + "its first page carries another application's mark: the log of another store";
            }
        } else if (sound && commit && !index.sound) {
            return where + "damaged at frame " + std::to_string(firstFault) + ", before a later commit at frame " +
                   std::to_string(i);
        }
        previous[0] = stored[0];
        previous[1] = stored[1];
    }
    if (index.sound && index.lastCommit > kept) {
        if (firstFault && firstFault <= index.lastCommit)
            return where + "damaged at frame " + std::to_string(firstFault) + ", before its last commit at frame " +
                   std::to_string(index.lastCommit);
        return where + "cut short: it ends after frame " + std::to_string(frames) + " of " +
               std::to_string(index.lastCommit) + " committed";
    }
    return {};
}
