#pragma once
// What the desktop suites share: a way to read the host's texts, and a way to run the desktop
// executable as a person's shell would.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Every separator starts a new piece, empty pieces kept, so a missing field shows as a wrong count.

inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs `args` (the program first) with the extra environment `env` ("NAME=value"), from `cwd`
// when one is given, and waits for it.
inline Outcome runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                          const std::filesystem::path& cwd = {}) {
  Outcome run;
  int out[2];
  if (::pipe(out) != 0) return run;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}
