/*
 * Turns the store's rows into the JSON values that the server's routes answer with. Each function
 * builds its value from its arguments alone and keeps no state.
 */
#include "hall/json_views.h"

namespace hall {

nlohmann::json recording_json(const RecordingRow& row) {
    // Made an array at once, so that a recording without games shows [] and not null.
    nlohmann::json games = nlohmann::json::array();
    for (const GameRow& game : row.games)
        games.push_back({{"name", game.name}, {"level", game.level}, {"score", game.score}});
    return {{"id", row.id},
            {"status", status_name(row.status)},
            {"games", games},
            {"reason", row.reason}};
}

nlohmann::json table_json(const std::vector<GameRow>& games) {
    nlohmann::json table = nlohmann::json::array();
    // Raised before it is used, so equal scores still get places of their own.
    int place = 0;
    for (const GameRow& game : games)
        table.push_back({{"place", ++place},
                         {"name", game.name},
                         {"level", game.level},
                         {"score", game.score},
                         {"recording", game.recording}});
    return table;
}

nlohmann::json error_json(const std::string& reason) {
    return {{"error", reason}};
}

} // namespace hall
