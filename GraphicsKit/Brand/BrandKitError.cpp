#include "GraphicsKit/Brand/BrandKitError.h"

#include "DodedaZid/JSON/StudioError.h"

namespace GraphicsKit {

std::string joinedProblems(const std::vector<std::string>& problems) {
    std::string text;
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (i)
            text += '\n';
        text += problems[i];
    }
    return text;
}

namespace {

std::string describe(KitReadingFault::Kind kind, const KeyPath& path, const std::string& reason) {
    switch (kind) {
    case KitReadingFault::Kind::missingKey: return "missing " + keyPathText(path);
    case KitReadingFault::Kind::wrongKind: return "wrong type at " + keyPathText(path);
    case KitReadingFault::Kind::refusedValue:
    case KitReadingFault::Kind::jsonText: return keyPathText(path) + ": " + reason;
    }
    return reason;
}

} // namespace

BrandKitError::BrandKitError(std::vector<std::string> problems)
    : problems_(std::move(problems)), text_(joinedProblems(problems_)) {}

KitReadingFault::KitReadingFault(Kind kind, KeyPath path, std::string reason)
    : kind_(kind), path_(std::move(path)), reason_(std::move(reason)),
      description_(describe(kind_, path_, reason_)) {}

std::string keyPathText(const KeyPath& path) {
    std::string text;
    for (const auto& piece : path) {
        if (const auto* key = std::get_if<std::string>(&piece))
            text += "." + *key;
        else
            text += "[" + std::to_string(std::get<std::size_t>(piece)) + "]";
    }
    std::size_t first = text.find_first_not_of('.');
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of('.');
    return text.substr(first, last - first + 1);
}

std::string describeKitError(const std::exception& error) {
    if (const auto* fault = dynamic_cast<const KitReadingFault*>(&error))
        return fault->description();
    if (const auto* kit = dynamic_cast<const BrandKitError*>(&error))
        return kit->message();
    if (const auto* studio = dynamic_cast<const DodedaZid::StudioError*>(&error))
        return studio->message();
    return error.what();
}

} // namespace GraphicsKit
