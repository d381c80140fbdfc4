// ShellExecuteExA and the waiting on the started program: posix_spawn, and a pipe on which
// the program tells whether its window came up or why it could not start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "start_pipe.h"
#include "win1252.h"
#include "winlayer.h"

extern char** environ;

struct ProcessPeer {
    pid_t pid;
    int pipe;           // the reading end, -1 once it is done with
    std::string lines;  // what came before the ready byte, bounded
    bool ended = false;
    int status = -1;  // the wait status once it has ended; -1 when someone else took it
};

namespace {

// A few failure lines; a program that writes more is cut off rather than held in memory.
constexpr std::size_t kReportLimit = 4096;

// The child gets the pipe's writing end as descriptor 3, named in its environment, and
// closes every other descriptor above standard error: the X connection and the files of
// this process are not the program's. It starts with default signal handling, not with
// what the launcher ignores. glibc's posix_spawn reports the exec's own error (it waits
// until the child has either replaced itself or failed), and its dup2 onto the same number
// clears close-on-exec, as POSIX asks. Its init and attribute calls cannot fail for these
// arguments.
int spawn(pid_t& pid, const char* file, int pipeEnd)
{
    // The caller's environment with no other value of the variable.
    std::string entry = std::string(kStartPipeVariable) + "=" + std::to_string(kStartPipeDescriptor);
    const std::size_t nameLength = sizeof kStartPipeVariable;  // with the "="
    std::vector<char*> variables;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, entry.c_str(), nameLength) != 0)
            variables.push_back(*variable);
    variables.push_back(&entry[0]);
    variables.push_back(nullptr);
    char* argv[] = {const_cast<char*>(file), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    int error = posix_spawn_file_actions_adddup2(&actions, pipeEnd, kStartPipeDescriptor);
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, kStartPipeDescriptor + 1);
    if (error == 0)
        error = posix_spawn(&pid, file, &actions, &attributes, argv, variables.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

long millisecondsNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void closePipe(ProcessPeer* process)
{
    if (process->pipe >= 0)
        close(process->pipe);
    process->pipe = -1;
}

}  // namespace

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return FALSE;
    pid_t pid = 0;
    const int error = spawn(pid, info->lpFile, ends[1]);
    close(ends[1]);
    if (error != 0) {
        close(ends[0]);
        errno = error;
        return FALSE;
    }
    info->hProcess = new ProcessPeer{pid, ends[0], {}};
    return TRUE;
}

DWORD GetLastError()
{
    return DWORD(errno);
}

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds)
{
    const long deadline = millisecondsNow() + long(milliseconds);
    while (process->pipe >= 0) {
        const long left = deadline - millisecondsNow();
        if (left <= 0)
            return WAIT_TIMEOUT;
        pollfd waiting = {process->pipe, POLLIN, 0};
        char buffer[512];
        if (poll(&waiting, 1, int(left)) <= 0)
            continue;
        const ssize_t n = read(process->pipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            closePipe(process);
            break;
        }
        const char* ready = static_cast<const char*>(std::memchr(buffer, kWindowShownByte, std::size_t(n)));
        const std::size_t length = std::size_t((ready ? ready : buffer + n) - buffer);
        process->lines.append(buffer, std::min(length, kReportLimit - process->lines.size()));
        if (ready) {
            closePipe(process);
            return 0;
        }
    }
    // The pipe ended without the ready byte: the program has ended, or is just ending (its
    // descriptors close before its status is there to take).
    for (;;) {
        int status = 0;
        const pid_t found = waitpid(process->pid, &status, WNOHANG);
        // ECHILD: someone else took the status; the program has ended all the same.
        if (found == process->pid || (found < 0 && errno == ECHILD)) {
            process->ended = true;
            process->status = found > 0 ? status : -1;
            return WAIT_FAILED;
        }
        if (millisecondsNow() >= deadline)
            return WAIT_TIMEOUT;
        const timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode)
{
    if (!process->ended)
        *exitCode = STILL_ACTIVE;
    else if (process->status < 0)
        return FALSE;
    else if (WIFSIGNALED(process->status))
        *exitCode = 128 + DWORD(WTERMSIG(process->status));
    else
        *exitCode = DWORD(WEXITSTATUS(process->status));
    return TRUE;
}

BOOL CloseHandle(HANDLE process)
{
    closePipe(process);
    delete process;
    return TRUE;
}

CString winlayer::startReport(HANDLE process)
{
    std::string lines = process->lines;
    if (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    return utf8ToWin1252(lines);
}
