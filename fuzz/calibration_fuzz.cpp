// The calibration reader on any bytes: four values of -1..255, and thresholds that the load
// would take read back from their own file.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/calibration_file.h"

namespace {

bool byte_value(std::int16_t value) {
    return value >= 0 && value <= 255;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const JoystickCalibration read =
        read_calibration_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::int16_t value : {read.x_low, read.y_low, read.x_high, read.y_high})
        if (value != -1 && !byte_value(value))
            std::abort();
    if (calibration_in_order(read)) {
        const JoystickCalibration again = read_calibration_bytes(calibration_file_bytes(read));
        // Only the text translation's own losses may change a value: 13 dropped, 26 an end.
        const bool lossless = [&] {
            for (const std::int16_t value : {read.x_low, read.y_low, read.x_high, read.y_high})
                if (value == 13 || value == 26 || value == -1)
                    return false;
            return true;
        }();
        if (lossless && (again.x_low != read.x_low || again.y_low != read.y_low ||
                         again.x_high != read.x_high || again.y_high != read.y_high))
            std::abort();
    }
    return 0;
}
