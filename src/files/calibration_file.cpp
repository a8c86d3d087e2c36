// The calibration file "kelvox.joy": the low bytes of the four thresholds in a DOS text file.
#include "files/calibration_file.h"

#include <cstdio>
#include <initializer_list>

#include "base/globals.h"

namespace {

constexpr char CALIBRATION_FILE[] = "kelvox.joy";
// Written first beside the old file, so a failed write never costs the old calibration.
constexpr char CALIBRATION_FILE_NEW[] = "kelvox.joy.new";

// DOS text streams: LF is stored as CR LF; on reading CR is dropped and Ctrl-Z ends the file.
constexpr int LF = 10;
constexpr int CR = 13;
constexpr int CTRL_Z = 26;
constexpr int END_OF_FILE = -1;

// fputc of a text stream: the low 8 bits of value, LF as CR LF.
bool put_text_byte(std::FILE* file, int value) {
    const auto byte = static_cast<unsigned char>(value);
    if (byte == LF && std::fputc(CR, file) == EOF) {
        return false;
    }
    return std::fputc(byte, file) != EOF;
}

// fgetc of a text stream: 0..255, or -1 once the file or a Ctrl-Z has ended it.
class TextReader {
  public:
    explicit TextReader(std::FILE* file) : file_(file) {}
    std::int16_t next() {
        while (!ended_) {
            const int c = std::fgetc(file_);
            if (c == EOF || c == CTRL_Z) {
                ended_ = true;
            } else if (c != CR) {
                return std::int16_t(c);
            }
        }
        return END_OF_FILE;
    }

  private:
    std::FILE* file_;
    bool ended_ = false;
};

} // namespace

void save_joystick_calibration() {
    std::FILE* file = std::fopen(CALIBRATION_FILE_NEW, "wb");
    if (file == nullptr) {
        return;
    }
    bool written = true;
    for (const std::int16_t value :
         {calibration.x_low, calibration.y_low, calibration.x_high, calibration.y_high}) {
        written = put_text_byte(file, value) && written;
    }
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(CALIBRATION_FILE_NEW, CALIBRATION_FILE) != 0) {
        std::remove(CALIBRATION_FILE_NEW);
    }
}

void load_joystick_calibration() {
    std::FILE* file = std::fopen(CALIBRATION_FILE, "rb");
    if (file == nullptr) {
        calibration = JoystickCalibration{};
        return;
    }
    TextReader reader(file);
    calibration.x_low = reader.next();
    calibration.y_low = reader.next();
    calibration.x_high = reader.next();
    calibration.y_high = reader.next();
    keyboard_mode = 0;
    std::fclose(file);
}
