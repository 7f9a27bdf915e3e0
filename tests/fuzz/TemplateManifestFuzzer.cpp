// The reader of a web template package's template.json and the package's rules: text is
// refused with a reading fault or read, and a description read is checked as the
// description of a package folder that holds index.html, refused only with a template
// error.
#include "tests/fuzz/FuzzSupport.h"

#include "GraphicsKit/Brand/BrandKitError.h"
#include "GraphicsKit/Templates/TemplatePackage.h"

#include <fstream>

using GraphicsKit::TemplateManifest;
using GraphicsKit::TemplatePackage;

namespace {

const std::filesystem::path& package() {
    static const std::filesystem::path folder = [] {
        auto made = WendlorinFuzz::temporaryFolder("template");
        std::ofstream(made / "index.html") << "<html></html>";
        return made;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<TemplateManifest> manifest;
    try {
        manifest.emplace(TemplateManifest::decode(WendlorinFuzz::text(data, size)));
    } catch (const GraphicsKit::KitReadingFault&) {
        return 0;
    }
    try {
        TemplatePackage(package(), *manifest).validate();
    } catch (const GraphicsKit::TemplateError& error) {
        WendlorinFuzz::require(!error.problems().empty(), "a refusal without a problem");
    }
    return 0;
}
