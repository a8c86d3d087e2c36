// What the SQLite and the PostgreSQL stores share: the statements, the migrations' order, the
// Store's logic over prepared statements, and a pool of connections. An engine gives a
// connection that prepares every statement once and runs them with bound parameters.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "hall/store.h"

namespace hall {

enum class Query {
    INSERT_RECORDING, // $1 digest, $2 replay, $3 file, $4 sent name, $5 now ms
    FIND_DIGEST,      // $1 digest -> id
    RECORDING_STATUS, // $1 id -> status, reason
    RECORDING_GAMES,  // $1 id -> name, level, score, recording
    RECORDING_FILE,   // $1 id -> file
    CLAIM,            // $1 owner, $2 lease until ms, $3 now ms -> id, replay, sent name, attempts
    FINISH_VERIFIED,  // $1 id, $2 owner
    FINISH_REFUSED,   // $1 id, $2 owner, $3 reason, $4 empty
    INSERT_GAME,      // $1 recording, $2 game number, $3 name, $4 level, $5 score
    TOP,              // $1 n -> name, level, score, recording
    PLAYER,           // $1 name -> name, level, score, recording
};
inline constexpr int QUERY_COUNT = int(Query::PLAYER) + 1;

// The statements in the order of Query; claim is the engine's own.
std::vector<std::string> shared_queries(const std::string& claim);

struct Param {
    std::string value;
    bool blob = false;    // bytes rather than text
    bool integer = false; // a whole number, written in decimal
};
using Row = std::vector<std::string>;
struct Result {
    std::vector<Row> rows;
    std::int64_t changed = 0; // rows an INSERT or UPDATE changed
};

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    // Throws StoreError.
    virtual Result run(Query query, const std::vector<Param>& params) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// A numbered migration: its number and its statements, applied in one transaction.
struct Migration {
    int number;
    std::vector<std::string> statements;
};

class SqlStore final : public Store {
  public:
    using Connect = std::function<std::unique_ptr<SqlConnection>()>;
    SqlStore(Connect connect, std::size_t most_connections);

    std::int64_t add_recording(const std::string& digest, const std::string& replay_text,
                               const std::string& file, const std::string& sent_name,
                               std::int64_t now_ms, bool& new_one) override;
    std::optional<RecordingRow> recording(std::int64_t id) override;
    std::optional<std::string> recording_file(std::int64_t id) override;
    std::optional<Job> claim_job(const std::string& owner, std::int64_t now_ms,
                                 std::int64_t lease_ms) override;
    bool finish_job(const Job& job, const std::string& owner, const Verdict& verdict) override;
    std::vector<GameRow> top(int n) override;
    std::vector<GameRow> player(const std::string& name) override;

    // A pooled connection held for one call.
    class Lease;

  private:
    std::unique_ptr<SqlConnection> take();
    void give_back(std::unique_ptr<SqlConnection> connection);

    Connect connect_;
    std::size_t most_;
    std::size_t open_ = 0;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
};

std::vector<GameRow> game_rows(const Result& result);

} // namespace hall
