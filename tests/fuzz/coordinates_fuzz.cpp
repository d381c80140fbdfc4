// Fuzz target for the coordinate reader: whatever the bytes, it appends whole pairs only, and
// every number it appends is one of the file's own tokens, in file order. The bytes are also
// read as the game reads them, from data/coords.dat of a private folder through readCoords.
#include "board_data.h"
#include "coordinates.h"
#include "reader_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string> tokensOf(const char* text, size_t size)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < size) {
        while (i < size && isBlank(text[i]))
            ++i;
        size_t start = i;
        while (i < size && !isBlank(text[i]))
            ++i;
        if (i > start)
            tokens.emplace_back(text + start, i - start);
    }
    return tokens;
}

// The token as the game would write the number back: no plus sign, no leading zeros, no
// minus before zero. Empty when the token is no decimal 32-bit integer.
std::string canonical(const std::string& token)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    if (i == token.size())
        return "";
    for (size_t k = i; k < token.size(); ++k)
        if (token[k] < '0' || token[k] > '9')
            return "";
    while (i + 1 < token.size() && token[i] == '0')
        ++i;
    std::string digits = token.substr(i);
    if (digits == "0")
        return "0";
    // Compared as digit strings, so no arithmetic of the reader's kind is repeated here.
    const std::string limit = negative ? "2147483648" : "2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return "";
    return (negative ? "-" : "") + digits;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enterReaderFolder("data/coords.dat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    // Entries already in the lists must survive: the reader only appends.
    std::vector<int32_t> xs{11}, ys{22};
    std::string fault = parseCoordinates(text, size, xs, ys);

    require(xs.size() == ys.size());
    require(xs[0] == 11 && ys[0] == 22);
    size_t pairs = xs.size() - 1;

    std::vector<std::string> tokens = tokensOf(text, size);
    require(tokens.size() >= 2 * pairs);
    for (size_t i = 0; i < pairs; ++i) {
        require(canonical(tokens[2 * i]) == std::to_string(xs[i + 1]));
        require(canonical(tokens[2 * i + 1]) == std::to_string(ys[i + 1]));
    }

    bool wellFormed = tokens.size() % 2 == 0;
    for (const std::string& token : tokens)
        wellFormed = wellFormed && !canonical(token).empty();
    require(fault.empty() == wellFormed);
    if (wellFormed)
        require(tokens.size() == 2 * pairs);
    else
        // The pairs before the fault are kept, nothing after it.
        require(tokens.size() < 2 * pairs + 2 || canonical(tokens[2 * pairs]).empty() ||
                canonical(tokens[2 * pairs + 1]).empty());

    // Read from the file, the track holds the same pairs, and a fault is logged.
    writeReaderFile(data, size);
    std::remove("data/log.txt");
    const CoordinateLists track = readCoords();
    require(track.x == std::vector<int32_t>(xs.begin() + 1, xs.end()));
    require(track.y == std::vector<int32_t>(ys.begin() + 1, ys.end()));
    struct stat log;
    require((stat("data/log.txt", &log) == 0) == !wellFormed);
    return 0;
}
