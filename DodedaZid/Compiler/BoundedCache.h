#pragma once
// A process-wide table of answers by key, behind its own lock and emptied whole when it
// reaches its limit: the compiler's caches of what it read from a version of a file. The
// value may itself record a failed read. Look-up and store each hold the lock only for
// the table operation; the reading in between runs outside it.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace DodedaZid {

template <class Value>
class BoundedCache {
public:
    explicit BoundedCache(std::size_t limit) : limit_(limit) {}

    std::optional<Value> find(const std::string& key) {
        std::lock_guard guard(lock_);
        const auto found = entries_.find(key);
        if (found == entries_.end())
            return std::nullopt;
        return found->second;
    }

    // Stores the value, emptying the table first when it holds the limit or more.
    Value store(const std::string& key, const Value& value) {
        std::lock_guard guard(lock_);
        if (entries_.size() >= limit_)
            entries_.clear();
        entries_[key] = value;
        return value;
    }

private:
    std::mutex lock_;
    std::size_t limit_;
    std::unordered_map<std::string, Value> entries_;
};

} // namespace DodedaZid
