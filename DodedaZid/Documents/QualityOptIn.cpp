#include "DodedaZid/Documents/QualityOptIn.h"

#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/Documents/ProjectValidation.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/QualityContract.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/Project/ProjectWriter.h"

namespace DodedaZid::QualityOptIn {

JSONObject enable(const std::string& folder, const std::function<void()>& afterRead) {
    const std::string root = ProjectDisk::resolved(folder);
    ProjectValidation::run(root).require();
    return ProjectDisk::withProjectLock(root, ProjectDisk::lockTimeoutSeconds, [&] {
        const std::string file = root + "/tutorial.json";
        const std::string before = ProjectDisk::read(file);
        JSONValue document = JSONParser::parse(before);
        JSONObject* tutorial = document.objectValue();
        if (!tutorial)
            throw StudioError("tutorial.json must be an object");
        if (const JSONValue* present = tutorial->get("quality"))
            return JSONObject{{"status", "present"}, {"quality", *present}};

        tutorial->set("quality", QualityContract().json());
        try {
            Domain::tutorial(document);
        } catch (const StudioError& error) {
            throw StudioError("tutorial.json: " + error.message());
        }
        if (afterRead)
            afterRead();
        // A writer that does not take the lock may have changed the file meanwhile.
        if (ProjectDisk::read(file) != before)
            throw StudioError("tutorial.json changed while enabling quality; retry");

        // The project is checked with the new text before it is written, so a refused
        // change never reaches the disk.
        const std::string written = ProjectWriter::jsonText(document);
        ProjectValidation::runReplacing(root, "tutorial.json", written).require();
        ProjectWriter::write(ProjectFiles(root), "tutorial.json", written, false);
        return JSONObject{{"status", "enabled"},
                          {"quality", *tutorial->get("quality")},
                          {"next",
                           "Run picture analysis for takes imported before this change, then the production "
                           "report."}};
    });
}

} // namespace DodedaZid::QualityOptIn
