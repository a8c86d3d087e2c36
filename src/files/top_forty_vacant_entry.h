// The Top Forty's vacant entry, which the file's bytes and its disk share.
#pragma once

#include <cstdint>
#include <string>

// A vacant entry as the file is first created, and its name as the reading gives it back.
constexpr const char* TOP_FORTY_VACANT_FIELD = "Vacant              ";
constexpr const char* TOP_FORTY_VACANT_NAME = "Vacant";
constexpr std::int16_t TOP_FORTY_VACANT_LEVEL = 0;
constexpr std::uint32_t TOP_FORTY_VACANT_SCORE = 1000;

// The forty vacant entries of a first start.
std::string vacant_top_forty_bytes();
