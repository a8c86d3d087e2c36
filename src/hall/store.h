// Where the Hall keeps its recordings, its queue of replays and its games: one small interface,
// with an embedded SQLite file or a PostgreSQL server behind it. Every method may be called from
// any thread; each opens nothing per call but takes a connection of its own from a pool.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hall {

struct GameRow {
    std::string name; // UTF-8
    int level = 0;
    std::int64_t score = 0;
    std::int64_t recording = 0;
};

enum class Status { QUEUED, VERIFIED, REFUSED };
const char* status_name(Status status);

struct RecordingRow {
    std::int64_t id = 0;
    Status status = Status::QUEUED;
    std::string reason;
    std::vector<GameRow> games; // in the order the replay played them
};

// A replay to run, claimed by one worker until lease_until_ms.
struct Job {
    std::int64_t id = 0;
    std::string replay_text;
    std::string sent_name;
    int attempts = 0; // claims so far, this one included
};

struct Verdict {
    bool verified = false;
    std::string reason;         // refused: one line
    std::vector<GameRow> games; // verified: name, level, score of each game
};

// A database that cannot be reached or that refuses a statement.
class StoreError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
  public:
    virtual ~Store() = default;
    // The recording's id for its digest, queued when it is new; new_one tells which.
    virtual std::int64_t add_recording(const std::string& digest, const std::string& replay_text,
                                       const std::string& file, const std::string& sent_name,
                                       std::int64_t now_ms, bool& new_one) = 0;
    virtual std::optional<RecordingRow> recording(std::int64_t id) = 0;
    // The recording as sent; nullopt for none, or for one refused (only its verdict is kept).
    virtual std::optional<std::string> recording_file(std::int64_t id) = 0;
    // The oldest queued recording whose lease has run out, now leased to owner until
    // now_ms + lease_ms; nullopt when none waits.
    virtual std::optional<Job> claim_job(const std::string& owner, std::int64_t now_ms,
                                         std::int64_t lease_ms) = 0;
    // Records the verdict when owner still holds the job's lease; false (nothing changed) when
    // another worker took it over.
    virtual bool finish_job(const Job& job, const std::string& owner, const Verdict& verdict) = 0;
    // The n best games: higher score first, an older game first among equal scores.
    virtual std::vector<GameRow> top(int n) = 0;
    // That player's games, best first in the same order.
    virtual std::vector<GameRow> player(const std::string& name) = 0;
};

// Opens `sqlite:PATH` or a `postgresql://` or `postgres://` connection string (or any libpq
// `key=value` string) and applies the migrations the database lacks. Throws StoreError.
std::unique_ptr<Store> open_store(const std::string& url);

std::unique_ptr<Store> open_sqlite_store(const std::string& path);
std::unique_ptr<Store> open_postgres_store(const std::string& conninfo);

} // namespace hall
