#pragma once

#include <string_view>

namespace server {

// What every server executable does first and how it tells its starter where it listens.

// A reader or peer that goes away must be an error on that one write, never the end of the
// process: SIGPIPE is ignored for the whole process.
void IgnoreSigpipe();

// Writes one line (a newline is added) straight to stdout, unbuffered and whole: the line a
// starter waits for, such as the bound URL, printed before the log queue takes over stdout.
// Errors (a reader gone) are ignored.
void PrintLine(std::string_view line);

}  // namespace server
