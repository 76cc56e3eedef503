// posix_spawnp with an argument vector and redirected output; nothing here goes through /bin/sh.
// The log file keeps a tool's chatter out of vkchart's own one-line messages.
#include "process.h"

#include "failure.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

// Starts an outside program, waits for it to end and turns a bad ending into a failure. The
// child's stdout and stderr share a log file, which runProgram reads back only when the child has
// ended badly, to quote its last line. TemporaryFolder makes a uniquely named folder on
// construction and removes the whole tree on destruction.
extern char** environ;

namespace vkchart {

namespace {

std::string lastLine(const std::string& path) {
    std::ifstream in(path);
    std::string line, last;
    // Blank lines are passed over, so "bad file" followed by an empty line still gives "bad file".
    // A log that cannot be opened gives an empty string.
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

} // namespace

void runProgram(const std::vector<std::string>& argv, const std::string& logPath) {
    // The pointers borrow argv's strings, and the list must end in a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the order added: stdout must already be the log when stderr is copied from
    // it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    // The error comes back as the return value, not in errno.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) fail("cannot run %s: %s", argv[0].c_str(), std::strerror(spawned));
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) fail("lost track of %s: %s", argv[0].c_str(), std::strerror(errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const std::string said = lastLine(logPath);
    if (WIFSIGNALED(status))
        fail("%s was stopped by signal %d%s%s", argv[0].c_str(), WTERMSIG(status), said.empty() ? "" : ": ",
             said.c_str());
    fail("%s failed (exit status %d)%s%s", argv[0].c_str(), WEXITSTATUS(status), said.empty() ? "" : ": ",
         said.c_str());
}

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vkchart-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        fail("cannot create a temporary folder in %s: %s", pattern.c_str(), std::strerror(errno));
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

} // namespace vkchart
