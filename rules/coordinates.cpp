/*
 * Reads a coordinate text token by token, holding each x until its y comes; a pair is appended
 * only once both numbers are valid, so an error keeps every earlier pair.
 */
#include "coordinates.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string parseCoordinates(const char* text, size_t length,
                             std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    const char* p = text;
    const char* end = text + length;
    // As wide as the text's length, so no count of line ends can overflow it.
    size_t line = 1;
    bool haveX = false;
    int32_t pendingX = 0;
    // The x's own line, so an odd count names where the lone x stands.
    size_t pendingLine = 0;
    while (true) {
        while (p < end && isBlank(*p)) {
            if (*p == '\n')
                ++line;
            ++p;
        }
        if (p == end)
            break;
        const char* token = p;
        while (p < end && !isBlank(*p))
            ++p;
        const char* digits = token;
        bool negative = false;
        // A lone sign leaves no digits and fails the check below.
        if (*digits == '+' || *digits == '-') {
            negative = *digits == '-';
            ++digits;
        }
        int64_t value = 0;
        bool valid = digits < p;
        // The bound INT32_MAX + 1 lets "-2147483648" through, and stopping at the first digit past
        // it keeps value from overflowing on long digit runs.
        for (const char* d = digits; valid && d < p; ++d) {
            if (*d < '0' || *d > '9')
                valid = false;
            else if ((value = value * 10 + (*d - '0')) > int64_t(INT32_MAX) + 1)
                valid = false;
        }
        if (negative)
            value = -value;
        // Catches the positive side of that bound, such as "+2147483648".
        if (!valid || value > INT32_MAX || value < INT32_MIN)
            return "Zeile " + std::to_string(line) + " enthaelt keine ganze Zahl";
        if (!haveX) {
            pendingX = int32_t(value);
            pendingLine = line;
            haveX = true;
        } else {
            xs.push_back(pendingX);
            ys.push_back(int32_t(value));
            haveX = false;
        }
    }
    if (haveX)
        return "Zeile " + std::to_string(pendingLine) + " hat eine x-Koordinate ohne y";
    return std::string();
}
