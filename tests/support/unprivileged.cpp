#include "support/unprivileged.h"

#include <cstdio>
#include <cstdlib>

#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The user and group `nobody` on Debian and most others.
constexpr uid_t NOBODY_UID = 65534;
constexpr gid_t NOBODY_GID = 65534;

// The child's end: gtest reports nothing from a death test's child, so its failures are
// collected and told on standard error, which the death test shows when the status is not 0.
[[noreturn]] void run_as_nobody(const std::function<void()>& part) {
    if (::chown(".", NOBODY_UID, NOBODY_GID) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setgid(NOBODY_GID) != 0 || ::setuid(NOBODY_UID) != 0) {
        std::perror("cannot become nobody");
        std::_Exit(2);
    }
    testing::TestPartResultArray failures;
    {
        const testing::ScopedFakeTestPartResultReporter collect(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        part();
    }
    for (int i = 0; i < failures.size(); ++i) {
        const testing::TestPartResult& failure = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", failure.file_name() ? failure.file_name() : "?",
                     failure.line_number(), failure.message());
    }
    std::fflush(nullptr);
    std::_Exit(failures.size() == 0 ? 0 : 1);
}

} // namespace

void as_unprivileged_user(const std::function<void()>& part) {
    if (::geteuid() != 0) {
        part();
        return;
    }
    EXPECT_EXIT(run_as_nobody(part), testing::ExitedWithCode(0), "")
        << "the part run as nobody failed";
}
