/*
 * Posts the file's whole text to the Hall, takes the id from the 202 answer, then asks for that
 * id's state until it is no longer queued. Replies are parsed with exceptions off, so a body that
 * is not JSON becomes a discarded value that fails the is_object tests.
 */
#include "hall/submit.h"

#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/recording_start.h"

namespace hall {
namespace {

constexpr auto POLL = std::chrono::milliseconds(100);

int failed(const std::string& message) {
    std::fprintf(stderr, "kelvox-hall: %s\n", message.c_str());
    return 1;
}

} // namespace

int submit(const SubmitOptions& options) {
    const std::optional<std::string> body = pc::read_whole_file(options.file);
    if (!body)
        return failed("cannot read " + options.file);
    httplib::Client client(options.to);
    client.set_read_timeout(60, 0);
    client.set_tcp_nodelay(true);
    std::string path = "/api/recordings";
    if (!options.name.empty())
        path += "?name=" + httplib::detail::encode_query_param(options.name);
    const httplib::Result sent = client.Post(path, *body, "text/plain");
    if (!sent)
        return failed("cannot reach " + options.to + ": " + httplib::to_string(sent.error()));
    const nlohmann::json answer = nlohmann::json::parse(sent->body, nullptr, false);
    if (sent->status != 202 || !answer.is_object() || !answer.contains("id"))
        return failed(std::to_string(sent->status) + ": " +
                      (answer.is_object() ? answer.value("error", sent->body) : sent->body));
    // dump() writes the id as JSON text, so a numeric 17 gives /api/recordings/17.
    const std::string state_path = "/api/recordings/" + answer["id"].dump();
    // The deadline is tested only between requests, so a slow reply can overrun it; with wait_s at
    // 0 the state is not asked for at all.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.wait_s);
    while (std::chrono::steady_clock::now() < deadline) {
        const httplib::Result got = client.Get(state_path);
        if (!got)
            return failed("cannot reach " + options.to + ": " + httplib::to_string(got.error()));
        const nlohmann::json state = nlohmann::json::parse(got->body, nullptr, false);
        // A reply that is no JSON object is polled again like a queued one; an object without a
        // status ends the wait and returns 1.
        if (state.is_object() && state.value("status", "") != "queued") {
            std::printf("%s\n", state.dump().c_str());
            return state.value("status", "") == "verified" ? 0 : 1;
        }
        std::this_thread::sleep_for(POLL);
    }
    return failed("no verdict within " + std::to_string(options.wait_s) + " s");
}

} // namespace hall
