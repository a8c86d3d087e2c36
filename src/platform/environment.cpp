// The environment as the installed backend passes it on.
#include "platform/environment.h"

#include "platform/backend.h"

namespace dos {
std::optional<std::string> getenv(const std::string& name) {
    return pc::backend().environment(name);
}
} // namespace dos

namespace pc {
std::string program_folder() {
    return backend().program_folder();
}
} // namespace pc
