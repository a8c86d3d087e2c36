#include "platform/web/page_recording.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/clock.h"
#include "platform/input_recorder.h"
#include "platform/input_watch.h"
#include "platform/process.h"
#include "platform/recording_replay.h"
#include "platform/recording_start.h"
#include "platform/script.h"

namespace web {
namespace {

// A recording replayed; Esc on the page ends it as the window's close does.
class PageReplay final : public pc::InputSource {
  public:
    explicit PageReplay(const std::string& text)
        : replay_(pc::parse_script(text), pc::EXIT_USAGE), start_(pc::read_recording_start(text)) {}

    void drain_into_pc() override {
        if (stop_asked_) {
            throw pc::ProgramExit{pc::EXIT_DONE};
        }
        replay_.drain_into_pc();
    }

    const pc::RecordingStart& start() const { return start_; }
    void stop() { stop_asked_ = true; }

  private:
    pc::RecordingReplay replay_;
    pc::RecordingStart start_;
    bool stop_asked_ = false;
};

// The recorder, and the recording as it stands with a close at a look, for the page to hand
// out: the close makes a replay of it end there, as the window's close ends its recording.
class PageRecorder final : public pc::InputWatcher {
  public:
    pc::InputRecorder recorder;
    bool end_asked = false;
    bool ended = false;
    bool program_ended = false; // its recording ends where the program did
    std::string ended_text;

    void input_received(const pc::InputEvent& event) override { recorder.input_received(event); }
    void look_made() override {
        recorder.look_made();
        if (end_asked) {
            end_asked = false;
            ended = true;
            ended_text = pc::read_whole_file(RECORDING_PATH).value_or("") + "at " +
                         std::to_string(pc::now_ns()) + " " + std::to_string(pc::input_looks()) +
                         "\nclose\n";
        }
    }
};

std::unique_ptr<PageReplay> replay;
std::string replay_error;
PageRecorder recording;

// The starting files of a self-contained recording, written to the current folder (the page's
// folder in memory); a file the recording started without is removed.
void write_start_files(const pc::RecordingStart& start) {
    for (const pc::StartFile& file : start.files) {
        if (!file.bytes) {
            std::remove(file.name.c_str());
            continue;
        }
        std::FILE* out = std::fopen(file.name.c_str(), "wb");
        if (out == nullptr ||
            std::fwrite(file.bytes->data(), 1, file.bytes->size(), out) != file.bytes->size()) {
            if (out != nullptr) {
                std::fclose(out);
            }
            throw std::runtime_error("cannot write " + file.name);
        }
        std::fclose(out);
    }
}

} // namespace

pc::InputSource* replay_source() {
    return replay.get();
}

std::vector<std::string> session_words(const std::vector<std::string>& page_words) {
    if (replay && page_words.empty()) {
        return replay->start().words;
    }
    return page_words;
}

bool start_recording(const std::vector<std::string>& words) {
    if (replay) {
        return true;
    }
    std::string shown;
    for (const std::string& word : words) {
        shown += " " + word;
    }
    const std::vector<std::string> header = {
        std::string("kelvox ") + KELVOX_VERSION +
            ": a recording of every input the emulated PC received",
        "recorded as: the page" + (shown.empty() ? std::string() : " with words" + shown),
        "replay with: kelvox --replay FILE   or   kelvox-sim --script FILE   or   the page's "
        "?replay="};
    if (!recording.recorder.open_self_contained(RECORDING_PATH, header, words)) {
        return false;
    }
    // Keys reach the PC while the program sleeps, between looks: each is written with the look
    // that first sees it.
    recording.recorder.pin_to_looks();
    pc::watch_input(&recording);
    return true;
}

void stop_recording() {
    pc::watch_input(nullptr);
    recording.program_ended = true;
    recording.ended = true;
    recording.ended_text = pc::read_whole_file(RECORDING_PATH).value_or("");
}

} // namespace web

extern "C" {

// Takes the recording text to replay before the program starts, its starting files written to
// the current folder; 0, with web_replay_error's message, when it is no recording.
int web_replay_load(const char* text) {
    try {
        auto loaded = std::make_unique<web::PageReplay>(text);
        web::write_start_files(loaded->start());
        web::replay = std::move(loaded);
        return 1;
    } catch (const std::runtime_error& error) {
        web::replay_error = error.what();
        return 0;
    }
}

const char* web_replay_error() {
    return web::replay_error.c_str();
}

// Esc during a replay: the program ends at its next look.
void web_replay_stop() {
    if (web::replay) {
        web::replay->stop();
    }
}

// Asks for the recording as it stands, closed at the program's next look; once the program has
// ended, the whole recording.
void web_recording_end() {
    if (!web::recording.program_ended) {
        web::recording.end_asked = true;
        web::recording.ended = false;
    }
}

// The recording asked for, once its look has come: its bytes' address, and their count in
// *length; null before.
const char* web_recording_ended(int* length) {
    if (!web::recording.ended) {
        return nullptr;
    }
    *length = int(web::recording.ended_text.size());
    return web::recording.ended_text.data();
}

// The emulated clock, in milliseconds, for the replay's bar.
double web_now_ms() {
    return double(pc::now_ns()) / 1e6;
}

} // extern "C"
