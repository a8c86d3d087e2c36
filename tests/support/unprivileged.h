// Runs part of a test as a user whom file permissions bind, so that a test of unreadable or
// unwritable places means the same for root (CI runs as root) as for a player:
//
//   as_unprivileged_user([] { ...make a read-only directory, save into it, expect... });
//
// Run by another user the part runs in place. Run by root it runs in a child process that gives
// the current directory to `nobody` and becomes `nobody`; the child's failures fail the test,
// with the child's output. The part sees the process as it was, but what it changes in memory
// stays in the child.
#pragma once

#include <functional>

void as_unprivileged_user(const std::function<void()>& part);
