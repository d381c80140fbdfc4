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

#include "start_pipe.h"
#include "win1252.h"
#include "winlayer.h"

extern char** environ;

struct ProcessPeer {
    pid_t pid;
    int pipe;           // the reading end, -1 once it is done with
    StartReport report;
    bool ended = false;
    int status = -1;  // the wait status once it has ended; -1 when someone else took it
};

namespace {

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

// Takes what the pipe holds now, without waiting; true once the ready byte came.
bool readReport(ProcessPeer* process)
{
    char buffer[512];
    ssize_t n = 0;
    while (process->pipe >= 0 && (n = read(process->pipe, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0 && process->report.take(buffer, std::size_t(n))) {
            closePipe(process);
            return true;
        }
    }
    closePipe(process);  // at the pipe's end
    return false;
}

// True once the program has ended, its status taken. ECHILD: someone else took the status;
// the program has ended all the same.
bool reaped(ProcessPeer* process)
{
    int status = 0;
    const pid_t found = waitpid(process->pid, &status, WNOHANG);
    if (found != process->pid && !(found < 0 && errno == ECHILD))
        return false;
    process->ended = true;
    process->status = found > 0 ? status : -1;
    return true;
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
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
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
    // The program's end is looked for between reads, not only at the pipe's end: a child it
    // left behind may hold the pipe open for good, and a program that ended before its
    // window showed has failed whatever else holds the pipe.
    for (;;) {
        if (readReport(process))
            return 0;
        if (reaped(process))
            return readReport(process) ? 0 : WAIT_FAILED;  // what it wrote before it ended
        const long left = deadline - millisecondsNow();
        if (left <= 0)
            return WAIT_TIMEOUT;
        pollfd waiting = {process->pipe, POLLIN, 0};  // a closed pipe (-1) only waits
        poll(&waiting, 1, int(std::min(left, 10L)));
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
    std::string lines = process->report.lines;
    if (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    return utf8ToWin1252(lines);
}
