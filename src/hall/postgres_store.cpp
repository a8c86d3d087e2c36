// The shared store: a PostgreSQL database that several Halls use at once. The queue is a table;
// a worker claims the oldest free job with FOR UPDATE SKIP LOCKED and a lease that expires, so a
// server killed mid-replay leaves its job to another once the lease has run out.
#include <libpq-fe.h>

#include "hall/migrations.h"
#include "hall/sql_store.h"

namespace hall {
namespace {

constexpr std::size_t MOST_CONNECTIONS = 16;
// Any number, the same in every Hall: it serialises the migrations of servers starting together.
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(24024)";

// A job keeps the status 'queued' while it is leased; only lease_until_ms tells a free one from a
// taken one, and its default of 0 makes a new row free at once. SKIP LOCKED lets a second worker
// pass over a row being claimed and not wait for it. The attempt is counted with the claim, so a
// replay cut short by a crash counts too.
const std::string CLAIM =
    "UPDATE recordings SET lease_owner = $1, lease_until_ms = $2, attempts = attempts + 1 "
    "WHERE id = (SELECT id FROM recordings WHERE status = 'queued' AND lease_until_ms < $3 "
    "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, replay, sent_name, attempts";

// The bytes of a bytea column as text results give them.
std::string unescape_bytes(const char* text) {
    std::size_t length = 0;
    // libpq allocates the decoded bytes, so they are copied out and given back with PQfreemem. The
    // length goes along because the bytes may hold zeros.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (bytes == nullptr)
        throw StoreError("postgresql: cannot read bytes");
    std::string value(reinterpret_cast<char*>(bytes), length);
    PQfreemem(bytes);
    return value;
}

// Owns one libpq result and clears it when the scope ends, also when a check throws. A copy would
// clear it twice, so copying is off.
class PgResult {
  public:
    explicit PgResult(PGresult* result) : result_(result) {}
    ~PgResult() { PQclear(result_); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return result_; }

  private:
    PGresult* result_;
};

// One session with the database. The constructor connects, migrates and then prepares the shared
// queries, in that order, because PostgreSQL looks up a statement's tables when it is prepared.
// Each statement is named after its index, and run() makes the name from the Query's value, so the
// enum and shared_queries() must keep the same order.
class PostgresConnection final : public SqlConnection {
  public:
    explicit PostgresConnection(const std::string& conninfo) : db_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(db_) != CONNECTION_OK) {
            // The message belongs to the connection and is copied before PQfinish frees it. A
            // constructor that throws gets no destructor call, so the connection is closed here.
            const std::string message = PQerrorMessage(db_);
            PQfinish(db_);
            throw StoreError("cannot connect to PostgreSQL: " +
                             message.substr(0, message.find('\n')));
        }
        // Without this, CREATE TABLE IF NOT EXISTS prints a notice at each start on a database
        // that has the table.
        PgResult quiet(PQexec(db_, "SET client_min_messages = warning"));
        migrate();
        const std::vector<std::string> queries = shared_queries(CLAIM);
        for (std::size_t i = 0; i < queries.size(); ++i) {
            PgResult prepared(PQprepare(db_, name(i).c_str(), queries[i].c_str(), 0, nullptr));
            check(prepared, PGRES_COMMAND_OK);
        }
    }
    ~PostgresConnection() override { PQfinish(db_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    Result run(Query query, const std::vector<Param>& params) override {
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Param& param : params) {
            // These pointers reach into params, which outlives the call. A blob goes in binary
            // format with its length; for a text parameter libpq ignores the length and reads to
            // the zero byte.
            values.push_back(param.value.c_str());
            lengths.push_back(int(param.value.size()));
            formats.push_back(param.blob ? 1 : 0);
        }
        PgResult result(PQexecPrepared(db_, name(std::size_t(query)).c_str(), int(params.size()),
                                       values.data(), lengths.data(), formats.data(), 0));
        const ExecStatusType status = PQresultStatus(result.get());
        // A statement that returns rows ends with TUPLES_OK, even without a match, and one that
        // returns none with COMMAND_OK.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            fail(result);
        Result rows;
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            Row row;
            for (int c = 0; c < PQnfields(result.get()); ++c) {
                const char* text = PQgetvalue(result.get(), r, c);
                row.push_back(PQftype(result.get(), c) == BYTEA_OID ? unescape_bytes(text)
                                                                    : std::string(text));
            }
            rows.rows.push_back(std::move(row));
        }
        // libpq gives an empty string for commands that count no rows, and std::stoll would throw
        // on it.
        const char* changed = PQcmdTuples(result.get());
        rows.changed = *changed ? std::stoll(changed) : 0;
        return rows;
    }
    void begin() override { plain("BEGIN"); }
    void commit() override { plain("COMMIT"); }
    // The result is not checked: this runs while another error is being handled, and a throw here
    // would hide that error.
    void rollback() override { PgResult done(PQexec(db_, "ROLLBACK")); }

  private:
    static constexpr Oid BYTEA_OID = 17;

    // Appended piece by piece: joining a literal to a temporary trips GCC 12's -Wrestrict.
    static std::string name(std::size_t query) {
        std::string text = "q";
        text += std::to_string(query);
        return text;
    }

    [[noreturn]] void fail(const PgResult& result) {
        // A null result, as after a lost connection, has an empty message; the connection's own
        // then tells the reason.
        std::string message = PQresultErrorMessage(result.get());
        if (message.empty())
            message = PQerrorMessage(db_);
        throw StoreError("postgresql: " + message.substr(0, message.find('\n')));
    }
    void check(const PgResult& result, ExecStatusType expected) {
        if (PQresultStatus(result.get()) != expected)
            fail(result);
    }
    void plain(const char* sql) {
        PgResult result(PQexec(db_, sql));
        check(result, PGRES_COMMAND_OK);
    }
    // Runs sql with the migration's number as its parameter; true when it gave a row.
    bool with_version(const char* sql, const Migration& migration) {
        const std::string number = std::to_string(migration.number);
        const char* values[] = {number.c_str()};
        PgResult result(PQexecParams(db_, sql, 1, nullptr, values, nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            fail(result);
        return PQntuples(result.get()) > 0;
    }
    // Every migration the database lacks, under a lock that servers starting together share.
    void migrate() {
        // Each migration has its own transaction, and the advisory lock lasts until that
        // transaction ends. The version is looked up after the lock is held, so a server that
        // waited finds the number its rival wrote and skips the statements. PostgreSQL undoes
        // table changes on rollback, so a failure leaves neither half a schema nor its number.
        for (const Migration& migration : postgres_migrations()) {
            plain("BEGIN");
            try {
                PgResult locked(PQexec(db_, MIGRATION_LOCK));
                check(locked, PGRES_TUPLES_OK);
                plain("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
                if (!with_version("SELECT 1 FROM schema_migrations WHERE version = $1",
                                  migration)) {
                    for (const std::string& sql : migration.statements)
                        plain(sql.c_str());
                    with_version("INSERT INTO schema_migrations (version) VALUES ($1)", migration);
                }
                plain("COMMIT");
            } catch (...) {
                rollback();
                throw;
            }
        }
    }

    PGconn* db_;
};

} // namespace

std::unique_ptr<Store> open_postgres_store(const std::string& conninfo) {
    // The lambda keeps its own copy of conninfo, since the store may open connections long after
    // this call has returned.
    return std::make_unique<SqlStore>(
        [conninfo]() -> std::unique_ptr<SqlConnection> {
            return std::make_unique<PostgresConnection>(conninfo);
        },
        MOST_CONNECTIONS);
}

} // namespace hall
