#pragma once
// Where new ids get their UUID texts. Every maker of ids takes the source as its `ids`
// argument, so the running system draws random UUIDs while a caller that needs the same
// document content on every run passes a counting source.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace DodedaZid {

class UUIDSource {
public:
    virtual ~UUIDSource() = default;
    // A UUID in its 36-character text form.
    virtual std::string randomUUID() = 0;
};

// Random version 4 UUIDs in lower case.
class SystemUUIDSource final : public UUIDSource {
public:
    // The one process-wide instance.
    static SystemUUIDSource& shared();
    std::string randomUUID() override;
};

// Repeatable UUIDs: the counter's low 32 bits as eight hexadecimal digits followed by
// "-0000-4000-8000-000000000000"; the first call gives the start value.
class SequentialUUIDSource final : public UUIDSource {
public:
    explicit SequentialUUIDSource(std::int64_t start) : counter_(start) {}
    std::string randomUUID() override;

private:
    std::mutex lock_;
    std::int64_t counter_;
};

namespace Domain {

// A new id: the kind word, "-" and the first 12 characters of the source's next UUID.
std::string uuid(std::string_view prefix, UUIDSource& ids);

} // namespace Domain

} // namespace DodedaZid
