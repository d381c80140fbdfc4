// Fuzz target for the launcher's name conversion: UTF-8 in, one Windows-1252 byte per
// character out, no ASCII byte made up, and every byte string survives the way there and back.
#include "win1252.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <iconv.h>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// glibc's decoder, as a second opinion on whether the input is well-formed UTF-8.
bool wellFormedUtf8(const std::string& text)
{
    static iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
    require(decoder != iconv_t(-1));
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(decoder, &in, &inLeft, &out, &outLeft) == size_t(-1) && errno != E2BIG)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t leads = 0;
    for (unsigned char byte : input)
        leads += !isContinuation(byte);

    std::string bytes = utf8ToWin1252(input);
    // Every character start gives one byte; a stray continuation byte gives one '?' at most.
    require(bytes.size() >= leads);
    require(bytes.size() <= input.size());
    if (wellFormedUtf8(input))
        require(bytes.size() == leads);

    // An ASCII byte comes out only where it went in: an overlong form of one (C0 AF, E0 80 8A)
    // must not smuggle a slash or a line end into a name.
    size_t asciiIn[128] = {}, asciiOut[128] = {};
    for (unsigned char byte : input)
        if (byte < 128)
            ++asciiIn[byte];
    for (unsigned char byte : bytes)
        if (byte < 128)
            ++asciiOut[byte];
    for (int c = 0; c < 128; ++c)
        require(c == '?' || asciiIn[c] == asciiOut[c]);

    // The way back gives UTF-8 that converts to the same bytes again.
    require(utf8ToWin1252(win1252ToUtf8(bytes)) == bytes);

    // Any Windows-1252 bytes survive UTF-8 and back unchanged.
    const std::string& raw = input;
    require(utf8ToWin1252(win1252ToUtf8(raw)) == raw);
    return 0;
}
