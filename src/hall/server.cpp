/*
 * Runs the Hall as one process: an HTTP server in front of the store and a set of threads that
 * replay what was sent. A POST checks a recording, puts it in the store's queue and answers before
 * it is judged; a worker claims it under a lease, replays it and writes the verdict back, which
 * later GETs read. The two sides meet in the store. serve() sets up the signal mask, store,
 * workers and routes in that order, then blocks until a signal stops the server.
 */
#include "hall/server.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <httplib.h>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "hall/hall_page.h"
#include "hall/json_views.h"
#include "hall/rate_limit.h"
#include "hall/replay.h"
#include "hall/submission.h"

namespace hall {
namespace {

constexpr int MAX_TOP = 1000;
constexpr int DEFAULT_TOP = 40;
// A replay that fails (not refused: the simulator could not be run) this often is refused.
constexpr int MOST_ATTEMPTS = 3;
// How long a worker without a job waits before it looks again. Polling also finds what no one in
// this process can announce: jobs queued by other Halls on the same database, and jobs whose lease
// has run out.
constexpr auto IDLE_POLL = std::chrono::milliseconds(200);
constexpr const char* MEMORY_DIR = "/dev/shm";

// Wall-clock time, because leases and submission times are kept in the database and compared by
// other processes; a steady clock means nothing outside its own machine.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string text(const nlohmann::json& json) {
    // By default dump() throws on a string that is not valid UTF-8; here bad bytes become
    // replacement characters and the answer still goes out.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void answer(httplib::Response& res, int status, const nlohmann::json& json) {
    res.status = status;
    // A game's page on another site (one naming this Hall) reads the answers to what it sends.
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_content(text(json), "application/json; charset=utf-8");
}

// A unique name for this process's workers in the shared queue.
std::string owner_prefix() {
    // Zeroed and filled to one byte less than its size, so the name ends in a zero even when it is
    // cut.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // Keeps two processes apart that share a host name and process id, as containers can.
    std::random_device random;
    return std::string(host) + "-" + std::to_string(getpid()) + "-" + std::to_string(random());
}

// The threads that empty the queue. Each has an owner name of its own, made from owner_ and its
// index, which it gives both when it claims a job and when it finishes it. The store is held by
// reference and must outlive this object.
class Workers {
  public:
    Workers(Store& store, const ServeOptions& options)
        : store_(store), place_{options.sim_path, options.shapes_dir, temp_dir()},
          lease_ms_(std::int64_t(options.lease_s) * 1000), owner_(owner_prefix()) {
        // The threads start in the constructor's body, when the members they use are ready. The
        // index is captured by value because the loop goes on changing it.
        for (int i = 0; i < options.workers; ++i)
            threads_.emplace_back([this, i] { run(owner_ + "-" + std::to_string(i)); });
    }
    ~Workers() { stop(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void wake() { waiting_.notify_all(); }
    void stop() {
        {
            // Set under the mutex, so that a worker cannot test the flag, miss the notification
            // and then go to sleep.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        waiting_.notify_all();
        // Waits for replays under way to end. A joined thread is no longer joinable, so the
        // destructor may call stop() again after serve() has.
        for (std::thread& thread : threads_)
            if (thread.joinable())
                thread.join();
    }

  private:
    // A replay's folder lives for milliseconds, and the game syncs its saves: memory serves it
    // best.
    static std::string temp_dir() {
        // The folder must be writable and searchable for a replay's folder to be made in it.
        if (access(MEMORY_DIR, W_OK | X_OK) == 0)
            return MEMORY_DIR;
        const char* tmp = std::getenv("TMPDIR");
        return tmp && *tmp ? tmp : "/tmp";
    }

    void run(const std::string& owner) {
        while (!stopped()) {
            try {
                if (!work_once(owner))
                    idle();
            } catch (const std::exception& error) {
                // An error ends neither the thread nor the job: the job stays unfinished, and may
                // be claimed again once its lease has run out. The pause keeps a database that is
                // down from being asked without rest.
                std::fprintf(stderr, "kelvox-hall: %s\n", error.what());
                idle();
            }
        }
    }
    // True when a job was finished, and run() then asks for the next one without a pause.
    bool work_once(const std::string& owner) {
        std::optional<Job> job = store_.claim_job(owner, now_ms(), lease_ms_);
        if (!job)
            return false;
        // The count includes the present claim: attempts 1, 2 and 3 replay the recording, and the
        // fourth refuses it unplayed, so that a job that cannot be run leaves the queue.
        Verdict verdict = job->attempts > MOST_ATTEMPTS
                              ? Verdict{false, "the replay could not be run", {}}
                              : replay_recording(*job, place_);
        store_.finish_job(*job, owner, verdict);
        return true;
    }
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }
    void idle() {
        std::unique_lock lock(mutex_);
        waiting_.wait_for(lock, IDLE_POLL, [this] { return stopping_; });
    }

    Store& store_;
    ReplayPlace place_;
    std::int64_t lease_ms_;
    std::string owner_;
    std::mutex mutex_;
    std::condition_variable waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// Takes digits alone, so no sign or space. Eighteen digits always fit in 64 bits, so std::stoll
// cannot overflow; a longer number gives nothing, even one that would fit.
std::optional<std::int64_t> whole_number(const std::string& text) {
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// The handlers keep references to the store, the workers and the rate limit, which must live for
// as long as the server answers requests.
void add_routes(httplib::Server& server, Store& store, Workers& workers, RateLimit& rate) {
    // The body is read here whatever its type: the library would take a form's for parameters.
    server.Post("/api/recordings", [&](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& content) {
        // Asked before the body is read, so a refused sender costs little. A submission that is
        // turned down further on has still been counted.
        if (!rate.allow(req.remote_addr, std::chrono::steady_clock::now()))
            return answer(res, 429, error_json("more than its share of submissions a minute"));
        std::string body;
        bool too_long = false;
        const bool read = content([&](const char* data, std::size_t length) {
            // Tested before the piece is added, so body never grows past the limit. Returning
            // false ends the reading.
            too_long = body.size() + length > MAX_RECORDING_BYTES;
            if (!too_long)
                body.append(data, length);
            return !too_long;
        });
        // The library reads nothing of a body whose length is over the limit.
        const std::optional<std::int64_t> length =
            whole_number(req.get_header_value("Content-Length"));
        // Comes before the test of read, which is false for a body that is too long as well; the
        // sender then learns the real reason.
        if (too_long || (length && std::uint64_t(*length) > MAX_RECORDING_BYTES))
            return answer(res, 413, error_json("a recording is at most 4 MB"));
        if (!read)
            return answer(res, 400, error_json("the body could not be read"));
        std::string name;
        if (req.has_param("name")) {
            const std::optional<std::string> sent = sent_name(req.get_param_value("name"));
            if (!sent)
                return answer(res, 400,
                              error_json("name: at most 20 characters name entry "
                                         "takes"));
            name = *sent;
        }
        // A recording refused here gets no row in the store and no replay.
        const Checked checked = check_recording(body, KELVOX_VERSION);
        if (!checked.submission)
            return answer(res, checked.refusal.status, error_json(checked.refusal.reason));
        bool new_one = false;
        const std::int64_t id =
            store.add_recording(checked.submission->digest, checked.submission->replay_text, body,
                                name, now_ms(), new_one);
        if (new_one)
            workers.wake();
        // Read back and not taken to be queued, since a worker may already have judged it. The 202
        // says that the verdict may still be to come.
        const std::optional<RecordingRow> row = store.recording(id);
        answer(res, 202, {{"id", id}, {"status", status_name(row ? row->status : Status::QUEUED)}});
    });
    server.Get(R"(/api/recordings/(\d+))",
               [&](const httplib::Request& req, httplib::Response& res) {
                   // The pattern lets through numbers of more than 18 digits; whole_number() gives
                   // nothing for them and the answer is 404.
                   const auto id = whole_number(req.matches[1]);
                   const std::optional<RecordingRow> row = id ? store.recording(*id) : std::nullopt;
                   if (!row)
                       return answer(res, 404, error_json("no such recording"));
                   answer(res, 200, recording_json(*row));
               });
    server.Get(
        R"(/api/recordings/(\d+)/file)", [&](const httplib::Request& req, httplib::Response& res) {
            const auto id = whole_number(req.matches[1]);
            const std::optional<std::string> file = id ? store.recording_file(*id) : std::nullopt;
            if (!file)
                return answer(res, 404, error_json("no such recording"));
            // Set by hand, because this answer is plain text and does not go through answer().
            res.set_header("Access-Control-Allow-Origin", "*");
            res.set_content(*file, "text/plain; charset=utf-8");
        });
    server.Get("/api/top", [&](const httplib::Request& req, httplib::Response& res) {
        // A missing n means 40, but one that is there and cannot be read becomes empty and is
        // refused. The range is tested before the value is narrowed to int.
        std::optional<std::int64_t> n = DEFAULT_TOP;
        if (req.has_param("n"))
            n = whole_number(req.get_param_value("n"));
        if (!n || *n < 1 || *n > MAX_TOP)
            return answer(res, 400, error_json("n: a whole number from 1 to 1000"));
        answer(res, 200, table_json(store.top(int(*n))));
    });
    // The pattern takes the whole rest of the path, slashes included. A player without games in
    // the store's answer gets an empty array, not a 404.
    server.Get(R"(/api/players/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
        answer(res, 200, table_json(store.player(req.matches[1])));
    });
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        // Allows the page inline styles and scripts, while whatever it loads must come from this
        // server.
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' "
                       "'unsafe-inline'");
        res.set_content(hall_page(), "text/html; charset=utf-8");
    });
    server.Get("/hall-font.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(hall_font_json(), "application/json");
    });
    // The game's page served beside the Hall sends its recordings here, unless its site says else.
    server.Get("/play/hall.json", [](const httplib::Request&, httplib::Response& res) {
        answer(res, 200, {{"url", "/"}});
    });
}

// Sets the body of the statuses the library answers by itself (a body too large, no route).
void add_error_bodies(httplib::Server& server) {
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for error statuses set by the routes too; their bodies already
        // hold a reason and are kept.
        if (!res.body.empty())
            return;
        const char* reason = res.status == 413   ? "a recording is at most 4 MB"
                             : res.status == 404 ? "not found"
                                                 : "the request was refused";
        res.set_content(text(error_json(reason)), "application/json; charset=utf-8");
    });
    // Catches what the routes throw. The details go to the server's stderr, and the client gets a
    // fixed text.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            std::string what = "the server failed";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& caught) {
                what = caught.what();
            } catch (...) {
            }
            std::fprintf(stderr, "kelvox-hall: %s\n", what.c_str());
            answer(res, 503, error_json("the database did not answer"));
        });
}

} // namespace

int serve(const ServeOptions& options) {
    // The last colon, since an IPv6 address has colons of its own: "[::1]:8080" gives the host
    // "[::1]", whose brackets are then taken off, and the port 8080.
    const std::size_t colon = options.listen.rfind(':');
    std::string host = options.listen.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const int port = std::stoi(options.listen.substr(colon + 1));

    // Only the signal thread takes SIGTERM and SIGINT; every thread made after inherits the mask.
    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ends, nullptr);

    std::unique_ptr<Store> store;
    try {
        store = open_store(options.database);
    } catch (const StoreError& error) {
        std::fprintf(stderr, "kelvox-hall: %s\n", error.what());
        return 1;
    }
    httplib::Server server;
    // Answers go out whole at once, not held back for the client's acknowledgement.
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(MAX_RECORDING_BYTES);
    RateLimit rate(options.per_minute);
    // Replaying starts here, before the server listens, so jobs left from an earlier run are taken
    // up at once. Declared after the store and so destroyed before it: the early returns below
    // join the threads while the store still exists.
    Workers workers(*store, options);
    add_routes(server, *store, workers, rate);
    add_error_bodies(server);
    if (!options.site_dir.empty() && !server.set_mount_point("/play", options.site_dir)) {
        std::fprintf(stderr, "kelvox-hall: no site folder %s\n", options.site_dir.c_str());
        return 1;
    }
    // Port 0 lets the system choose a free port, and the line printed below tells which.
    const int bound = port == 0                         ? server.bind_to_any_port(host)
                      : server.bind_to_port(host, port) ? port
                                                        : -1;
    if (bound <= 0) {
        std::fprintf(stderr, "kelvox-hall: cannot listen on %s\n", options.listen.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", host.c_str(), bound);
    // Output to a pipe is buffered, and a program that started the Hall may be waiting for this
    // line.
    std::fflush(stdout);

    std::atomic<bool> done = false;
    std::thread signals([&] {
        int signal = 0;
        sigwait(&ends, &signal);
        // A stop before the server runs is lost (the library ignores it), so it waits for that.
        while (!done && !server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!done)
            server.stop();
    });
    server.listen_after_bind();
    // Set before the signal thread is woken, so that it skips both its wait for a running server
    // and the stop. SIGTERM is blocked in that thread, so the signal sent below is taken by
    // sigwait and does not end the process.
    done = true;
    workers.stop();
    // The signal thread still waits when the server stopped for another reason.
    pthread_kill(signals.native_handle(), SIGTERM);
    // The thread uses ends, done and server by reference, so it must be over before they go out of
    // scope.
    signals.join();
    return 0;
}

} // namespace hall
