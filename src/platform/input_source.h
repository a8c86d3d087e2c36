// Where a backend takes the emulated PC's input from at each look (input_watch.h): the host's
// devices, or a recording played back.
#pragma once

namespace pc {

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Program thread: hands what is due now to the emulated PC. May throw pc::ProgramExit.
    virtual void drain_into_pc() = 0;
};

} // namespace pc
