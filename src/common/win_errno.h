// The errno the Windows C runtime gives a failed Windows file call, so that
// failures read as the interpreter reports them there (errno 2 for a missing
// file, 13 for a directory opened as a file, ...). Windows only.
#pragma once

namespace qv {

// The errno for Windows error `code` (GetLastError()); EINVAL for a code the
// runtime has no errno for.
int errno_of_windows_error(unsigned long code);

}  // namespace qv
