// The API's JSON shapes, one place for each.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "hall/store.h"

namespace hall {

nlohmann::json recording_json(const RecordingRow& row);
// The table's places are counted from 1 in the order given.
nlohmann::json table_json(const std::vector<GameRow>& games);
nlohmann::json error_json(const std::string& reason);

} // namespace hall
