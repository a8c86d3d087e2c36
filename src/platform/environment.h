// What the host tells the program about its surroundings: environment variables and where the
// program itself was started from.
#pragma once

#include <optional>
#include <string>

namespace dos {
// The environment variable name as the installed backend gives it; nothing when it is unset.
std::optional<std::string> getenv(const std::string& name);
} // namespace dos

namespace pc {
// The absolute folder of the program's executable; empty when the backend does not know it.
std::string program_folder();
} // namespace pc
