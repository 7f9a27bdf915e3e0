// The schema of a scene document. The recording plan ("steps", "start", "take") is added in code (NativeSchemaAdditions::scene).
#include "DodedaZid/Validation/SchemaTexts.h"

namespace DodedaZid::SchemaTexts {

const std::string_view scene = R"schema({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "$id": "https://wendlorin.orvistrand.com/schema/v2/scene.schema.json",
  "title": "scene",
  "type": "object",
  "properties": {
    "version": {"const": 2},
    "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
    "revision": {"type": "integer", "minimum": 1, "maximum": 1000000000},
    "title": {"type": "string", "maxLength": 300},
    "instructions": {
      "type": "string",
      "maxLength": 20000,
      "description": "What is done on screen (recording actions and instructions), kept apart from the narration's text."
    },
    "fixture": {
      "type": "object",
      "properties": {
        "path": {"type": "string", "maxLength": 4000},
        "entry": {"type": "string", "maxLength": 1000},
        "reset": {"type": "string", "maxLength": 12000}
      },
      "required": ["path", "entry", "reset"],
      "additionalProperties": false,
      "description": "The same shape as the tutorial's fixture."
    },
    "requiredState": {"type": "string", "maxLength": 8000},
    "resultState": {"type": "string", "maxLength": 8000},
    "enabled": {"type": "boolean"},
    "silent": {"type": "boolean"},
    "selectedTakeId": {
      "anyOf": [
        {"type": "null"},
        {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
      ]
    },
    "range": {
      "type": "object",
      "properties": {
        "startSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
        "endSeconds": {"anyOf": [{"type": "null"}, {"type": "number", "minimum": 0, "maximum": 86400}]},
        "startOrigin": {"enum": ["auto"]},
        "endOrigin": {"enum": ["auto"]}
      },
      "required": ["startSeconds", "endSeconds"],
      "additionalProperties": false
    },
    "narration": {
      "type": "array",
      "maxItems": 1000,
      "items": {
        "type": "object",
        "properties": {
          "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
          "text": {
            "type": "string",
            "maxLength": 24000,
            "description": "The one current spoken script of the part, shared by the plan, the script and the voice recording; there is no separate planned or final copy."
          },
          "anchor": {
            "anyOf": [
              {"type": "null"},
              {
                "type": "object",
                "properties": {
                  "type": {"const": "source"},
                  "seconds": {"type": "number", "minimum": 0, "maximum": 86400}
                },
                "required": ["type", "seconds"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "type": {"const": "output"},
                  "seconds": {"type": "number", "minimum": 0, "maximum": 86400}
                },
                "required": ["type", "seconds"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "type": {"const": "event"},
                  "eventId": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "offsetSeconds": {"type": "number", "minimum": -86400, "maximum": 86400},
                  "word": {
                    "type": "string",
                    "maxLength": 80,
                    "minLength": 1,
                    "description": "A word of the part: the offset is where that word lands, not where the part starts."
                  },
                  "occurrence": {
                    "type": "integer",
                    "minimum": 1,
                    "maximum": 50,
                    "description": "Which time the part says the word; 1 (the default) is the first."
                  }
                },
                "required": ["type", "eventId", "offsetSeconds"],
                "additionalProperties": false
              }
            ]
          },
          "removed": {"type": "boolean"},
          "holdsResult": {
            "type": "boolean",
            "description": "The part describes its action's result: in a fitted scene the next action (its pointer, or a key it presses) waits until the part has been said."
          },
          "cues": {
            "type": "array",
            "maxItems": 8,
            "items": {
              "type": "object",
              "properties": {
                "eventId": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                "word": {
                  "type": "string",
                  "maxLength": 80,
                  "minLength": 1,
                  "description": "A word of the part, said after the anchor's word and after the words of the cues before it."
                },
                "occurrence": {
                  "type": "integer",
                  "minimum": 1,
                  "maximum": 50,
                  "description": "Which time the part says the word; 1 (the default) is the first."
                },
                "offsetSeconds": {
                  "type": "number",
                  "minimum": -600,
                  "maximum": 600,
                  "description": "Where the word lands from the moment the event is shown; negative is before it; default 0."
                }
              },
              "required": ["eventId", "word"],
              "additionalProperties": false
            },
            "description": "Further words of the part, each on a moment of the selected take, in the order the part says them: in a fitted scene the picture waits before each cue's action until its word is said."
          },
          "audioPath": {
            "anyOf": [{"type": "null"}, {"type": "string", "format": "project-path", "maxLength": 1000}]
          },
          "voiceId": {"anyOf": [{"type": "null"}, {"type": "string", "maxLength": 160}]}
        },
        "required": ["id", "text", "anchor", "removed", "audioPath"],
        "additionalProperties": false
      }
    },
    "edit": {
      "type": "object",
      "properties": {
        "mode": {"enum": ["fit", "manual"]},
        "openingHoldSeconds": {"type": "number", "minimum": 0, "maximum": 120},
        "endingHoldSeconds": {"type": "number", "minimum": 0, "maximum": 120},
        "speechLeadSeconds": {"type": "number", "minimum": 0, "maximum": 30},
        "speechGapSeconds": {"type": "number", "minimum": 0, "maximum": 10},
        "maxHoldSeconds": {"type": "number", "minimum": 0, "maximum": 600},
        "allowLongHolds": {"type": "boolean"},
        "openingFrameSeconds": {"anyOf": [{"type": "null"}, {"type": "number", "minimum": 0, "maximum": 86400}]},
        "endingFrameSeconds": {"anyOf": [{"type": "null"}, {"type": "number", "minimum": 0, "maximum": 86400}]},
        "holds": {
          "type": "array",
          "maxItems": 1000,
          "items": {
            "type": "object",
            "properties": {
              "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
              "atSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
              "durationSeconds": {"type": "number", "minimum": 0, "maximum": 600},
              "frameSeconds": {"anyOf": [{"type": "null"}, {"type": "number", "minimum": 0, "maximum": 86400}]},
              "origin": {"enum": ["auto"]}
            },
            "required": ["id", "atSeconds", "durationSeconds", "frameSeconds"],
            "additionalProperties": false
          }
        },
        "cuts": {
          "type": "array",
          "maxItems": 1000,
          "items": {
            "type": "object",
            "properties": {
              "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
              "startSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
              "endSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
              "action": {"enum": ["remove", "keep", "freeze", "trim"]},
              "origin": {"enum": ["auto"]}
            },
            "required": ["id", "startSeconds", "endSeconds", "action"],
            "additionalProperties": false
          }
        },
        "shots": {
          "type": "array",
          "maxItems": 5000,
          "items": {
            "oneOf": [
              {
                "type": "object",
                "properties": {
                  "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "type": {"const": "play"},
                  "startSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
                  "endSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
                  "removed": {"type": "boolean"},
                  "speed": {
                    "type": "number",
                    "minimum": 1,
                    "maximum": 16,
                    "description": "An optional speed-up: the shot's output frames are max(1, round((end - start) * fps / speed)), and frame k shows start + k * (end - start) / frames."
                  },
                  "take": {
                    "type": "string",
                    "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$",
                    "maxLength": 80,
                    "description": "The take this shot shows when the scene uses several; its times are in that take's seconds. Absent: the selected take."
                  }
                },
                "required": ["id", "type", "startSeconds", "endSeconds"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "type": {"const": "hold"},
                  "atSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
                  "durationSeconds": {"type": "number", "minimum": 0.00001, "maximum": 600},
                  "removed": {"type": "boolean"},
                  "take": {
                    "type": "string",
                    "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$",
                    "maxLength": 80,
                    "description": "The take this shot shows when the scene uses several; its times are in that take's seconds. Absent: the selected take."
                  }
                },
                "required": ["id", "type", "atSeconds", "durationSeconds"],
                "additionalProperties": false
              }
            ]
          }
        },
        "omittedNarration": {
          "type": "array",
          "maxItems": 1000,
          "items": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
        },
        "speed": {
          "type": "array",
          "maxItems": 1000,
          "items": {
            "type": "object",
            "properties": {
              "startSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
              "endSeconds": {"type": "number", "minimum": 0, "maximum": 86400},
              "speed": {"type": "number", "minimum": 1, "maximum": 16},
              "origin": {"enum": ["auto"]}
            },
            "required": ["startSeconds", "endSeconds", "speed"],
            "additionalProperties": false
          },
          "description": "Optional authored fit-mode speed-ups in source seconds, applied before the narration is placed."
        },
        "speedRampSeconds": {
          "type": "number",
          "minimum": 0,
          "maximum": 2,
          "description": "How long this scene's speed-ups (speed spans and sped-up waits) ease in and out, in seconds of the video on each side. Absent: the quality contract's, else 0.3 s; 0: no easing."
        }
      },
      "required": [
        "mode", "openingHoldSeconds", "endingHoldSeconds", "speechLeadSeconds", "speechGapSeconds",
        "allowLongHolds", "openingFrameSeconds", "endingFrameSeconds", "holds", "cuts", "shots"
      ],
      "additionalProperties": false
    },
    "notes": {"type": "string", "maxLength": 20000},
    "kind": {
      "enum": ["recording", "title"],
      "description": "Absent means recording. A title scene has no take: its picture is graphic."
    },
    "graphic": {
      "type": "object",
      "properties": {
        "template": {
          "type": "string",
          "pattern": "^[a-z0-9][a-z0-9-]{0,63}$",
          "maxLength": 64,
          "description": "A built-in template (panel, title, end, lower-third, list, logos; for a title scene's graphic also thumbnail: the tutorial's thumbnail coming in), which the brand may draw with its own package, or the id of a template package in the project's templates/ folder or among the brand's templates."
        },
        "fields": {
          "type": "object",
          "description": "A template package's own fields, by the names that its template.json gives; the shared fields reach it under their own names."
        },
        "heading": {"type": "string", "maxLength": 200},
        "lines": {
          "type": "array",
          "maxItems": 3,
          "items": {"type": "string", "maxLength": 120},
          "description": "One to three title-box lines."
        },
        "kicker": {"type": "string", "maxLength": 120},
        "note": {"type": "string", "maxLength": 200},
        "url": {"type": "string", "maxLength": 200},
        "items": {
          "type": "array",
          "maxItems": 12,
          "items": {
            "type": "object",
            "properties": {
              "text": {"type": "string", "maxLength": 120},
              "at": {"type": "number", "minimum": 0, "maximum": 600}
            },
            "required": ["text"],
            "additionalProperties": false
          }
        },
        "rows": {
          "type": "array",
          "maxItems": 3,
          "items": {
            "type": "object",
            "properties": {
              "items": {
                "type": "array",
                "maxItems": 6,
                "items": {
                  "type": "object",
                  "properties": {
                    "name": {"type": "string", "maxLength": 80},
                    "path": {
                      "type": "string",
                      "maxLength": 20000,
                      "description": "SVG path data on a 24 × 24 view box, in the simple-icons format."
                    },
                    "color": {"type": "string", "pattern": "^#[0-9A-Fa-f]{6}$", "maxLength": 7},
                    "at": {"type": "number", "minimum": 0, "maximum": 600},
                    "outAt": {"type": "number", "minimum": 0, "maximum": 600}
                  },
                  "required": ["name", "path"],
                  "additionalProperties": false
                }
              },
              "at": {"type": "number", "minimum": 0, "maximum": 600},
              "outAt": {"type": "number", "minimum": 0, "maximum": 600},
              "y": {"type": "number", "minimum": 0, "maximum": 1620}
            },
            "required": ["items"],
            "additionalProperties": false
          }
        },
        "title": {"type": "string", "maxLength": 120},
        "chips": {
          "type": "array",
          "maxItems": 5,
          "items": {
            "type": "object",
            "properties": {
              "text": {"type": "string", "maxLength": 80},
              "at": {"type": "number", "minimum": 0, "maximum": 600}
            },
            "required": ["text"],
            "additionalProperties": false
          }
        },
        "pace": {
          "type": "number",
          "minimum": 0.5,
          "maximum": 3,
          "description": "Animation pace multiplier; 1 is the thumbnail-template timing, higher is slower."
        },
        "size": {
          "type": "number",
          "minimum": 60,
          "maximum": 320,
          "description": "Title-box font size in design pixels, reduced automatically to fit."
        },
        "exit": {"type": "boolean", "description": "Animate out at the end of the graphic."},
        "logo": {"enum": ["small", "large"]},
        "position": {
          "enum": ["left", "right", "top-left", "top-right"],
          "description": "Lower third: left or right at the bottom, or top-left or top-right when the footage's controls are at the bottom."
        },
        "scrim": {"type": "boolean"},
        "headingAt": {"type": "number", "minimum": 0, "maximum": 600},
        "headingOutAt": {"type": "number", "minimum": 0, "maximum": 600},
        "titleAt": {"type": "number", "minimum": 0, "maximum": 600},
        "durationSeconds": {
          "type": "number",
          "minimum": 0.5,
          "maximum": 600,
          "description": "The picture's minimum length; the narration and the ending hold extend it."
        },
        "background": {
          "type": "object",
          "properties": {
            "type": {"enum": ["brand", "color", "image"]},
            "color": {"type": "string", "pattern": "^#[0-9A-Fa-f]{6}$", "maxLength": 7},
            "path": {"type": "string", "format": "project-path", "maxLength": 1000},
            "dim": {"type": "number", "minimum": 0, "maximum": 1},
            "blur": {"type": "number", "minimum": 0, "maximum": 60}
          },
          "required": ["type"],
          "additionalProperties": false
        }
      },
      "required": ["template", "durationSeconds"],
      "additionalProperties": false,
      "description": "The picture of a title scene: a brand template drawn over its background."
    },
    "overlays": {
      "type": "array",
      "maxItems": 50,
      "items": {
        "type": "object",
        "properties": {
          "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
          "template": {
            "type": "string",
            "pattern": "^[a-z0-9][a-z0-9-]{0,63}$",
            "maxLength": 64,
            "description": "A built-in template (panel, title, end, lower-third, list, logos; for a title scene's graphic also thumbnail: the tutorial's thumbnail coming in), which the brand may draw with its own package, or the id of a template package in the project's templates/ folder or among the brand's templates."
          },
          "fields": {
            "type": "object",
            "description": "A template package's own fields, by the names that its template.json gives; the shared fields reach it under their own names."
          },
          "heading": {"type": "string", "maxLength": 200},
          "lines": {
            "type": "array",
            "maxItems": 3,
            "items": {"type": "string", "maxLength": 120},
            "description": "One to three title-box lines."
          },
          "kicker": {"type": "string", "maxLength": 120},
          "note": {"type": "string", "maxLength": 200},
          "url": {"type": "string", "maxLength": 200},
          "items": {
            "type": "array",
            "maxItems": 12,
            "items": {
              "type": "object",
              "properties": {
                "text": {"type": "string", "maxLength": 120},
                "at": {"type": "number", "minimum": 0, "maximum": 600}
              },
              "required": ["text"],
              "additionalProperties": false
            }
          },
          "rows": {
            "type": "array",
            "maxItems": 3,
            "items": {
              "type": "object",
              "properties": {
                "items": {
                  "type": "array",
                  "maxItems": 6,
                  "items": {
                    "type": "object",
                    "properties": {
                      "name": {"type": "string", "maxLength": 80},
                      "path": {
                        "type": "string",
                        "maxLength": 20000,
                        "description": "SVG path data on a 24 × 24 view box, in the simple-icons format."
                      },
                      "color": {"type": "string", "pattern": "^#[0-9A-Fa-f]{6}$", "maxLength": 7},
                      "at": {"type": "number", "minimum": 0, "maximum": 600},
                      "outAt": {"type": "number", "minimum": 0, "maximum": 600}
                    },
                    "required": ["name", "path"],
                    "additionalProperties": false
                  }
                },
                "at": {"type": "number", "minimum": 0, "maximum": 600},
                "outAt": {"type": "number", "minimum": 0, "maximum": 600},
                "y": {"type": "number", "minimum": 0, "maximum": 1620}
              },
              "required": ["items"],
              "additionalProperties": false
            }
          },
          "title": {"type": "string", "maxLength": 120},
          "chips": {
            "type": "array",
            "maxItems": 5,
            "items": {
              "type": "object",
              "properties": {
                "text": {"type": "string", "maxLength": 80},
                "at": {"type": "number", "minimum": 0, "maximum": 600}
              },
              "required": ["text"],
              "additionalProperties": false
            }
          },
          "pace": {
            "type": "number",
            "minimum": 0.5,
            "maximum": 3,
            "description": "Animation pace multiplier; 1 is the thumbnail-template timing, higher is slower."
          },
          "size": {
            "type": "number",
            "minimum": 60,
            "maximum": 320,
            "description": "Title-box font size in design pixels, reduced automatically to fit."
          },
          "exit": {"type": "boolean", "description": "Animate out at the end of the graphic."},
          "logo": {"enum": ["small", "large"]},
          "position": {
            "enum": ["left", "right", "top-left", "top-right"],
            "description": "Lower third: left or right at the bottom, or top-left or top-right when the footage's controls are at the bottom."
          },
          "scrim": {"type": "boolean"},
          "headingAt": {"type": "number", "minimum": 0, "maximum": 600},
          "headingOutAt": {"type": "number", "minimum": 0, "maximum": 600},
          "titleAt": {"type": "number", "minimum": 0, "maximum": 600},
          "start": {
            "anyOf": [
              {
                "type": "object",
                "properties": {
                  "type": {"const": "scene"},
                  "seconds": {"type": "number", "minimum": 0, "maximum": 14400}
                },
                "required": ["type", "seconds"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "type": {"const": "narration"},
                  "narrationId": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "offsetSeconds": {"type": "number", "minimum": -600, "maximum": 600},
                  "word": {
                    "type": "string",
                    "maxLength": 80,
                    "description": "An optional spoken word; the start follows its measured time (falling back to the narration's start)."
                  },
                  "occurrence": {"type": "integer", "minimum": 0, "maximum": 1000}
                },
                "required": ["type", "narrationId", "offsetSeconds"],
                "additionalProperties": false
              }
            ],
            "description": "The scene form's seconds are scene output seconds."
          },
          "durationSeconds": {"type": "number", "minimum": 0.3, "maximum": 600}
        },
        "required": ["id", "template", "start", "durationSeconds"],
        "additionalProperties": false
      },
      "description": "Brand graphics drawn over this scene at scene or narration times."
    },
    "pointer": {
      "enum": ["shown", "hidden"],
      "description": "hidden: the scene shows no pointer and no click rings, framed or shown whole; absent: shown."
    },
    "beatSeconds": {
      "type": "number",
      "minimum": 0.5,
      "maximum": 20,
      "description": "How long the scene lasts in the video, a promo's beat: most scenes of a promo share one short beat of about 2 s and a major moment lasts twice the beat; the words of the scene must fit it, and the first edit and the edit command that sets the beat make the scene last it."
    },
    "transition": {
      "type": "object",
      "properties": {
        "type": {
          "enum": [
            "cut", "fade", "dip", "wipe", "blur", "circle", "window", "stripes", "split", "blinds",
            "columns", "mosaic", "halftone", "blocks", "tiles", "letterbox", "sheet", "rings", "panel",
            "push", "zoom"
          ]
        },
        "durationSeconds": {"type": "number", "minimum": 0, "maximum": 5},
        "color": {"type": "string", "pattern": "^#[0-9A-Fa-f]{6}$", "maxLength": 7},
        "direction": {
          "enum": [
            "left", "right", "up", "down", "up-right", "up-left", "down-right", "down-left", "horizontal",
            "vertical"
          ],
          "description": "Each type takes its own directions, the first being its default: wipe, halftone and blocks any of the eight; stripes, split and blinds horizontal or vertical; columns down or up; sheet and push left, right, up or down."
        },
        "target": {
          "anyOf": [
            {"const": "pointer"},
            {
              "type": "object",
              "properties": {"action": {"type": "string", "maxLength": 200}},
              "required": ["action"],
              "additionalProperties": false
            },
            {
              "type": "object",
              "properties": {"rect": {"type": "array", "maxItems": 4, "items": {"type": "number"}}},
              "required": ["rect"],
              "additionalProperties": false
            },
            {
              "type": "object",
              "properties": {"point": {"type": "array", "maxItems": 2, "items": {"type": "number"}}},
              "required": ["point"],
              "additionalProperties": false
            }
          ],
          "description": "For circle, rings, window and zoom: what in the outgoing scene's last picture they open from or zoom through: \"pointer\" (its pointer at its end), an action's event id (that action's control, else where its pointer landed), a rect [x, y, width, height] or a point [x, y] in its recording's pixels. Absent: circle and rings start from the pointer at the end (else the middle), window and zoom from the last clicked control in view (else the middle third)."
        }
      },
      "required": ["type"],
      "additionalProperties": false,
      "description": "The transition into this scene from the previous included scene: drawn over the first frames of this scene, it never changes timing; the outgoing scene goes on moving under it."
    },
    "framing": {
      "type": "object",
      "properties": {
        "canvas": {
          "anyOf": [
            {"const": "brand"},
            {
              "type": "object",
              "properties": {
                "background": {
                  "anyOf": [
                    {"enum": ["brand", "blur"]},
                    {"type": "string", "pattern": "^#[0-9A-Fa-f]{6}$"},
                    {
                      "type": "object",
                      "properties": {
                        "gradient": {
                          "type": "array",
                          "maxItems": 6,
                          "items": {"type": "string", "pattern": "^#[0-9A-Fa-f]{6}$"}
                        },
                        "angle": {"type": "number", "minimum": -360, "maximum": 360}
                      },
                      "required": ["gradient"],
                      "additionalProperties": false
                    },
                    {
                      "type": "object",
                      "properties": {"image": {"type": "string", "maxLength": 4000}},
                      "required": ["image"],
                      "additionalProperties": false
                    }
                  ]
                },
                "padding": {"type": "number", "minimum": 0, "maximum": 0.25},
                "shadow": {"type": "boolean"},
                "fill": {
                  "type": "boolean",
                  "description": "No background: the recording fills the video without padding, rounded corners or shadow; the system's own window corners are painted with the colours beside them."
                }
              },
              "additionalProperties": false
            }
          ]
        },
        "cursor": {
          "type": "object",
          "properties": {
            "size": {"type": "number", "minimum": 0.5, "maximum": 3},
            "hideWhenIdle": {"type": "boolean"},
            "clickEffect": {"type": "boolean"},
            "smoothing": {"type": "number", "minimum": 0, "maximum": 1}
          },
          "additionalProperties": false,
          "description": "Each option absent: the brand's, else the recorder's look. smoothing softens the recorded path between clicks; 0 is as recorded."
        },
        "style": {
          "enum": ["calm", "lively", "promo"],
          "description": "The camera's pace, which the checks hold the framing to: calm (the default; views of about 1.2 s or longer, about 6 to 10 moves a minute), lively, or promo (short views from 0.6 s, quick glides, up to about 30 moves a minute)."
        },
        "motionBlur": {
          "anyOf": [{"type": "boolean"}, {"type": "number", "minimum": 0, "maximum": 1}],
          "description": "Motion blur during fast camera and pointer moves: false, true (a half-frame shutter, the default) or a shutter from 0 to 1."
        },
        "regions": {
          "type": "array",
          "maxItems": 100,
          "items": {
            "type": "object",
            "properties": {
              "event": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
              "role": {"enum": ["result"]},
              "rect": {"type": "array", "minItems": 4, "maxItems": 4, "items": {"type": "number"}},
              "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
            },
            "required": ["event", "role", "rect"],
            "additionalProperties": false
          },
          "description": "Regions declared for actions: role result is where an action's result shows, kept in view when it settles; rect is [x, y, width, height] in the take's recording pixels."
        },
        "shots": {
          "type": "array",
          "maxItems": 300,
          "items": {
            "type": "object",
            "properties": {
              "at": {
                "type": "object",
                "properties": {
                  "event": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100},
                  "offset": {"type": "number", "minimum": -600, "maximum": 600},
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
                },
                "required": ["event"],
                "additionalProperties": false,
                "description": "offset: seconds of the video from the moment the event is shown; negative is before it."
              },
              "view": {
                "anyOf": [
                  {"enum": ["canvas", "window"]},
                  {
                    "type": "object",
                    "properties": {
                      "rect": {
                        "type": "array",
                        "maxItems": 4,
                        "items": {"type": "number", "minimum": -100000, "maximum": 100000}
                      }
                    },
                    "required": ["rect"],
                    "additionalProperties": false
                  },
                  {
                    "type": "object",
                    "properties": {
                      "focus": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100}
                    },
                    "required": ["focus"],
                    "additionalProperties": false
                  }
                ]
              },
              "move": {"enum": ["cut", "glide", "fade"]},
              "duration": {"type": "number", "minimum": 0.1, "maximum": 5},
              "follow": {
                "enum": ["cursor", "caret", "work"],
                "description": "Pans the view after the pointer (cursor), the text caret while text is typed (caret, resting otherwise) or both (work: the caret while typing, the pointer the rest of the time)."
              },
              "sharpness": {
                "enum": ["sharp", "good", "enlarged", "close"],
                "description": "How far the view may enlarge its recording: sharp (one video pixel per recording pixel, the default), good (1.5), enlarged (2, soft) or close (3, soft: close-ups of typing and small controls)."
              }
            },
            "required": ["at", "view"],
            "additionalProperties": false
          }
        }
      },
      "required": ["shots"],
      "additionalProperties": false,
      "description": "The recording on a canvas, with shots keyed to the take's events."
    },
    "cameraEdits": {
      "type": "object",
      "properties": {
        "off": {
          "type": "array",
          "maxItems": 300,
          "items": {
            "type": "object",
            "properties": {
              "event": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100},
              "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
              "wide": {"type": "boolean"}
            },
            "required": ["event"],
            "additionalProperties": false
          },
          "description": "Automatic moves left out. event: an event that a shot of the automatic zoom is keyed to or focuses on. wide true: only the automatic move back to the whole recording keyed to the event is left out, so that the zoom before it holds; absent: the whole automatic zoom."
        },
        "shots": {
          "type": "array",
          "maxItems": 300,
          "items": {
            "type": "object",
            "properties": {
              "at": {
                "type": "object",
                "properties": {
                  "event": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100},
                  "offset": {"type": "number", "minimum": -600, "maximum": 600},
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
                },
                "required": ["event"],
                "additionalProperties": false,
                "description": "offset: seconds of the video from the moment the event is shown; negative is before it."
              },
              "view": {
                "anyOf": [
                  {"enum": ["canvas", "window"]},
                  {
                    "type": "object",
                    "properties": {
                      "rect": {
                        "type": "array",
                        "maxItems": 4,
                        "items": {"type": "number", "minimum": -100000, "maximum": 100000}
                      }
                    },
                    "required": ["rect"],
                    "additionalProperties": false
                  },
                  {
                    "type": "object",
                    "properties": {
                      "focus": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100}
                    },
                    "required": ["focus"],
                    "additionalProperties": false
                  }
                ]
              },
              "move": {"enum": ["cut", "glide", "fade"]},
              "duration": {"type": "number", "minimum": 0.1, "maximum": 5},
              "follow": {
                "enum": ["cursor", "caret", "work"],
                "description": "Pans the view after the pointer (cursor), the text caret while text is typed (caret, resting otherwise) or both (work: the caret while typing, the pointer the rest of the time)."
              },
              "sharpness": {
                "enum": ["sharp", "good", "enlarged", "close"],
                "description": "How far the view may enlarge its recording: sharp (one video pixel per recording pixel, the default), good (1.5), enlarged (2, soft) or close (3, soft: close-ups of typing and small controls)."
              }
            },
            "required": ["at", "view"],
            "additionalProperties": false
          },
          "description": "Shots added over the automatic camera, keyed like framing.shots; one at the same moment (at) as an automatic shot takes its place."
        }
      },
      "additionalProperties": false,
      "description": "The agent's camera edits over the automatic camera: automatic moves left out (by the event of their zoom) and shots added; the rest stays automatic. Used only while the scene has no framing of its own; written by the engine's edit tool."
    },
    "annotations": {
      "type": "array",
      "maxItems": 60,
      "items": {
        "type": "object",
        "properties": {
          "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
          "type": {"enum": ["callout", "arrow", "box", "highlight", "label", "badge", "drag"]},
          "text": {
            "type": "string",
            "maxLength": 120,
            "description": "The words of a callout or label, or a step's number."
          },
          "target": {
            "anyOf": [
              {
                "type": "object",
                "properties": {
                  "action": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100},
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
                },
                "required": ["action"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "changed": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100},
                  "part": {"type": "integer", "minimum": 0, "maximum": 100},
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
                },
                "required": ["changed"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "rect": {
                    "type": "array",
                    "maxItems": 4,
                    "items": {"type": "number", "minimum": -100000, "maximum": 100000}
                  },
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
                },
                "required": ["rect"],
                "additionalProperties": false
              }
            ],
            "description": "action: an action's event id, the control that it worked on as the take recorded it; changed: an action's event id, a part of the recording that it changed, part counting the changed parts from 0 without thin edges (absent: the largest); rect: [x, y, width, height] in the recording's pixels."
          },
          "from": {
            "type": "array",
            "maxItems": 4,
            "items": {"type": "number", "minimum": -100000, "maximum": 100000},
            "description": "A free arrow's start [x, y] in the recording's pixels (absent: below and to the right of its target); for a drag, what is dragged: [x, y, width, height] or its middle [x, y]."
          },
          "label": {
            "type": "array",
            "maxItems": 2,
            "items": {"type": "number", "minimum": -100000, "maximum": 100000},
            "description": "The centre [x, y] of a callout's, label's or step's box in the recording's pixels; absent: by side, else placed on free space."
          },
          "side": {
            "enum": ["left", "right", "above", "below"],
            "description": "The box beside its target, lined up so that a callout's arrow runs straight."
          },
          "at": {
            "anyOf": [
              {
                "type": "object",
                "properties": {
                  "narration": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "word": {
                    "type": "string",
                    "maxLength": 80,
                    "description": "A spoken word of that narration part; absent: its start."
                  },
                  "occurrence": {"type": "integer", "minimum": 0, "maximum": 1000},
                  "end": {
                    "type": "boolean",
                    "description": "The end of the word (or of the part) instead of its start."
                  },
                  "offset": {"type": "number", "minimum": -600, "maximum": 600}
                },
                "required": ["narration"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "event": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100},
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "offset": {
                    "type": "number",
                    "minimum": -600,
                    "maximum": 600,
                    "description": "Seconds of the video from the moment the event is shown; negative is before it."
                  }
                },
                "required": ["event"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "lands": {
                    "type": "string",
                    "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$",
                    "maxLength": 100,
                    "description": "A recorded action's event id: the moment that the action lands (its pointer arrives at its control)."
                  },
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "offset": {
                    "type": "number",
                    "minimum": -600,
                    "maximum": 600,
                    "description": "Seconds from the moment the action lands."
                  }
                },
                "required": ["lands"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "seconds": {
                    "type": "number",
                    "minimum": 0,
                    "maximum": 14400,
                    "description": "Seconds on the scene's clock."
                  }
                },
                "required": ["seconds"],
                "additionalProperties": false
              }
            ],
            "description": "When its arrow lands (or it has come in): a spoken word, a take event or seconds on the scene's clock."
          },
          "until": {
            "anyOf": [
              {
                "type": "object",
                "properties": {
                  "narration": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "word": {
                    "type": "string",
                    "maxLength": 80,
                    "description": "A spoken word of that narration part; absent: its start."
                  },
                  "occurrence": {"type": "integer", "minimum": 0, "maximum": 1000},
                  "end": {
                    "type": "boolean",
                    "description": "The end of the word (or of the part) instead of its start."
                  },
                  "offset": {"type": "number", "minimum": -600, "maximum": 600}
                },
                "required": ["narration"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "event": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100},
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "offset": {
                    "type": "number",
                    "minimum": -600,
                    "maximum": 600,
                    "description": "Seconds of the video from the moment the event is shown; negative is before it."
                  }
                },
                "required": ["event"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "lands": {
                    "type": "string",
                    "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$",
                    "maxLength": 100,
                    "description": "A recorded action's event id: the moment that the action lands (its pointer arrives at its control)."
                  },
                  "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                  "offset": {
                    "type": "number",
                    "minimum": -600,
                    "maximum": 600,
                    "description": "Seconds from the moment the action lands."
                  }
                },
                "required": ["lands"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "seconds": {
                    "type": "number",
                    "minimum": 0,
                    "maximum": 14400,
                    "description": "Seconds on the scene's clock."
                  }
                },
                "required": ["seconds"],
                "additionalProperties": false
              }
            ],
            "description": "When it starts to go out; absent: a moment after the action that it points at, else 3 s after it lands; always before the camera moves."
          },
          "color": {"type": "string", "pattern": "^#[0-9A-Fa-f]{6}$", "maxLength": 7},
          "fontSize": {
            "type": "number",
            "minimum": 10,
            "maximum": 48,
            "description": "CSS pixels of the brand's style."
          },
          "dim": {
            "type": "boolean",
            "description": "A box or highlight only: true dims the rest of the picture in the brand's dim colour while it shows, so that only its area stays bright; the other annotations and the pointer stay bright over the dim."
          },
          "outset": {
            "type": "array",
            "minItems": 4,
            "maxItems": 4,
            "items": {"type": "number", "minimum": -4000, "maximum": 4000},
            "description": "What it points at made larger or smaller, in the recording's pixels: how far its left, top, right and bottom sides move outward (negative: inward) from the recorded control, changed part or rect; set with the edit command edges."
          }
        },
        "required": ["id", "type", "target", "at"],
        "additionalProperties": false
      },
      "description": "The brand's annotations drawn over a framed scene, each pinned to a control in the recording, coming in at a spoken word or take event while the camera holds still and going out before it moves."
    },
    "private": {
      "type": "array",
      "maxItems": 100,
      "items": {
        "type": "object",
        "properties": {
          "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
          "rect": {
            "type": "array",
            "minItems": 4,
            "maxItems": 4,
            "items": {"type": "number"},
            "description": "[x, y, width, height] in the recording's pixels."
          },
          "from": {
            "anyOf": [
              {
                "type": "object",
                "properties": {
                  "event": {
                    "type": "string",
                    "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$",
                    "maxLength": 100,
                    "description": "An event of the take (take.events[].id)."
                  },
                  "offset": {"type": "number", "minimum": -600, "maximum": 600}
                },
                "required": ["event"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "seconds": {"type": "number", "minimum": 0, "description": "Seconds on the take's own clock."}
                },
                "required": ["seconds"],
                "additionalProperties": false
              }
            ]
          },
          "until": {
            "anyOf": [
              {
                "type": "object",
                "properties": {
                  "event": {
                    "type": "string",
                    "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$",
                    "maxLength": 100,
                    "description": "An event of the take (take.events[].id)."
                  },
                  "offset": {"type": "number", "minimum": -600, "maximum": 600}
                },
                "required": ["event"],
                "additionalProperties": false
              },
              {
                "type": "object",
                "properties": {
                  "seconds": {"type": "number", "minimum": 0, "description": "Seconds on the take's own clock."}
                },
                "required": ["seconds"],
                "additionalProperties": false
              }
            ]
          },
          "always": {"type": "boolean"},
          "note": {"type": "string", "maxLength": 200}
        },
        "required": ["take", "rect"],
        "additionalProperties": false
      },
      "description": "Black boxes over private details in the recording pixels of one take, drawn into the finished video, the walkthrough recordings and the step pictures whenever the box's area shows something during its time (with always: the whole time)."
    }
  },
  "required": [
    "version", "id", "revision", "title", "instructions", "fixture", "requiredState", "resultState",
    "enabled", "silent", "selectedTakeId", "range", "narration", "edit", "notes"
  ],
  "additionalProperties": false
})schema";

} // namespace DodedaZid::SchemaTexts
