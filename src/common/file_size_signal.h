#pragma once
// The file-size limit of a process (ulimit -f) as a write error instead of the end of the
// program: by default the system ends a process with SIGXFSZ when a write reaches the limit; with
// the signal ignored the write fails with EFBIG ("File too large"), which the writers report
// like any other refused write, and the file a save would have replaced stays as it was.
//
// Call once at the start of a program that writes files, before any thread starts: the
// signal's disposition belongs to the whole process and passes on to its children.
namespace lumora::common {

void IgnoreFileSizeSignal();

} // namespace lumora::common
