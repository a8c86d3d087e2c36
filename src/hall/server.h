// `kelvox-hall serve`: the HTTP API, the page, and the workers that replay the queue.
#pragma once

#include <string>

namespace hall {

struct ServeOptions {
    std::string listen = "127.0.0.1:8090"; // ADDR:PORT; port 0 takes a free one
    std::string database;                  // sqlite:PATH or a libpq connection string
    int workers = 2;                       // replays at once
    int per_minute = 30;                   // submissions a minute from one address
    int lease_s = 120;                     // a claimed replay's lease
    std::string sim_path;                  // kelvox-sim
    std::string shapes_dir;                // its shape files
    std::string site_dir;                  // served at /play/ when set
};

// Serves until SIGTERM or SIGINT, then finishes the requests and the replay in flight; the exit
// status (0, or 1 after one line on standard error when the database or the address fails). The
// address bound is printed on standard output as `listening on ADDR:PORT`.
int serve(const ServeOptions& options);

} // namespace hall
