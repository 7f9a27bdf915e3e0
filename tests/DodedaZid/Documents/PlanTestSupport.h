#pragma once
// A small valid plan and teaching brief, as an agent gives them to the project init tool,
// for the tests of the plan checks, the documents built from a plan and the creation.
#include "DodedaZid/Documents/ProjectInitNeighbours.h"

#include "DocumentsTestSupport.h"

namespace DodedaZid::DocumentsTests {

inline JSONValue validBrief() {
    return parse(R"({
      "version": 1,
      "audience": "Office staff who send the monthly figures",
      "priorKnowledge": "Opening a report in the app",
      "outcome": "A PDF of the monthly report",
      "visibleProof": "The exported PDF open beside the report",
      "prerequisites": ["A signed-in account"],
      "automatic": [],
      "setup": [],
      "optional": ["Choosing the paper size"],
      "outOfScope": ["Scheduling reports"],
      "kind": "how-to",
      "kindReason": "The viewer follows one task step by step.",
      "startsFrom": "The dashboard after signing in",
      "route": "Reports in the sidebar"
    })");
}

inline JSONValue validPlan() {
    JSONObject plan{{"title", "Export a report as PDF"},
                    {"goal", "Send the monthly report as a PDF"},
                    {"teachingBrief", validBrief()},
                    {"scenes", parse(R"([
                      {"title": "Open the report", "instructions": "Open Reports and choose March.",
                       "narration": ["Open the March report from Reports."]},
                      {"title": "Export it", "instructions": "Choose Export, then PDF.",
                       "narration": ["Choose Export and then PDF.", {"text": "The PDF opens right away."}],
                       "steps": [{"what": "Export menu", "do": "click", "target": {"text": "Export"}, "line": 1}]}
                    ])")}};
    return plan;
}

// Installs neighbour operations for the life of the value, and none again afterwards.
class InstalledNeighbours {
public:
    explicit InstalledNeighbours(ProjectInit::Neighbours operations) {
        ProjectInit::install(std::move(operations));
    }
    ~InstalledNeighbours() { ProjectInit::install({}); }
    InstalledNeighbours(const InstalledNeighbours&) = delete;
    InstalledNeighbours& operator=(const InstalledNeighbours&) = delete;
};

} // namespace DodedaZid::DocumentsTests
