/*
 * Carries out the Store's calls as prepared statements over a bounded pool of connections. Each
 * call takes a Lease, which reuses an idle connection or opens one while the limit allows, runs
 * its statements inside with_connection and turns the text rows into structs before the Lease
 * ends. Success returns the connection to the pool; an exception drops it and frees its slot. One
 * mutex guards the idle list and the count that threads share. A recording stays queued through
 * claim_job until finish_job records a verdict from the owner of its lease.
 */
#include "hall/sql_store.h"

#include <string_view>

namespace hall {

const char* status_name(Status status) {
    switch (status) {
    case Status::QUEUED:
        return "queued";
    case Status::VERIFIED:
        return "verified";
    case Status::REFUSED:
        return "refused";
    }
    return "queued";
}

namespace {

// Any other text reads as QUEUED, so a new status has to be added here as well as in status_name.
Status status_of(std::string_view name) {
    return name == "verified"  ? Status::VERIFIED
           : name == "refused" ? Status::REFUSED
                               : Status::QUEUED;
}

Param number(std::int64_t value) {
    return {std::to_string(value), false, true};
}

} // namespace

// A statement is picked by its Query number, so the order here must match that enum. A known
// digest keeps its row and verdict, so the same replay is not queued twice. Both finishing updates
// demand a queued row still owned by $2, so a late worker changes nothing.
std::vector<std::string> shared_queries(const std::string& claim) {
    // game_rows reads these columns by position; change the order in both places.
    constexpr const char* GAME_COLUMNS = "SELECT name, level, score, recording_id FROM games ";
    return {
        "INSERT INTO recordings (digest, replay, file, sent_name, submitted_ms) "
        "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (digest) DO NOTHING",
        "SELECT id FROM recordings WHERE digest = $1",
        "SELECT status, reason FROM recordings WHERE id = $1",
        std::string(GAME_COLUMNS) + "WHERE recording_id = $1 ORDER BY game_no",
        "SELECT file FROM recordings WHERE id = $1 AND status <> 'refused'",
        claim,
        "UPDATE recordings SET status = 'verified', lease_owner = '' "
        "WHERE id = $1 AND status = 'queued' AND lease_owner = $2",
        "UPDATE recordings SET status = 'refused', reason = $3, lease_owner = '', replay = $4, "
        "file = $4 WHERE id = $1 AND status = 'queued' AND lease_owner = $2",
        "INSERT INTO games (recording_id, game_no, name, level, score) "
        "VALUES ($1, $2, $3, $4, $5)",
        std::string(GAME_COLUMNS) + "ORDER BY score DESC, id LIMIT $1",
        std::string(GAME_COLUMNS) + "WHERE name = $1 ORDER BY score DESC, id LIMIT 1000",
    };
}

std::vector<GameRow> game_rows(const Result& result) {
    std::vector<GameRow> games;
    for (const Row& row : result.rows)
        games.push_back({row[0], std::stoi(row[1]), std::stoll(row[2]), std::stoll(row[3])});
    return games;
}

// A connection of the pool for one call, given back at its end.
class SqlStore::Lease {
  public:
    explicit Lease(SqlStore& store) : store_(store), connection_(store.take()) {}
    // After drop the pointer is null, so a dropped connection is not pooled as well.
    ~Lease() {
        if (connection_)
            store_.give_back(std::move(connection_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqlConnection* operator->() { return connection_.get(); }
    // A connection whose statement failed may be broken: it is dropped, not pooled.
    void drop() {
        // Closed before its slot is freed, so a waiter cannot open a replacement while this one is
        // still open.
        connection_.reset();
        std::lock_guard lock(store_.mutex_);
        --store_.open_;
        store_.returned_.notify_one();
    }

  private:
    SqlStore& store_;
    std::unique_ptr<SqlConnection> connection_;
};

// most_connections must be at least 1: with 0, take would wait here for ever.
SqlStore::SqlStore(Connect connect, std::size_t most_connections)
    : connect_(std::move(connect)), most_(most_connections) {
    give_back(take()); // the first connection now, so that a bad address fails at start
}

std::unique_ptr<SqlConnection> SqlStore::take() {
    std::unique_lock lock(mutex_);
    // open_ counts idle, leased and still opening connections. With a limit of 16 and all of them
    // leased, the next call sleeps, with no time limit, until one is returned or dropped.
    returned_.wait(lock, [this] { return !idle_.empty() || open_ < most_; });
    if (!idle_.empty()) {
        std::unique_ptr<SqlConnection> connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
    }
    // The slot is claimed under the lock and the slow connect runs without it, so the limit holds
    // while other threads still take and return connections.
    ++open_;
    lock.unlock();
    try {
        return connect_();
    } catch (...) {
        // Without this a failed connect would use up a slot for good.
        lock.lock();
        --open_;
        returned_.notify_one();
        throw;
    }
}

void SqlStore::give_back(std::unique_ptr<SqlConnection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
    returned_.notify_one();
}

// Runs body on a leased connection; a failed statement drops the connection and rethrows.
template <typename Body>
auto with_connection(SqlStore::Lease& lease, Body body) -> decltype(body()) {
    // Catches every exception, a failed number conversion included, not only the engine's errors.
    try {
        return body();
    } catch (...) {
        lease.drop();
        throw;
    }
}

std::int64_t SqlStore::add_recording(const std::string& digest, const std::string& replay_text,
                                     const std::string& file, const std::string& sent_name,
                                     std::int64_t now_ms, bool& new_one) {
    Lease lease(*this);
    return with_connection(lease, [&] {
        const Result inserted =
            lease->run(Query::INSERT_RECORDING,
                       {{digest}, {replay_text, true}, {file, true}, {sent_name}, number(now_ms)});
        new_one = inserted.changed > 0;
        // A conflicting insert yields no id, so the digest is looked up in both cases; a resend
        // gets the first recording's id and new_one false.
        const Result found = lease->run(Query::FIND_DIGEST, {{digest}});
        if (found.rows.empty())
            throw StoreError("the recording just stored is not found");
        return std::stoll(found.rows[0][0]);
    });
}

std::optional<RecordingRow> SqlStore::recording(std::int64_t id) {
    Lease lease(*this);
    return with_connection(lease, [&]() -> std::optional<RecordingRow> {
        const Result status = lease->run(Query::RECORDING_STATUS, {number(id)});
        if (status.rows.empty())
            return std::nullopt;
        RecordingRow row{id, status_of(status.rows[0][0]), status.rows[0][1], {}};
        row.games = game_rows(lease->run(Query::RECORDING_GAMES, {number(id)}));
        return row;
    });
}

std::optional<std::string> SqlStore::recording_file(std::int64_t id) {
    Lease lease(*this);
    return with_connection(lease, [&]() -> std::optional<std::string> {
        const Result file = lease->run(Query::RECORDING_FILE, {number(id)});
        if (file.rows.empty())
            return std::nullopt;
        return file.rows[0][0];
    });
}

// The claim moves only the lease and leaves the status queued, so a dead worker's job becomes
// claimable by itself. With now_ms 1000000 and lease_ms 120000 the lease runs to 1120000, and the
// strict comparison lets another worker in from 1120001.
std::optional<Job> SqlStore::claim_job(const std::string& owner, std::int64_t now_ms,
                                       std::int64_t lease_ms) {
    Lease lease(*this);
    return with_connection(lease, [&]() -> std::optional<Job> {
        const Result claimed =
            lease->run(Query::CLAIM, {{owner}, number(now_ms + lease_ms), number(now_ms)});
        if (claimed.rows.empty())
            return std::nullopt;
        const Row& row = claimed.rows[0];
        return Job{std::stoll(row[0]), row[1], row[2], std::stoi(row[3])};
    });
}

bool SqlStore::finish_job(const Job& job, const std::string& owner, const Verdict& verdict) {
    Lease lease(*this);
    return with_connection(lease, [&] {
        // One transaction for the verdict and its games, so a failure midway leaves the recording
        // queued for a later claim.
        lease->begin();
        try {
            const Result updated =
                verdict.verified
                    ? lease->run(Query::FINISH_VERIFIED, {number(job.id), {owner}})
                    : lease->run(Query::FINISH_REFUSED,
                                 {number(job.id), {owner}, {verdict.reason}, {"", true}});
            // No row matched: the recording is already finished or has another owner. An expired
            // lease that nobody reclaimed still matches, since the update checks the owner and not
            // the time.
            if (updated.changed == 0) {
                lease->rollback();
                return false;
            }
            // Games are numbered from 1 in play order, which RECORDING_GAMES sorts by.
            for (std::size_t i = 0; i < verdict.games.size(); ++i) {
                const GameRow& game = verdict.games[i];
                lease->run(Query::INSERT_GAME, {number(job.id),
                                                number(std::int64_t(i) + 1),
                                                {game.name},
                                                number(game.level),
                                                number(game.score)});
            }
            lease->commit();
            return true;
        } catch (...) {
            lease->rollback();
            throw;
        }
    });
}

std::vector<GameRow> SqlStore::top(int n) {
    Lease lease(*this);
    return with_connection(lease, [&] { return game_rows(lease->run(Query::TOP, {number(n)})); });
}

std::vector<GameRow> SqlStore::player(const std::string& name) {
    Lease lease(*this);
    return with_connection(lease, [&] { return game_rows(lease->run(Query::PLAYER, {{name}})); });
}

std::unique_ptr<Store> open_store(const std::string& url) {
    constexpr std::string_view SQLITE = "sqlite:";
    // Tested first, so that a path holding an equals sign is not taken for a libpq string:
    // sqlite:a=b.db opens a=b.db.
    if (url.starts_with(SQLITE))
        return open_sqlite_store(url.substr(SQLITE.size()));
    if (url.starts_with("postgresql://") || url.starts_with("postgres://") ||
        url.find('=') != std::string::npos)
        return open_postgres_store(url);
    throw StoreError("not a database address (sqlite:PATH or postgresql://...): " + url);
}

} // namespace hall
