/*
 * Holds the schema as SQL text, once in SQLite's words and once in PostgreSQL's. Each function
 * builds its list on the first call and returns a reference to that same list for the rest of the
 * process. The two lists describe the same tables, columns and indexes, so a change to one needs
 * its counterpart in the other.
 */
#include "hall/migrations.h"

namespace hall {

const std::vector<Migration>& sqlite_migrations() {
    // A database that already has a number skips its entry, so a later change needs a new entry
    // with a higher number. The UNIQUE digest keeps a recording to one row.
    static const std::vector<Migration> migrations{
        {1,
         {"CREATE TABLE recordings (id INTEGER PRIMARY KEY AUTOINCREMENT, digest TEXT NOT NULL "
          "UNIQUE, replay BLOB NOT NULL, file BLOB NOT NULL, sent_name TEXT NOT NULL, status "
          "TEXT NOT NULL DEFAULT 'queued', reason TEXT NOT NULL DEFAULT '', submitted_ms INTEGER "
          "NOT NULL, lease_owner TEXT NOT NULL DEFAULT '', lease_until_ms INTEGER NOT NULL "
          "DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0)",
          "CREATE INDEX recordings_queue ON recordings (status, id)",
          "CREATE TABLE games (id INTEGER PRIMARY KEY AUTOINCREMENT, recording_id INTEGER NOT "
          "NULL REFERENCES recordings (id), game_no INTEGER NOT NULL, name TEXT NOT NULL, level "
          "INTEGER NOT NULL, score INTEGER NOT NULL, UNIQUE (recording_id, game_no))",
          "CREATE INDEX games_order ON games (score DESC, id)",
          "CREATE INDEX games_player ON games (name, score DESC, id)"}},
    };
    return migrations;
}

const std::vector<Migration>& postgres_migrations() {
    // PostgreSQL's INTEGER has 32 bits, too few for times in milliseconds, hence BIGINT where
    // SQLite's INTEGER is enough.
    static const std::vector<Migration> migrations{
        {1,
         {"CREATE TABLE recordings (id BIGSERIAL PRIMARY KEY, digest TEXT NOT NULL UNIQUE, "
          "replay BYTEA NOT NULL, file BYTEA NOT NULL, sent_name TEXT NOT NULL, status TEXT NOT "
          "NULL DEFAULT 'queued', reason TEXT NOT NULL DEFAULT '', submitted_ms BIGINT NOT NULL, "
          "lease_owner TEXT NOT NULL DEFAULT '', lease_until_ms BIGINT NOT NULL DEFAULT 0, "
          "attempts INTEGER NOT NULL DEFAULT 0)",
          "CREATE INDEX recordings_queue ON recordings (status, id)",
          "CREATE TABLE games (id BIGSERIAL PRIMARY KEY, recording_id BIGINT NOT NULL REFERENCES "
          "recordings (id), game_no INTEGER NOT NULL, name TEXT NOT NULL, level INTEGER NOT "
          "NULL, score BIGINT NOT NULL, UNIQUE (recording_id, game_no))",
          "CREATE INDEX games_order ON games (score DESC, id)",
          "CREATE INDEX games_player ON games (name, score DESC, id)"}},
    };
    return migrations;
}

} // namespace hall
