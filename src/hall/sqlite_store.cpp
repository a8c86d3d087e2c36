// The embedded store: one SQLite file in WAL mode, a connection per thread that needs one.
#include <sqlite3.h>

#include "hall/migrations.h"
#include "hall/sql_store.h"

namespace hall {
namespace {

// How long a statement waits for another connection's write to end.
constexpr int BUSY_TIMEOUT_MS = 10000;
constexpr std::size_t MOST_CONNECTIONS = 16;

// Picks and leases the row in one UPDATE, and SQLite runs one writer at a time, so two workers
// cannot claim the same recording. RETURNING gives the values after the change: a count of 0 comes
// back as 1.
const std::string CLAIM =
    "UPDATE recordings SET lease_owner = $1, lease_until_ms = $2, attempts = attempts + 1 "
    "WHERE id = (SELECT id FROM recordings WHERE status = 'queued' AND lease_until_ms < $3 "
    "ORDER BY id LIMIT 1) RETURNING id, replay, sent_name, attempts";

// Opened with NOMUTEX, so SQLite does not guard the handle: one thread at a time may use it, which
// the pool ensures by lending it to one Lease.
class SqliteConnection final : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open can still leave a handle, which holds the message and has to be
            // closed.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
        plain("PRAGMA journal_mode = WAL");
        plain("PRAGMA synchronous = NORMAL");
        // SQLite keeps this setting per connection, not in the file, so each one turns it on.
        plain("PRAGMA foreign_keys = ON");
        // Comes before the prepares, which fail on tables that do not exist yet.
        migrate();
        for (const std::string& sql : shared_queries(CLAIM)) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                                   nullptr) != SQLITE_OK)
                fail("prepare");
            statements_.push_back(statement);
        }
    }
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses a connection that still has some.
        for (sqlite3_stmt* statement : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Result run(Query query, const std::vector<Param>& params) override {
        sqlite3_stmt* statement = statements_[std::size_t(query)];
        // A reset keeps the old bindings, hence the separate clear; a value from the last call
        // must not reach this one.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // Appended piece by piece: a literal joined to a temporary trips GCC 12's -Wrestrict.
            std::string name = "$";
            name += std::to_string(i + 1);
            // SQLite numbers $ names by first appearance, not by their digits. FINISH_REFUSED
            // mentions $3, $4, $1, $2 in that order, so $1 has index 3 and binding by position
            // would mix the values up. A name the statement lacks gives 0 and is skipped.
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index == 0)
                continue;
            const Param& param = params[i];
            const int bound =
                param.integer ? sqlite3_bind_int64(statement, index, std::stoll(param.value))
                : param.blob
                    ? sqlite3_bind_blob64(statement, index, param.value.data(), param.value.size(),
                                          SQLITE_TRANSIENT)
                    : sqlite3_bind_text64(statement, index, param.value.data(), param.value.size(),
                                          SQLITE_TRANSIENT, SQLITE_UTF8);
            if (bound != SQLITE_OK)
                fail("bind");
        }
        Result result;
        // Runs on to DONE even when one row is expected, because that completes the statement and,
        // outside a transaction, commits it.
        for (;;) {
            const int step = sqlite3_step(statement);
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW) {
                sqlite3_reset(statement);
                fail("step");
            }
            Row row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // Blob before bytes: the first call may convert an integer to text, and the second
                // then gives that text's length. NULL and a zero-length blob both give a null
                // pointer and become an empty string.
                const auto* bytes =
                    static_cast<const char*>(sqlite3_column_blob(statement, column));
                row.emplace_back(bytes ? bytes : "",
                                 std::size_t(sqlite3_column_bytes(statement, column)));
            }
            result.rows.push_back(std::move(row));
        }
        // Means something only after an INSERT or UPDATE; after a SELECT it still holds the count
        // of an earlier write.
        result.changed = sqlite3_changes64(db_);
        sqlite3_reset(statement);
        return result;
    }
    void begin() override { plain("BEGIN IMMEDIATE"); }
    void commit() override { plain("COMMIT"); }
    // The result is ignored: SQLite may already have rolled back by itself, and a throw here would
    // hide the error that led to it.
    void rollback() override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

  private:
    [[noreturn]] void fail(const char* what) {
        throw StoreError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
    }
    void plain(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql.c_str());
    }
    // Runs sql with the migration's number bound; true when it gave a row.
    bool with_version(const char* sql, const Migration& migration) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail("prepare");
        sqlite3_bind_int(statement, 1, migration.number);
        const int step = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            fail("migrate");
        return step == SQLITE_ROW;
    }
    // Every migration the file lacks, each in a transaction of its own.
    void migrate() {
        plain("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
        for (const Migration& migration : sqlite_migrations()) {
            // The write lock is taken before the check, so when two processes open the file
            // together the second waits and then finds the migration applied.
            plain("BEGIN IMMEDIATE");
            const bool applied =
                with_version("SELECT 1 FROM schema_migrations WHERE version = ?1", migration);
            if (!applied) {
                for (const std::string& sql : migration.statements)
                    plain(sql);
                with_version("INSERT INTO schema_migrations (version) VALUES (?1)", migration);
            }
            plain("COMMIT");
        }
    }

    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

} // namespace

std::unique_ptr<Store> open_sqlite_store(const std::string& path) {
    // The path is captured by copy because the store keeps the function and calls it again
    // whenever the pool grows.
    return std::make_unique<SqlStore>(
        [path]() -> std::unique_ptr<SqlConnection> {
            return std::make_unique<SqliteConnection>(path);
        },
        MOST_CONNECTIONS);
}

} // namespace hall
