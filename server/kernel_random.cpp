#include "kernel_random.h"

#include "rules.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// getrandom() on a few bytes never returns short once the pool is ready; it blocks only
// before that, at boot. Any other failure leaves no safe source: the server cannot go on.
void fillRandom(uint8_t* bytes, size_t count)
{
    size_t got = 0;
    while (got < count) {
        ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::abort();
        got += size_t(n);
    }
}

}  // namespace

std::string randomToken()
{
    uint8_t bytes[16];
    fillRandom(bytes, sizeof bytes);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

bool isToken(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

int rollDie()
{
    // Bytes from the largest multiple of the faces' count up to 256 on (252 for six faces) are
    // drawn again, so that every face is equally likely.
    constexpr int faces = kHighestFace - kLowestFace + 1;
    constexpr int fair = 256 / faces * faces;
    for (;;) {
        uint8_t byte;
        fillRandom(&byte, 1);
        if (byte < fair)
            return byte % faces + kLowestFace;
    }
}
