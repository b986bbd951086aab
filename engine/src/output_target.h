#pragma once

#include <sys/stat.h>

#include <string>

namespace marbrook {

// The output file while it is written. A regular file is written to an
// unnamed (or hidden) file in the same directory and put in place of the
// name only by Commit(); until then an existing output keeps its content,
// and the destructor leaves nothing behind. A device or a FIFO is written
// directly. A symbolic link stays and its target gets the content.
class OutputTarget {
 public:
  // Throws FileError; refuses an output that is the file `input`.
  OutputTarget(const std::string& name, const struct stat& input);
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  int fd() const { return fd_; }
  void Commit();

 private:
  void OpenTemporary(mode_t mode);
  std::string NewTemporaryName();

  std::string name_;  // as the caller gave it, for messages
  std::string path_;  // the file that gets the content, links followed
  std::string dir_;
  int fd_ = -1;
  bool direct_ = false;
  bool unnamed_ = false;
  std::string temp_;  // the hidden temporary's path, when it has one
};

}  // namespace marbrook
