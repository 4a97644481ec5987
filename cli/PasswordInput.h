#pragma once
// The password of the signer's certificate file, never taken from the
// command line (where every user of the computer sees it): from a file only
// its owner may read, or typed at the terminal without being shown.
#include <string>

#include "common/SecretText.h"

namespace vx::cli {

// The file's first line (without its line end). Throws UsageError when the
// file's group or others may read it, when it is no regular file or holds a
// line longer than a password may be.
SecretText PasswordFromFile(const std::string& path);

// Asks at the terminal (/dev/tty) with `prompt`, its echo off while the
// password is typed and put back however the input ends. Throws UsageError
// when the run has no terminal.
SecretText PasswordFromTerminal(const std::string& prompt);

}  // namespace vx::cli
