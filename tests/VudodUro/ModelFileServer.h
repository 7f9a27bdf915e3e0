#pragma once
// Files on disk and a local HTTP server of fixed bodies, for the model stores' downloads.
#include "tests/Support/LocalServer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace VudodUroTests {

namespace fs = std::filesystem;

inline std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeText(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder))
        return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Serves fixed bodies by path. A path marked to stall sends its header and half its body,
// then nothing until the server stops; a path marked unsized is sent without a length.
class FileServer {
public:
    struct Entry {
        std::string body;
        int status = 200;
        bool stall = false;
        bool unsized = false;
    };

    FileServer() : server_([this](WendlorinTests::tcp::socket& socket, std::stop_token stop) { serve(socket, stop); }) {}

    void put(const std::string& path, Entry entry) {
        std::lock_guard lock(mutex_);
        entries_[path] = std::move(entry);
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    int requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto found = counts_.find(path);
        return found == counts_.end() ? 0 : found->second;
    }
    int allRequests() const {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [path, count] : counts_)
            total += count;
        return total;
    }

private:
    void serve(WendlorinTests::tcp::socket& socket, std::stop_token stop) {
        namespace http = WendlorinTests::http;
        WendlorinTests::beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request);
        const std::string path(request.target());
        Entry entry{"missing", 404};
        {
            std::lock_guard lock(mutex_);
            ++counts_[path];
            if (const auto found = entries_.find(path); found != entries_.end())
                entry = found->second;
        }
        std::string head = "HTTP/1.1 " + std::to_string(entry.status) + " Answer\r\nConnection: close\r\n";
        if (!entry.unsized)
            head += "Content-Length: " + std::to_string(entry.body.size()) + "\r\n";
        head += "\r\n";
        const std::string body = entry.stall ? entry.body.substr(0, entry.body.size() / 2) : entry.body;
        WendlorinTests::asio::write(socket, WendlorinTests::asio::buffer(head + body));
        if (entry.stall)
            WendlorinTests::sleepUnlessStopped(std::chrono::seconds(30), stop);
    }

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, int> counts_;
    WendlorinTests::LocalServer server_;
};

inline std::string randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

} // namespace VudodUroTests
