// Ending the program: unwinds to the program's entry, which returns the status.
#include "platform/process.h"

namespace dos {
void exit(int status) {
    throw pc::ProgramExit{status};
}
} // namespace dos
