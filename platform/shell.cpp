// ShellExecuteA: starting another program, directly and without waiting for it.
#include <spawn.h>

#include <cerrno>
#include <cstring>

#include "winlayer.h"

extern char** environ;

namespace {

INT_PTR resultFor(int error)
{
    switch (error) {
    case ENOENT:
        return SE_ERR_FNF;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return SE_ERR_PNF;
    case EACCES:
    case EPERM:
    case EISDIR:
        return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case EAGAIN:
        return SE_ERR_OOM;
    default:
        return ERROR_BAD_FORMAT;
    }
}

}  // namespace

// glibc's posix_spawn reports the exec's own error (it waits until the child has either
// replaced itself or failed), so a result above 32 means the program really runs. The
// child closes every descriptor but standard input, output and error first: the X
// connection and the files of this process are not the game's.
HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int)
{
    constexpr INT_PTR kStarted = 42;
    if (!file || (verb && std::strcmp(verb, "open") != 0) || (parameters && *parameters) ||
        (directory && *directory))
        return reinterpret_cast<HINSTANCE>(ERROR_BAD_FORMAT);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return reinterpret_cast<HINSTANCE>(SE_ERR_OOM);
    int error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char* argv[] = {const_cast<char*>(file), nullptr};
    pid_t pid = 0;
    if (error == 0)
        error = posix_spawn(&pid, file, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return reinterpret_cast<HINSTANCE>(error == 0 ? kStarted : resultFor(error));
}
