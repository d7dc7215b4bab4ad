// A small program for the launch tests: it records its process id, its parent's id, its
// working directory and its arguments in the file named by ZR_RECORD_FILE, each text ended
// by a NUL byte, and then, when ZR_RECORD_LINGER names a number of seconds, stays that long.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("ZR_RECORD_FILE");
  if (record == nullptr) return 2;
  std::string text = std::to_string(::getpid()) + '\0' + std::to_string(::getppid()) + '\0';
  char directory[4096];
  text += ::getcwd(directory, sizeof directory) != nullptr ? directory : "?";
  text += '\0';
  for (int i = 1; i < argc; ++i) {
    text += argv[i];
    text += '\0';
  }
  // Written beside the record and renamed into place, so a reader sees all of it or nothing.
  const std::string partial = std::string(record) + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (out == nullptr) return 2;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written || std::rename(partial.c_str(), record) != 0) return 2;
  if (const char* linger = std::getenv("ZR_RECORD_LINGER"))
    ::sleep(static_cast<unsigned>(std::atoi(linger)));
  return 0;
}
