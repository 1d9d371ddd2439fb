#pragma once

namespace tw::test {

// Permission bits do not bind root, so a test of a read-only file or folder would prove nothing
// when the suite runs as root (as CI does). Called first in such a test's body: as root it runs the
// same test again in a child process as the unprivileged user "nobody" (through setpriv), reports
// the child's failures as this test's own, and returns true, meaning the body is done here. As any
// other user it returns false and the body runs in this process.
bool rerunUnprivileged();

} // namespace tw::test

// The one line a permission test starts with.
#define TW_RUN_UNPRIVILEGED()                                                                      \
    do {                                                                                           \
        if (::tw::test::rerunUnprivileged())                                                       \
            return;                                                                                \
    } while (false)
