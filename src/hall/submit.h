// `kelvox-hall submit`: sends one recording to a Hall and waits for its verdict.
#pragma once

#include "hall/command_line.h"

namespace hall {

// Prints the verdict as the API gives it; 0 when verified, 1 when refused or on failure.
int submit(const SubmitOptions& options);

} // namespace hall
