// The schema of a take record.
#include "DodedaZid/Validation/SchemaTexts.h"

namespace DodedaZid::SchemaTexts {

const std::string_view take = R"schema({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "$id": "https://wendlorin.orvistrand.com/schema/v2/take.schema.json",
  "title": "take",
  "type": "object",
  "properties": {
    "version": {"const": 2},
    "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
    "sceneId": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
    "status": {"enum": ["recording", "complete", "failed"]},
    "path": {"type": "string", "format": "project-path", "maxLength": 1000},
    "inputKey": {"anyOf": [{"type": "null"}, {"type": "string", "pattern": "^[0-9a-f]{64}$"}]},
    "capturedAt": {"type": "string", "maxLength": 100},
    "timeline": {"const": "recorded-media"},
    "actionOnly": {"type": "boolean"},
    "openingReadySeconds": {"anyOf": [{"type": "null"}, {"type": "number", "minimum": 0, "maximum": 86400}]},
    "resultReadySeconds": {"anyOf": [{"type": "null"}, {"type": "number", "minimum": 0, "maximum": 86400}]},
    "startingState": {"type": "string", "maxLength": 8000},
    "endingState": {"type": "string", "maxLength": 8000},
    "events": {
      "type": "array",
      "maxItems": 10000,
      "items": {
        "type": "object",
        "properties": {
          "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
          "seconds": {"type": "number", "minimum": 0, "maximum": 86400},
          "type": {"enum": ["action", "state", "verified", "checkpoint"]},
          "label": {"type": "string", "maxLength": 2000},
          "holdable": {"type": "boolean"},
          "cursor": {
            "anyOf": [
              {"type": "null"},
              {
                "type": "object",
                "properties": {
                  "x": {"type": "number", "minimum": 0, "maximum": 100000},
                  "y": {"type": "number", "minimum": 0, "maximum": 100000},
                  "space": {"const": "video-pixels"}
                },
                "required": ["x", "y", "space"],
                "additionalProperties": false
              }
            ]
          }
        },
        "required": ["id", "seconds", "type", "label", "holdable"],
        "additionalProperties": false
      }
    },
    "notes": {"type": "string", "maxLength": 20000}
  },
  "required": [
    "version", "id", "sceneId", "status", "path", "inputKey", "capturedAt", "timeline", "actionOnly",
    "openingReadySeconds", "resultReadySeconds", "startingState", "endingState", "events", "notes"
  ],
  "additionalProperties": false
})schema";

} // namespace DodedaZid::SchemaTexts
