#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/SceneRules.h"
#include "DodedaZid/Project/ProjectMaintenance.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/UserFolders.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace DodedaZid::ProjectMaintenance {

namespace {

constexpr std::int64_t documentLimit = ProjectFiles::textLimit;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

// The tutorial folder in standard form: "~" expanded, "." and empty components removed,
// ".." resolved, no trailing "/".
std::string standardRoot(const std::string& folder) {
    std::string expanded = folder;
    if (expanded == "~" || startsWith(expanded, "~/"))
        expanded = PlatformKit::homeFolder().string() + expanded.substr(1);
    std::string standard = std::filesystem::absolute(expanded).lexically_normal().string();
    while (standard.size() > 1 && standard.back() == '/')
        standard.pop_back();
    return standard;
}

// One planning run: the inventory and what the run has read and decided so far.
class Planner {
public:
    explicit Planner(std::string root) : root_(std::move(root)) {}

    Plan plan();

private:
    bool isFile(const std::string& path) const { return byPath_.count(path) != 0; }

    const JSONValue* read(const std::string& path) {
        if (auto cached = cache_.find(path); cached != cache_.end())
            return &cached->second;
        const auto file = byPath_.find(path);
        if (file == byPath_.end())
            return nullptr;
        if (file->second->bytes > documentLimit)
            throw StudioError("Project JSON is too large: " + path);
        JSONValue value;
        try {
            value = JSONParser::parse(PlatformKit::readRegularFile(root_ + "/" + path, documentLimit));
        } catch (const std::exception&) {
            throw StudioError("Repair invalid JSON before pruning: " + path);
        }
        return &cache_.emplace(path, std::move(value)).first->second;
    }

    JSONValue readOrNull(const std::string& path) {
        const JSONValue* value = read(path);
        return value ? *value : JSONValue(nullptr);
    }

    void mark(const std::string& path) {
        if (!isFile(path) || !kept_.insert(path).second)
            return;
        queue_.push_back(path);
    }

    void folder(const std::string& prefix) {
        if (!expanded_.insert(prefix).second)
            return;
        if (auto listed = index_.find(prefix); listed != index_.end())
            for (const auto& path : listed->second)
                mark(path);
    }

    std::optional<std::string> package(const std::string& path) const {
        for (const auto& package : packages_)
            if (startsWith(path, package))
                return package;
        return std::nullopt;
    }

    void visit(const JSONValue& value) {
        if (const auto* object = value.objectValue()) {
            for (const auto& [key, member] : *object) {
                mark(key);
                visit(member);
            }
        } else if (const auto* array = value.arrayValue()) {
            for (const auto& element : *array)
                visit(element);
        } else if (const auto* text = value.stringValue()) {
            mark(*text);
            if (text->find('/') != std::string::npos && text->find("..") == std::string::npos) {
                std::string prefix = *text;
                if (prefix.back() == '/')
                    prefix.pop_back();
                folder(prefix + "/");
            }
        }
    }

    void scenes();
    void exports();
    void follow(const std::string& path);

    std::string root_;
    std::vector<File> files_;
    std::unordered_map<std::string, const File*> byPath_;
    std::unordered_map<std::string, std::vector<std::string>> index_;
    std::unordered_map<std::string, JSONValue> cache_;
    std::vector<std::string> packages_;
    std::unordered_set<std::string> candidates_;
    std::unordered_set<std::string> kept_;
    std::unordered_set<std::string> expanded_;
    std::deque<std::string> queue_;
};

void Planner::scenes() {
    for (const auto& file : files_) {
        if (!matches(file.path, "^scenes/[^/]+/scene.json$"))
            continue;
        const Scene scene = Domain::scene(readOrNull(file.path));
        const std::string takePrefix = "scenes/" + scene.id + "/takes/";
        std::vector<Take> takes;
        for (const auto& other : files_) {
            if (!startsWith(other.path, takePrefix) || !endsWith(other.path, ".json"))
                continue;
            Take take = Domain::take(readOrNull(other.path));
            if (take.sceneId != scene.id || other.path != takePrefix + take.id + ".json")
                throw StudioError("Take identity mismatch");
            takes.push_back(std::move(take));
        }
        const auto selected = Domain::sceneTake(takes, scene);
        if (scene.selectedTakeId && !scene.selectedTakeId->empty() && !selected)
            throw StudioError("Selected recording is missing for " + scene.title);
        if (!takes.empty() && !selected)
            throw StudioError("Select a recording before pruning " + scene.title);
        for (const auto& take : takes) {
            const std::string record = takePrefix + take.id + ".json";
            if (selected && take.id == selected->id) {
                if (!isFile(take.path))
                    throw StudioError("Selected recording file is missing: " + take.path);
                mark(record);
                mark(take.path);
                if (const auto owner = package(take.path))
                    folder(*owner);
                continue;
            }
            candidates_.insert(record);
            if (const auto owner = package(take.path)) {
                for (const auto& other : files_)
                    if (startsWith(other.path, *owner))
                        candidates_.insert(other.path);
            } else if (matches(take.path, "\\.(mov|mp4|m4v|webm|mkv)$", true)) {
                candidates_.insert(take.path);
            }
        }
        if (!isFile(".studio/scenes/" + scene.id + ".json"))
            folder("voices/" + scene.id + "/");
    }
}

void Planner::exports() {
    const JSONValue* state = read(".studio/state.json");
    const JSONValue* exports = state ? (*state)["exports"] : nullptr;
    const JSONObject* recorded = exports ? exports->objectValue() : nullptr;
    const auto truthy = [](const JSONValue* value) { return value && value->isTruthy(); };
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"video", "tutorial"}, {"review", "review"}, {"wav", "narration"}};
    for (const auto& [key, prefix] : kinds) {
        bool isRecorded = false;
        if (recorded) {
            isRecorded = truthy(recorded->get(key));
            if (key == "wav")
                for (const std::string owner : {"video", "review"})
                    if (const JSONValue* export_ = recorded->get(owner);
                        export_ && export_->isObject() && truthy((*export_)["wavPath"]))
                        isRecorded = true;
        }
        if (isRecorded)
            continue;
        const File* newest = nullptr;
        for (const auto& file : files_) {
            if (!matches(file.path, "^output/" + prefix + "-[^/]+\\.(mp4|webm|mov|wav)$"))
                continue;
            // Newest first; equal times by path, and files_ is in path order already.
            if (!newest || file.modified > newest->modified)
                newest = &file;
        }
        if (newest)
            mark(newest->path);
    }
}

void Planner::follow(const std::string& path) {
    if (const auto owner = package(path))
        folder(*owner);
    mark(path + ".audit.json");
    const std::string sidecar = replacing(path, "\\.(wav|mp3)$", ".json", true);
    if (sidecar != path)
        mark(sidecar);
    const File& file = *byPath_.at(path);
    if (matches(path, "\\.(md|html|css)$") && file.bytes <= documentLimit) {
        std::string text;
        try {
            text = PlatformKit::fromUTF16(PlatformKit::toUTF16(PlatformKit::readRegularFile(root_ + "/" + path, documentLimit)));
        } catch (const std::exception&) {
            // A document that cannot be read refers to nothing.
        }
        const std::string base = posixDirname(path);
        for (const auto& reference : references(text)) {
            mark(reference);
            mark(posixNormalize(base + "/" + reference));
        }
    }
    if (endsWith(path, ".json") && !startsWith(path, ".history/") &&
        !startsWith(path, ".studio/schedules/")) {
        const JSONValue* value = read(path);
        if (!value)
            return;
        if (value->isObject() && (path == ".studio/state.json" || startsWith(path, ".studio/scenes/"))) {
            JSONObject copy = *value->objectValue();
            copy.remove(path == ".studio/state.json" ? "media" : "proxies");
            visit(JSONValue(std::move(copy)));
        } else {
            visit(*value);
        }
    }
}

Plan Planner::plan() {
    files_ = inventory(root_);
    for (const auto& file : files_) {
        byPath_.emplace(file.path, &file);
        for (auto slash = file.path.find('/'); slash != std::string::npos;
             slash = file.path.find('/', slash + 1))
            index_[file.path.substr(0, slash + 1)].push_back(file.path);
    }

    const Tutorial tutorial = Domain::tutorial(readOrNull("tutorial.json"));

    for (const auto& file : files_)
        if (startsWith(file.path, "source/") && endsWith(file.path, "/adapter-import.json"))
            packages_.push_back(
                file.path.substr(0, file.path.size() - std::string_view("adapter-import.json").size()));

    scenes();

    for (const auto& id : tutorial.sceneOrder)
        if (!isFile("scenes/" + id + "/scene.json"))
            throw StudioError("Missing scene " + id);

    for (const auto& file : files_) {
        if (matches(file.path, "^(output|voices|\\.history)/") ||
            matches(file.path, "^analysis/[^/]+/proxy-"))
            candidates_.insert(file.path);
        if (startsWith(file.path, ".studio/server-recovery/") && endsWith(file.path, ".json"))
            throw StudioError("Open the project to recover its interrupted save before pruning.");
    }

    for (const auto& file : files_)
        if (matches(file.path,
                    "^output/(captions\\.(srt|vtt)|caption-timing.json|chapters.txt|youtube-(title|"
                    "description|tags)\\.(txt|md))$"))
            mark(file.path);

    exports();

    for (const auto& file : files_)
        if (!candidates_.count(file.path))
            mark(file.path);

    while (!queue_.empty()) {
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        follow(path);
    }

    Plan result;
    result.root = root_;
    std::string lines;
    for (const auto& file : files_) {
        lines += file.path;
        lines += '\0';
        lines += file.stamp;
        lines += '\n';
        if (candidates_.count(file.path) && !kept_.count(file.path))
            result.files.push_back({file.path, file.bytes});
    }
    lines += "--";
    for (const auto& entry : result.files)
        lines += "\n" + entry.path;
    result.keptFiles = static_cast<std::int64_t>(files_.size() - result.files.size());
    result.token = sha256Hex(lines);
    return result;
}

} // namespace

std::int64_t Plan::bytes() const {
    std::int64_t total = 0;
    for (const auto& entry : files)
        total += entry.bytes;
    return total;
}

Plan prunePlan(const std::string& folder) {
    return Planner(standardRoot(folder)).plan();
}

} // namespace DodedaZid::ProjectMaintenance
