// The emulated PC's disk on the page: the folder in the tab's memory, each file kept alone in
// the browser's storage that the site's tabs share, changed under the site's lock on it.
#pragma once

#include <string>

#include "platform/disk.h"

namespace web {

class PageStore : public pc::DiskStore {
  public:
    pc::DiskResult fetch_locked(const std::string& path) override;
    pc::DiskResult keep_unlock(const std::string& path, bool changed) override;
};

} // namespace web
