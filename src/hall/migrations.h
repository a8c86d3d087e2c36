// The schema, as numbered migrations for each engine; a database holds the numbers it has had in
// schema_migrations, and a start applies the rest in order.
#pragma once

#include <vector>

#include "hall/sql_store.h"

namespace hall {

const std::vector<Migration>& sqlite_migrations();
const std::vector<Migration>& postgres_migrations();

} // namespace hall
