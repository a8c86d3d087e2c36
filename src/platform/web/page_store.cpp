#include "platform/web/page_store.h"

#include <cerrno>

#include "platform/web/page.h"

namespace web {
namespace {

// The storage's answer as the game tells a file's failure: a full storage as a full disk.
pc::DiskResult result_of(page::StoreAnswer answer) {
    switch (answer) {
    case page::StoreAnswer::DONE:
        return {};
    case page::StoreAnswer::BUSY:
        return {pc::LOCK_BUSY};
    case page::StoreAnswer::FULL:
        return {ENOSPC};
    case page::StoreAnswer::FAILED:
        break;
    }
    return {EIO};
}

} // namespace

pc::DiskResult PageStore::fetch_locked(const std::string& path) {
    return result_of(page::store_fetch_locked(path.c_str()));
}

pc::DiskResult PageStore::keep_unlock(const std::string& path, bool changed) {
    return result_of(page::store_keep_unlock(path.c_str(), changed));
}

} // namespace web
