// ShellExecuteExA and the waiting on the started program: posix_spawn, and a pipe on which
// the program tells whether its window came up or why it could not start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "win1252.h"
#include "winlayer.h"

extern char** environ;

struct ProcessPeer {
    pid_t pid = 0;
    int pipe = -1;      // the reading end, -1 once it is done with
    std::string lines;  // what came before the ready byte, bounded
    bool ready = false;
    bool ended = false;
    bool statusKnown = false;
    int status = 0;
};

namespace {

constexpr const char* kPipeVariable = "MOX_START_PIPE";
constexpr int kChildPipe = 3;
constexpr char kReadyByte = '\x06';
// A few failure lines; a program that writes more is cut off rather than held in memory.
constexpr std::size_t kReportLimit = 4096;

// The caller's environment with the child's pipe named, and no other value of that name.
std::vector<char*> childEnvironment(std::string& entry)
{
    entry = std::string(kPipeVariable) + "=" + std::to_string(kChildPipe);
    const std::size_t length = std::strlen(kPipeVariable);
    std::vector<char*> variables;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, kPipeVariable, length) != 0 || (*variable)[length] != '=')
            variables.push_back(*variable);
    variables.push_back(&entry[0]);
    variables.push_back(nullptr);
    return variables;
}

// glibc's posix_spawn reports the exec's own error (it waits until the child has either
// replaced itself or failed). The child gets the pipe's writing end as descriptor 3 and
// closes every other descriptor above standard error: the X connection and the files of
// this process are not the program's. It starts with default signal handling, not with
// what the launcher ignores.
int spawn(pid_t& pid, const char* file, int pipeEnd)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return ENOMEM;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return ENOMEM;
    }
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    int error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0)
        error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (error == 0 && pipeEnd >= 0)
        error = posix_spawn_file_actions_adddup2(&actions, pipeEnd, kChildPipe);
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, pipeEnd >= 0 ? kChildPipe + 1 : 3);
    std::string entry;
    std::vector<char*> variables = childEnvironment(entry);
    char* argv[] = {const_cast<char*>(file), nullptr};
    if (error == 0)
        error = posix_spawn(&pid, file, &actions, &attributes, argv, pipeEnd >= 0 ? variables.data() : environ);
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

bool reap(ProcessPeer* process)
{
    if (process->ended)
        return true;
    int status = 0;
    const pid_t found = waitpid(process->pid, &status, WNOHANG);
    if (found == 0 || (found < 0 && errno == EINTR))
        return false;
    // ECHILD: someone else took the status; the program has ended all the same.
    process->ended = true;
    process->statusKnown = found == process->pid;
    process->status = status;
    return true;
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
    if (!info || !info->lpFile || (info->lpVerb && std::strcmp(info->lpVerb, "open") != 0) ||
        (info->lpParameters && *info->lpParameters) || (info->lpDirectory && *info->lpDirectory)) {
        errno = EINVAL;
        return FALSE;
    }
    const bool keep = info->fMask & SEE_MASK_NOCLOSEPROCESS;
    int ends[2] = {-1, -1};
    if (keep) {
        if (pipe2(ends, O_CLOEXEC) != 0)
            return FALSE;
        // Above the child's number, so that moving it there never meets itself.
        const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, kChildPipe + 1);
        const int error = errno;
        close(ends[1]);
        ends[1] = moved;
        if (moved < 0) {
            close(ends[0]);
            errno = error;
            return FALSE;
        }
    }
    pid_t pid = 0;
    const int error = spawn(pid, info->lpFile, ends[1]);
    if (ends[1] >= 0)
        close(ends[1]);
    if (error != 0) {
        if (ends[0] >= 0)
            close(ends[0]);
        errno = error;
        return FALSE;
    }
    if (keep) {
        info->hProcess = new ProcessPeer;
        info->hProcess->pid = pid;
        info->hProcess->pipe = ends[0];
    }
    return TRUE;
}

DWORD GetLastError()
{
    return DWORD(errno);
}

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds)
{
    if (!process)
        return WAIT_FAILED;
    const long deadline = millisecondsNow() + long(milliseconds);
    while (process->pipe >= 0 && !process->ready) {
        const long left = deadline - millisecondsNow();
        if (left <= 0)
            return WAIT_TIMEOUT;
        pollfd waiting = {process->pipe, POLLIN, 0};
        if (poll(&waiting, 1, int(left)) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(process->pipe, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            closePipe(process);
            break;
        }
        for (ssize_t i = 0; i < n && !process->ready; ++i) {
            if (buffer[i] == kReadyByte)
                process->ready = true;
            else if (process->lines.size() < kReportLimit)
                process->lines += buffer[i];
        }
    }
    if (process->ready) {
        closePipe(process);
        return 0;
    }
    // The pipe ended without the ready byte: the program has ended, or is just ending (its
    // descriptors close before its status is there to take).
    while (!reap(process)) {
        if (millisecondsNow() >= deadline)
            return WAIT_TIMEOUT;
        const timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return WAIT_FAILED;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode)
{
    if (!process || !exitCode)
        return FALSE;
    if (!reap(process)) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    if (!process->statusKnown)
        return FALSE;
    if (WIFSIGNALED(process->status))
        *exitCode = 128 + DWORD(WTERMSIG(process->status));
    else
        *exitCode = DWORD(WEXITSTATUS(process->status));
    return TRUE;
}

BOOL CloseHandle(HANDLE process)
{
    if (!process)
        return FALSE;
    closePipe(process);
    delete process;
    return TRUE;
}

CString winlayer::startReport(HANDLE process)
{
    if (!process)
        return CString();
    std::string lines = process->lines;
    if (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    return utf8ToWin1252(lines);
}
