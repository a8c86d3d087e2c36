// What the Hall makes of a request's body and its name: refused with a status and one line, or
// taken as a recording whose replay text the Hall would take again, unchanged, with its digest.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hall/submission.h"

namespace {

constexpr const char* VERSION = "1.0";

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const hall::Checked checked = hall::check_recording(body, VERSION);
    if (!checked.submission) {
        const int status = checked.refusal.status;
        check(status == 400 || status == 413 || status == 422);
        check(!checked.refusal.reason.empty() &&
              checked.refusal.reason.find('\n') == std::string::npos);
    } else {
        const hall::Submission& taken = *checked.submission;
        check(taken.digest.size() == 64);
        const hall::Checked again = hall::check_recording(taken.replay_text, VERSION);
        check(again.submission && again.submission->replay_text == taken.replay_text &&
              again.submission->digest == taken.digest &&
              again.submission->last_event_ns == taken.last_event_ns);
    }
    if (const std::optional<std::string> name = hall::sent_name(body)) {
        check(name->size() <= 3 * 20);
        check(hall::sent_name(*name) == name);
    }
    return 0;
}
