// How much larger than at 96 dpi the desktop asks windows to be.
#include "desktop_scale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The dpi that counts as scale 1: an Xft.dpi of 144 gives 1.5.
constexpr double kBaseDpi = 96.0;
constexpr double kLargestScale = 8.0;

// A number and nothing but blanks around it: "2", " 2 " and "1.5" count, "2x" and "" do not.
bool parseNumber(const char* text, const char* end, double& value)
{
    char* stop = nullptr;
    errno = 0;
    value = std::strtod(text, &stop);
    // strtod skips leading blanks itself; this loop skips the trailing ones. An empty parse leaves
    // stop at text, and an overflow sets errno to ERANGE.
    while (stop < end && (*stop == ' ' || *stop == '\t'))
        ++stop;
    return stop != text && stop == end && errno == 0 && std::isfinite(value);
}

bool acceptable(double scale) { return scale >= 1.0 && scale <= kLargestScale; }

// Xft.dpi's value in a resource string ("name:\tvalue" lines), or 0.
double xftDpi(const char* resources)
{
    static const char kName[] = "Xft.dpi:";
    for (const char* line = resources; line && *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end)
            end = line + std::strlen(line);
        // Matches the name only at the start of a line; the tab after the colon is skipped by
        // strtod.
        if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
            double dpi = 0;
            if (parseNumber(line + sizeof kName - 1, end, dpi))
                return dpi;
        }
        // After a last line without a newline, end points at the terminator and the loop stops.
        line = *end ? end + 1 : end;
    }
    return 0;
}

} // namespace

double desktopScale(const char* gdkScale, const char* xResources)
{
    double scale = 0;
    // GDK_SCALE must be whole: "1.5" parses but is refused, and Xft.dpi decides instead.
    if (gdkScale && *gdkScale && parseNumber(gdkScale, gdkScale + std::strlen(gdkScale), scale)
        && scale == std::floor(scale) && acceptable(scale))
        return scale;
    // With no resources or no Xft.dpi line this is 0, which is not acceptable, so the result is
    // 1.0. Xft.dpi 192 gives 2.0.
    scale = xftDpi(xResources) / kBaseDpi;
    return acceptable(scale) ? scale : 1.0;
}

double fittedScale(double scale, double width, double height, int screenWidth, int screenHeight)
{
    // Scale 2, width 800, screen 1280 wide: min(2, 1.6) gives 1.6.
    if (screenWidth > 0 && width > 0)
        scale = std::min(scale, screenWidth / width);
    if (screenHeight > 0 && height > 0)
        scale = std::min(scale, screenHeight / height);
    return std::max(scale, 1.0);
}

int wholeScale(double scale, int width, int height, int screenWidth, int screenHeight)
{
    // The small margin keeps a fitted value a hair below a whole number from dropping to the
    // number below. A fitted 1.6 gives 1.
    return int(std::floor(fittedScale(scale, width, height, screenWidth, screenHeight) + 1e-9));
}
