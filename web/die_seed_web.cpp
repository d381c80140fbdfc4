// In the browser the clock's second is mixed with crypto.getRandomValues: pages opened together
// (two tabs, a reload in the same second) would otherwise roll the same dice. With the random
// part fixed at zero (a test's init script) the seed is the clock's alone, as on the desktop.
#include "die_seed.h"

#include <emscripten.h>

#include <ctime>

namespace {

EM_JS(unsigned, browserEntropy, (), {
    return crypto.getRandomValues(new Uint32Array(1))[0];
});

}  // namespace

unsigned dieSeed()
{
    return unsigned(std::time(nullptr)) ^ browserEntropy();
}
