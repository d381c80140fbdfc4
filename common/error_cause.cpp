// The one table from system error numbers to German causes.
#include "error_cause.h"

#include <cerrno>
#include <cstring>

std::string errorCause(int error)
{
    switch (error) {
#define CAUSE(number, systemText, german) \
    case number:                          \
        return german;
#include "error_causes.def"
#undef CAUSE
    }
    return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
}
