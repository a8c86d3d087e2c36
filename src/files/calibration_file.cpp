// The calibration file "kelvox.joy": the low bytes of the four thresholds in a DOS text file.
#include "files/calibration_file.h"

#include "base/globals.h"
#include "platform/disk.h"
#include "platform/failure_report.h"

namespace {

constexpr char CALIBRATION_FILE[] = "kelvox.joy";
// At most 4 values, each stored as 2 bytes at worst; the rest of a longer file is never read.
constexpr std::size_t READ_LIMIT_BYTES = 4096;

// DOS text streams: LF is stored as CR LF; on reading CR is dropped and Ctrl-Z ends the file.
constexpr char LF = 10;
constexpr char CR = 13;
constexpr char CTRL_Z = 26;
constexpr std::int16_t END_OF_FILE = -1;

// fgetc of a text stream: 0..255, or -1 once the bytes or a Ctrl-Z have ended it.
class TextReader {
  public:
    explicit TextReader(std::string_view bytes) : bytes_(bytes) {}
    std::int16_t next() {
        while (at_ < bytes_.size() && bytes_[at_] != CTRL_Z) {
            const auto byte = static_cast<unsigned char>(bytes_[at_++]);
            if (byte != CR)
                return std::int16_t(byte);
        }
        return END_OF_FILE;
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

bool calibration_in_order(const JoystickCalibration& thresholds) {
    return thresholds.x_low < thresholds.x_high && thresholds.y_low < thresholds.y_high;
}

std::string calibration_file_bytes(const JoystickCalibration& thresholds) {
    std::string bytes;
    for (const std::int16_t value :
         {thresholds.x_low, thresholds.y_low, thresholds.x_high, thresholds.y_high}) {
        const auto byte = char(value & 0xFF); // fputc keeps the low 8 bits
        if (byte == LF)
            bytes += CR;
        bytes += byte;
    }
    return bytes;
}

JoystickCalibration read_calibration_bytes(std::string_view bytes) {
    TextReader reader(bytes);
    JoystickCalibration thresholds;
    thresholds.x_low = reader.next();
    thresholds.y_low = reader.next();
    thresholds.x_high = reader.next();
    thresholds.y_high = reader.next();
    return thresholds;
}

void save_joystick_calibration() {
    // The thresholds are the machine's, not the run's: the last calibration wins whole.
    const pc::DiskResult result = pc::change_disk_file(
        CALIBRATION_FILE, READ_LIMIT_BYTES,
        [](const pc::DiskResult&, const std::string&) -> std::optional<std::string> {
            return calibration_file_bytes(calibration);
        });
    if (!result)
        pc::report_failure(std::string("cannot save ") + CALIBRATION_FILE + ": " + result.why());
}

void load_joystick_calibration() {
    std::string bytes;
    const pc::DiskResult result = pc::read_disk_file(CALIBRATION_FILE, READ_LIMIT_BYTES, bytes);
    if (!result) {
        if (!result.missing())
            pc::report_failure(std::string("cannot read ") + CALIBRATION_FILE + ": " +
                               result.why());
        calibration = JoystickCalibration{};
        return;
    }
    calibration = read_calibration_bytes(bytes);
    if (!calibration_in_order(calibration))
        calibration = JoystickCalibration{};
    keyboard_mode = 0;
}
