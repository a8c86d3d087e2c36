/*
 * Parses a script of commands, stores it compactly and gives it back line by line. parse_script
 * draws lines from LineReader, cuts off the command, and has parse_line check the arguments and
 * fill a ScriptLine. Script::add packs that line into bytes, and ScriptCursor unpacks one line at
 * a time; both go through line_fields, which fixes the order of the fields. A fault in the text
 * ends as a ScriptError with its line number. For playing the lines, at_state judges whether a
 * moment has come and joystick_after works out the new stick state.
 */
#include "platform/script.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/script_keys.h"

namespace pc {

namespace {

constexpr std::string_view BLANKS = " \t";

std::string_view trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

// The words of an argument list; a '#' that begins a word outside quotes starts a comment,
// and a quoted word keeps its blanks (without the quotes; \" and \\ stand for " and \).
class Words {
  public:
    Words(int line, std::string_view text) : line_(line) {
        // Splits at blanks, except inside quotes. A closing quote ends its word even without a
        // blank after it, and a quote in the middle of a bare word is an ordinary character. An
        // empty pair of quotes still counts as a word.
        std::size_t i = 0;
        while (i < text.size()) {
            if (BLANKS.find(text[i]) != std::string_view::npos) {
                ++i;
                continue;
            }
            if (text[i] == '#')
                break;
            std::string word;
            bool quoted = text[i] == '"';
            if (quoted) {
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    char ch = text[i++];
                    if (ch == '"') {
                        closed = true;
                        break;
                    }
                    // A backslash takes the next character as it is, so an escaped quote does not
                    // close the text. As the last character it stands for itself, and the text
                    // then counts as unterminated.
                    if (ch == '\\' && i < text.size())
                        ch = text[i++];
                    word += ch;
                }
                if (!closed)
                    throw ScriptError(line_, "unterminated quoted text");
            } else {
                while (i < text.size() && BLANKS.find(text[i]) == std::string_view::npos)
                    word += text[i++];
            }
            words_.push_back({word, quoted});
        }
    }

    std::size_t size() const { return words_.size(); }
    const std::string& at(std::size_t i) const { return words_.at(i).text; }
    bool quoted(std::size_t i) const { return words_.at(i).quoted; }

    void expect_count(std::size_t least, std::size_t most, const char* usage) const {
        if (words_.size() < least || words_.size() > most)
            throw ScriptError(line_, std::string("expected: ") + usage);
    }

    std::uint64_t whole_number(std::size_t i) const {
        std::uint64_t value = 0;
        const std::string& word = at(i);
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The whole word must be used up, so 12x fails, as do a sign, an empty word and a number
        // past 64 bits.
        if (error != std::errc() || end != word.data() + word.size())
            throw ScriptError(line_, "not a whole number: " + word);
        return value;
    }

    std::uint8_t byte(std::size_t i) const {
        const std::uint64_t value = whole_number(i);
        // Checked while still 64 bits wide: after the cast 256 would pass as 0.
        if (value > 0xFF)
            throw ScriptError(line_, "not a byte from 0 to 255: " + at(i));
        return static_cast<std::uint8_t>(value);
    }

    float coordinate(std::size_t i) const {
        std::istringstream in(at(i));
        float value = 0.0f;
        in >> value;
        // Reading a plain number runs to the end of the word and sets eof. For "0.5;" it stops at
        // the semicolon, eof stays unset and the word is refused.
        if (!in || !in.eof() || value < -1.0f || value > 1.0f)
            throw ScriptError(line_, "not a stick position from -1.0 to 1.0: " + at(i));
        return value;
    }

  private:
    struct Word {
        std::string text;
        bool quoted;
    };
    int line_;
    std::vector<Word> words_;
};

bool on_or_off(int line, const std::string& word, const char* on_word, const char* off_word) {
    if (word == on_word)
        return true;
    if (word == off_word)
        return false;
    throw ScriptError(line, std::string("expected ") + on_word + " or " + off_word + ": " + word);
}

// until-tick and until-game: a count from 1, then a time limit.
void parse_count_until(ScriptLine& parsed, const Words& words, const char* usage, const char* what,
                       std::uint64_t default_ms) {
    words.expect_count(1, 2, usage);
    std::uint64_t count = words.whole_number(0);
    // The ceiling of a billion fits a long of 32 bits, so the cast below loses nothing.
    if (count < 1 || count > 1'000'000'000)
        throw ScriptError(parsed.line, std::string("not a ") + what + " number: " + words.at(0));
    parsed.number = static_cast<long>(count);
    parsed.ms = words.size() > 1 ? words.whole_number(1) : default_ms;
}

// Turns one command and its arguments into a ScriptLine, or throws. Fields that a command does not
// use keep their defaults. A field set here lives on only if line_fields lists it for that
// command, because the line is stored through that list and read back from it.
ScriptLine parse_line(int line, std::string_view command, std::string_view rest) {
    ScriptLine parsed;
    parsed.line = line;
    if (command == "type") {
        // The rest of the line is the text, blanks and '#' included.
        parsed.command = Command::TYPE;
        parsed.text = std::string(rest);
        if (parsed.text.empty())
            throw ScriptError(line, "expected: type TEXT");
        for (char ch : parsed.text) {
            if (!keystroke_for_char(ch))
                throw ScriptError(line, std::string("no key types the character '") + ch + "'");
        }
        return parsed;
    }
    if (command == "key" || command == "down" || command == "up") {
        // The name is the first word as written, so that "key #" presses the '#' key.
        std::size_t end = rest.find_first_of(BLANKS);
        parsed.text = std::string(rest.substr(0, end));
        Words after(line, end == std::string_view::npos ? std::string_view{} : rest.substr(end));
        if (parsed.text.empty() || after.size() != 0)
            throw ScriptError(line, "expected: " + std::string(command) + " NAME");
        parsed.command = command == "key"    ? Command::KEY
                         : command == "down" ? Command::DOWN
                                             : Command::UP;
        // Held keys may go down and up but cannot be struck with key; down and up take any name
        // that is_key_name knows.
        bool held = held_key_by_name(parsed.text) != HeldKey::NONE;
        if (!is_key_name(parsed.text) || (held && parsed.command == Command::KEY))
            throw ScriptError(line, "no key is named " + parsed.text);
        return parsed;
    }

    Words words(line, rest);
    if (command == "wait") {
        words.expect_count(1, 1, "wait MS");
        parsed.command = Command::WAIT;
        parsed.ms = words.whole_number(0);
    } else if (command == "numlock") {
        words.expect_count(1, 1, "numlock on|off");
        parsed.command = Command::NUMLOCK;
        parsed.on = on_or_off(line, words.at(0), "on", "off");
    } else if (command == "stick") {
        parsed.command = Command::STICK;
        if (words.size() == 1 && words.at(0) == "off") {
            parsed.connected = false;
        } else {
            words.expect_count(2, 2, "stick X Y|off");
            parsed.x = words.coordinate(0);
            parsed.y = words.coordinate(1);
        }
    } else if (command == "button") {
        words.expect_count(2, 2, "button 1|2 down|up");
        parsed.command = Command::BUTTON;
        if (words.at(0) != "1" && words.at(0) != "2")
            throw ScriptError(line, "no button is numbered " + words.at(0));
        parsed.number = words.at(0) == "1" ? 1 : 2;
        parsed.on = on_or_off(line, words.at(1), "down", "up");
    } else if (command == "until-text") {
        words.expect_count(1, 2, "until-text \"TEXT\" [MS]");
        if (!words.quoted(0) || words.at(0).empty())
            throw ScriptError(line, "until-text expects its text in double quotes");
        parsed.command = Command::UNTIL_TEXT;
        parsed.text = words.at(0);
        parsed.ms = words.size() > 1 ? words.whole_number(1) : UNTIL_TEXT_DEFAULT_MS;
    } else if (command == "until-tick") {
        parse_count_until(parsed, words, "until-tick N [MS]", "tick", UNTIL_TICK_DEFAULT_MS);
        parsed.command = Command::UNTIL_TICK;
    } else if (command == "until-game") {
        parse_count_until(parsed, words, "until-game K [MS]", "game", UNTIL_GAME_DEFAULT_MS);
        parsed.command = Command::UNTIL_GAME;
    } else if (command == "at") {
        words.expect_count(1, 2, "at NS [LOOK]");
        parsed.command = Command::AT;
        parsed.at_ns = words.whole_number(0);
        if (words.size() > 1) {
            parsed.look = words.whole_number(1);
            // at_state takes look 0 as no look given, so a written 0 must not get through.
            if (parsed.look == 0)
                throw ScriptError(line, "looks are counted from 1");
        }
    } else if (command == "keycode") {
        words.expect_count(2, 2, "keycode ASCII SCAN");
        parsed.command = Command::KEYCODE;
        parsed.ascii = words.byte(0);
        parsed.scan = words.byte(1);
    } else if (command == "shift-state") {
        words.expect_count(1, 1, "shift-state BITS");
        parsed.command = Command::SHIFT_STATE;
        parsed.number = words.byte(0);
    } else if (command == "screen" || command == "shot") {
        words.expect_count(1, 1, "screen|shot FILE");
        parsed.command = command == "screen" ? Command::SCREEN : Command::SHOT;
        parsed.text = words.at(0);
    } else if (command == "adapters") {
        words.expect_count(1, 1, "adapters ega|cga|both|none");
        parsed.command = Command::ADAPTERS;
        const std::string& which = words.at(0);
        if (which != "ega" && which != "cga" && which != "both" && which != "none")
            throw ScriptError(line, "expected ega, cga, both or none: " + which);
        parsed.ega = which == "ega" || which == "both";
        parsed.cga = which == "cga" || which == "both";
    } else if (command == "close") {
        words.expect_count(0, 0, "close");
        parsed.command = Command::CLOSE;
    } else {
        throw ScriptError(line, "unknown command " + std::string(command));
    }
    return parsed;
}

// Bytes of the file as the terminal may show them: printable ASCII as is, anything else \xNN.
std::string shown_message(const std::string& message) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string shown;
    for (const char ch : message) {
        const auto byte = static_cast<unsigned char>(ch);
        // Compared as unsigned, so a byte from 0x80 up is not taken as negative. An escaped byte
        // grows to four characters.
        if (byte >= ' ' && byte < 0x7F) {
            shown += ch;
        } else {
            shown += "\\x";
            shown += HEX[byte >> 4];
            shown += HEX[byte & 0xF];
        }
        // The loop ends at the limit, however long the message, and three dots take the place of
        // the last characters: the result is then MAX_SCRIPT_ERROR_CHARS long. An escape may be
        // cut in its middle.
        if (shown.size() >= MAX_SCRIPT_ERROR_CHARS) {
            shown.resize(MAX_SCRIPT_ERROR_CHARS - 3);
            return shown + "...";
        }
    }
    return shown;
}

// Writes a line's fields into the compact form, as FieldReader reads them back.
class FieldWriter {
  public:
    explicit FieldWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    // Seven bits a byte, lowest first, with the top bit set on each byte but the last. 300 becomes
    // 0xAC 0x02: its low seven bits are 0x2C, and 300 >> 7 leaves 2. Values below 128 take one
    // byte.
    void number(std::uint64_t value) {
        for (; value >= 0x80; value >>= 7)
            bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
        bytes_.push_back(static_cast<std::uint8_t>(value));
    }
    // A string goes as its length and then its bytes, a float as its 32-bit pattern so that it
    // comes back exactly, and other types as whole numbers. FieldReader::field must choose the
    // same form for each type.
    template <typename T> void field(T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            number(value.size());
            bytes_.insert(bytes_.end(), value.begin(), value.end());
        } else if constexpr (std::is_same_v<T, float>) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            number(bits);
        } else {
            number(static_cast<std::uint64_t>(value));
        }
    }

  private:
    std::vector<std::uint8_t>& bytes_;
};

// Takes fields back in the order they were written. offset is the caller's own variable, so each
// read moves the cursor on. The bytes must come from FieldWriter, and the reads must follow its
// order and types, since nothing in the bytes marks where a field begins.
class FieldReader {
  public:
    FieldReader(const std::vector<std::uint8_t>& bytes, std::size_t& offset)
        : bytes_(bytes), offset_(offset) {}
    std::uint64_t number() {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = bytes_[offset_++];
            value |= std::uint64_t(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
    }
    template <typename T> void field(T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            const auto size = static_cast<std::size_t>(number());
            value.assign(bytes_.begin() + std::ptrdiff_t(offset_),
                         bytes_.begin() + std::ptrdiff_t(offset_ + size));
            offset_ += size;
        } else if constexpr (std::is_same_v<T, float>) {
            const auto bits = static_cast<std::uint32_t>(number());
            std::memcpy(&value, &bits, sizeof value);
        } else if constexpr (std::is_same_v<T, bool>) {
            value = number() != 0;
        } else {
            value = static_cast<T>(number());
        }
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t& offset_;
};

// The fields each command keeps, in one list for both directions.
template <typename Io> void line_fields(Io& io, ScriptLine& line) {
    // line.command must be set before the call, as both callers do, because it picks the list. The
    // order within a case is the stored layout. A field that a command newly uses belongs here
    // too; without it the cursor would give back the default.
    switch (line.command) {
    case Command::WAIT:
        io.field(line.ms);
        break;
    case Command::KEY:
    case Command::TYPE:
    case Command::DOWN:
    case Command::UP:
    case Command::SCREEN:
    case Command::SHOT:
        io.field(line.text);
        break;
    case Command::NUMLOCK:
        io.field(line.on);
        break;
    case Command::STICK:
        io.field(line.connected);
        io.field(line.x);
        io.field(line.y);
        break;
    case Command::BUTTON:
        io.field(line.number);
        io.field(line.on);
        break;
    case Command::UNTIL_TEXT:
        io.field(line.text);
        io.field(line.ms);
        break;
    case Command::UNTIL_TICK:
    case Command::UNTIL_GAME:
        io.field(line.number);
        io.field(line.ms);
        break;
    case Command::ADAPTERS:
        io.field(line.ega);
        io.field(line.cga);
        break;
    case Command::CLOSE:
        break;
    case Command::AT:
        io.field(line.at_ns);
        io.field(line.look);
        break;
    case Command::KEYCODE:
        io.field(line.ascii);
        io.field(line.scan);
        break;
    case Command::SHIFT_STATE:
        io.field(line.number);
        break;
    }
}

// A recording's screenshot or screen: "kelvox-", three digits or more, then the extension.
bool numbered_capture(const std::string& name, std::string_view extension) {
    constexpr std::string_view PREFIX = "kelvox-";
    constexpr std::size_t LEAST_DIGITS = 3;
    // The length test comes first, so that the prefix and the extension cannot overlap. The
    // shortest name has 7 + 3 + 4 = 14 characters, such as kelvox-001.png. Just digits pass
    // between the two, which also rules out a slash.
    if (name.size() < PREFIX.size() + LEAST_DIGITS + extension.size() ||
        name.compare(0, PREFIX.size(), PREFIX) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    for (std::size_t i = PREFIX.size(); i < name.size() - extension.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

bool recording_title(std::string_view first_line) {
    constexpr std::string_view OPENING = "# kelvox ";
    return first_line.substr(0, OPENING.size()) == OPENING &&
           first_line.find(RECORDING_TITLE) != std::string_view::npos;
}

// Reads lines of at most MAX_SCRIPT_LINE_BYTES, a block at a time, whatever the file holds.
class LineReader {
  public:
    explicit LineReader(std::istream& in) : in_(in) {}

    // The next line without its end; false at the end of the file.
    bool next(std::string& line, int number) {
        // A line may run across a block's end, so it is gathered from as many blocks as it takes.
        // A last line without a newline is still returned; an empty line within the file returns
        // true with line empty.
        line.clear();
        while (true) {
            if (start_ == filled_ && !refill())
                return !line.empty();
            const char* begin = block_ + start_;
            const auto* end = static_cast<const char*>(std::memchr(begin, '\n', filled_ - start_));
            const std::size_t taken = end ? std::size_t(end - begin) : filled_ - start_;
            // Checked before the piece is appended, so line never grows past the limit, even in a
            // file without a newline.
            if (line.size() + taken > MAX_SCRIPT_LINE_BYTES)
                throw ScriptError(number,
                                  "longer than " + std::to_string(MAX_SCRIPT_LINE_BYTES) +
                                      " bytes: " + line +
                                      std::string(begin, std::min(taken, MAX_SCRIPT_ERROR_CHARS)));
            line.append(begin, taken);
            start_ += taken;
            if (end) {
                ++start_;
                return true;
            }
        }
    }

  private:
    bool refill() {
        // A short read at the end sets the stream's fail state but still leaves bytes in the
        // block, so gcount() decides and not the stream.
        in_.read(block_, sizeof block_);
        filled_ = std::size_t(in_.gcount());
        start_ = 0;
        return filled_ > 0;
    }

    static constexpr std::size_t BLOCK_BYTES = 65536;
    std::istream& in_;
    char block_[BLOCK_BYTES];
    std::size_t start_ = 0;
    std::size_t filled_ = 0;
};

} // namespace

// The prefix and the message go through shown_message together, so text quoted from the script
// comes out as printable ASCII and the length limit covers the whole.
ScriptError::ScriptError(int line, const std::string& message)
    : std::runtime_error(shown_message("script line " + std::to_string(line) + ": " + message)) {}

void Script::add(ScriptLine line) {
    FieldWriter writer(bytes_);
    writer.number(static_cast<std::uint64_t>(line.command));
    writer.number(static_cast<std::uint64_t>(line.line - last_line_));
    last_line_ = line.line;
    line_fields(writer, line);
    ++count_;
}

// Loads the first line at once, so a loop tests for the end before its first use of the line. The
// cursor keeps a pointer, so the script must outlive it and stay in place.
ScriptCursor::ScriptCursor(const Script& script) : script_(&script) {
    advance();
}

void ScriptCursor::advance() {
    // at_end_ is set by the step past the last line, not by loading it, so a loop still handles
    // the last line.
    if (offset_ >= script_->bytes_.size()) {
        at_end_ = true;
        return;
    }
    FieldReader reader(script_->bytes_, offset_);
    // Starts from a fresh line: fields the command does not store would otherwise keep the values
    // of the one before.
    line_ = ScriptLine{};
    line_.command = static_cast<Command>(reader.number());
    last_line_ += static_cast<int>(reader.number());
    line_.line = last_line_;
    line_fields(reader, line_);
}

// Reads the whole script or throws at the first faulty line. Blank and comment lines are counted
// but not stored, so errors and stored lines carry the file's own numbers.
Script parse_script(std::istream& in) {
    Script script;
    LineReader reader(in);
    int line = 0;
    for (std::string raw; reader.next(raw, line + 1);) {
        ++line;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // The title counts on the first line alone and must be tested before the line is skipped
        // as a comment.
        if (line == 1)
            script.recording_ = recording_title(raw);
        std::string_view body = raw;
        std::size_t first = body.find_first_not_of(BLANKS);
        if (first == std::string_view::npos || body[first] == '#')
            continue;
        body.remove_prefix(first);
        std::size_t end = body.find_first_of(BLANKS);
        std::string_view command = body.substr(0, end);
        // One blank separates the command from its arguments; the rest stays as written.
        std::string_view rest =
            end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        // type keeps the blanks beyond the separating one: with two blanks before hi, the text
        // begins with a blank.
        if (command != "type")
            rest = trim(rest);
        ScriptLine parsed = parse_line(line, command, rest);
        if (script.recording_ &&
            ((parsed.command == Command::SHOT && !numbered_capture(parsed.text, ".png")) ||
             (parsed.command == Command::SCREEN && !numbered_capture(parsed.text, ".txt"))))
            throw ScriptError(line, "a recording names its captures kelvox-NNN.png or "
                                    "kelvox-NNN.txt in the current folder: " +
                                        parsed.text);
        script.add(std::move(parsed));
        if (script.bytes_.size() > MAX_SCRIPT_BYTES)
            throw ScriptError(line, "the script is longer than " +
                                        std::to_string(MAX_SCRIPT_BYTES >> 20) + " MB in memory");
    }
    // next() also ends the loop on a failed read, so without this test a script cut short would
    // pass as whole.
    if (in.bad())
        throw ScriptError(line, "the script could not be read");
    return script;
}

Script parse_script(const std::string& text) {
    std::istringstream in(text);
    return parse_script(in);
}

} // namespace pc

namespace pc {

// PASSED is tested first, and either the clock or the look count can cause it. For "at 1000 5",
// time 1000 is BEFORE at look 4, MET at look 5 and PASSED at look 6, and time 1001 is PASSED at
// any look. With look 0 the time alone decides.
AtState at_state(const ScriptLine& at, Nanoseconds now, std::uint64_t looks) {
    if (now > at.at_ns || (at.look != 0 && looks > at.look))
        return AtState::PASSED;
    if (now < at.at_ns || looks < at.look)
        return AtState::BEFORE;
    return AtState::MET;
}

std::string at_passed(const ScriptLine& at, Nanoseconds now, std::uint64_t looks) {
    // Appended piece by piece: joining a literal to a temporary trips GCC 12's -Wrestrict.
    std::string what = "at ";
    what += std::to_string(at.at_ns);
    if (at.look != 0) {
        what += ' ';
        what += std::to_string(at.look);
    }
    what += ": the run has passed it (emulated time ";
    what += std::to_string(now);
    what += " ns, look ";
    what += std::to_string(looks);
    what += ')';
    return what;
}

JoystickState joystick_after(const JoystickState& before, const ScriptLine& line) {
    // The old state carries over only if a stick was connected; otherwise a button line begins
    // from the defaults and connects the stick. A button line keeps the position, a stick line
    // with a position keeps the buttons, and off resets both.
    JoystickState after = before.connected ? before : JoystickState{};
    after.connected = true;
    if (line.command == Command::BUTTON) {
        (line.number == 1 ? after.button1 : after.button2) = line.on;
    } else if (!line.connected) {
        after = JoystickState{};
    } else {
        after.x = line.x;
        after.y = line.y;
    }
    return after;
}

} // namespace pc
