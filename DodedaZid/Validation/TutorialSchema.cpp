// The schema of tutorial.json. The members "madeFrom", "brand", "language", "audio", "music.beatGrid" and the newer output switches are added in code (NativeSchemaAdditions::tutorial).
#include "DodedaZid/Validation/SchemaTexts.h"

namespace DodedaZid::SchemaTexts {

const std::string_view tutorial = R"schema({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "$id": "https://wendlorin.orvistrand.com/schema/v2/tutorial.schema.json",
  "title": "tutorial",
  "type": "object",
  "properties": {
    "format": {"const": "quillory-scenes"},
    "version": {"const": 2},
    "id": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
    "title": {"type": "string", "maxLength": 300},
    "description": {"type": "string", "maxLength": 20000},
    "goal": {"type": "string", "maxLength": 20000},
    "fixture": {
      "type": "object",
      "properties": {
        "path": {"type": "string", "maxLength": 4000},
        "entry": {"type": "string", "maxLength": 1000},
        "reset": {"type": "string", "maxLength": 12000}
      },
      "required": ["path", "entry", "reset"],
      "additionalProperties": false
    },
    "sceneOrder": {
      "type": "array",
      "maxItems": 500,
      "uniqueItems": true,
      "items": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
    },
    "voice": {
      "type": "object",
      "properties": {
        "voiceId": {"type": "string", "maxLength": 160},
        "choice": {
          "type": "object",
          "properties": {
            "provider": {"type": "string", "maxLength": 40},
            "voice": {"type": "string", "maxLength": 300},
            "name": {"type": "string", "maxLength": 300}
          },
          "required": ["provider"],
          "additionalProperties": false,
          "description": "The tutorial's own voice: the provider, the voice and its name as the voice settings list them. Voices are made with it. Absent in older tutorials, which use the voice chosen for new tutorials."
        },
        "modelId": {"type": "string", "maxLength": 160},
        "speed": {"type": "number", "minimum": 0.7, "maximum": 1.2},
        "stability": {"type": "number", "minimum": 0, "maximum": 1},
        "similarity": {"type": "number", "minimum": 0, "maximum": 1},
        "style": {"type": "number", "minimum": 0, "maximum": 1},
        "speakerBoost": {"type": "boolean"},
        "continuity": {"enum": ["off", "scene", "tutorial"]},
        "pronunciationDictionaries": {
          "type": "array",
          "maxItems": 3,
          "items": {
            "type": "object",
            "properties": {
              "id": {"type": "string", "maxLength": 160},
              "versionId": {"type": "string", "maxLength": 160},
              "name": {"type": "string", "maxLength": 300}
            },
            "required": ["id"],
            "additionalProperties": false
          },
          "description": "Optional ElevenLabs pronunciation dictionary locators, sent with every generation."
        }
      },
      "required": ["modelId", "speed", "stability", "similarity", "style", "speakerBoost", "continuity"],
      "additionalProperties": false
    },
    "output": {
      "type": "object",
      "properties": {
        "fps": {"enum": ["24", "25", "30", "50", "60", "24000/1001", "30000/1001", "60000/1001"]},
        "width": {
          "type": "integer",
          "minimum": 64,
          "maximum": 7680,
          "description": "Legacy and ignored: the studio always renders 2880 × 1620."
        },
        "height": {
          "type": "integer",
          "minimum": 64,
          "maximum": 4320,
          "description": "Legacy and ignored, as width."
        },
        "format": {"enum": ["auto", "mp4", "webm"]},
        "bitrate": {
          "type": "integer",
          "minimum": 100000,
          "maximum": 100000000,
          "description": "Legacy and ignored: the studio always encodes at 20 Mbps."
        },
        "size": {
          "type": "object",
          "properties": {
            "width": {"type": "integer", "minimum": 320, "maximum": 7680},
            "height": {"type": "integer", "minimum": 320, "maximum": 4320}
          },
          "required": ["width", "height"],
          "additionalProperties": false,
          "description": "The video's size in pixels: even, at least 320 on each side, at most 7680 × 4320. Absent: the size most of the recordings have."
        },
        "framing": {
          "anyOf": [
            {"enum": ["auto", "off"]},
            {
              "type": "object",
              "properties": {
                "zoom": {
                  "type": "boolean",
                  "description": "Zooms and pans; false keeps each recording on its widest view."
                },
                "background": {
                  "anyOf": [
                    {"enum": ["brand", "blur", "none"]},
                    {
                      "type": "object",
                      "properties": {"image": {"type": "string", "maxLength": 4000}},
                      "required": ["image"],
                      "additionalProperties": false
                    }
                  ]
                },
                "amount": {
                  "type": "number",
                  "minimum": 0.02,
                  "maximum": 0.2,
                  "description": "The padding as a fraction of the video's height. Absent: the brand's."
                },
                "pointer": {
                  "type": "object",
                  "properties": {
                    "style": {
                      "enum": ["system", "arrow", "white-arrow", "hand", "touch"],
                      "description": "system: the system's pointer shapes as recorded; arrow: the arrow, a pointing hand over links, a text cursor over text and a closed hand while dragging, as recorded; white-arrow: the same in white with a dark outline; hand: a pointing hand with its fingertip on the click; touch: a soft circle."
                    },
                    "size": {
                      "type": "number",
                      "minimum": 0.5,
                      "maximum": 3,
                      "description": "Times the recorded pointer's size; a zoom makes it larger only up to about 6 % of the video's height."
                    },
                    "motion": {
                      "type": "boolean",
                      "description": "Tilt toward where it moves and a press at each click."
                    },
                    "textCursor": {
                      "type": "boolean",
                      "description": "With a style other than system, the I-beam while text is typed."
                    },
                    "hideWhenIdle": {
                      "type": "boolean",
                      "description": "Softly hide the pointer while it rests or waits in a hold."
                    }
                  },
                  "additionalProperties": false,
                  "description": "The pointer the person chose; each member absent is the brand's."
                },
                "corners": {
                  "type": "number",
                  "minimum": 0,
                  "maximum": 40,
                  "description": "The recording's corner radius in points on all four corners, in every shot; the system's own rounded window corners are painted first. Absent: the system's corners."
                },
                "style": {
                  "enum": ["calm", "lively", "promo"],
                  "description": "The pace of the automatic framing: calm (absent), lively, or promo (short views, quick glides, close-ups that follow typing)."
                },
                "zoomsOff": {
                  "type": "array",
                  "maxItems": 2000,
                  "items": {
                    "type": "object",
                    "properties": {
                      "scene": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
                      "event": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_.:-]{0,99}$", "maxLength": 100},
                      "take": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
                    },
                    "required": ["scene", "event"],
                    "additionalProperties": false
                  },
                  "description": "Zooms the person turned off; never changed by agents."
                }
              },
              "additionalProperties": false
            }
          ],
          "description": "\"auto\" frames each recorded scene that has no framing of its own with the calm suggestion on the brand's canvas; \"off\" (or absent) shows recordings whole unless a scene has its own framing; the object is the person's picture set in the studio: every recorded scene is framed with its background, amount and zooms. Changed only when the person asks."
        },
        "annotations": {
          "type": "boolean",
          "description": "false leaves every annotation out of the video; set by the person, never by agents."
        },
        "annotationsOff": {
          "type": "array",
          "maxItems": 2000,
          "items": {
            "type": "object",
            "properties": {
              "scene": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
              "annotation": {"type": "string", "maxLength": 100}
            },
            "required": ["scene", "annotation"],
            "additionalProperties": false
          },
          "description": "Annotations the person turned off on the timeline; never changed by agents."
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
                "left", "right", "up", "down", "up-right", "up-left", "down-right", "down-left",
                "horizontal", "vertical"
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
          "description": "The transition between scenes for the whole video, in place of the brand's; a scene's own transition wins, and the first scene never gets one."
        },
        "blackOut": {
          "type": "boolean",
          "description": "false draws none of the scenes' private black boxes in the video, the walkthrough recordings or the step pictures; absent draws them."
        },
        "ending": {
          "type": "object",
          "properties": {
            "pauseSeconds": {"type": "number", "minimum": 0, "maximum": 10},
            "fadeToBlack": {"type": "boolean"}
          },
          "required": ["pauseSeconds"],
          "additionalProperties": false,
          "description": "After the last scene the last picture stays for pauseSeconds while the music plays out and fades; fadeToBlack fades the picture to black over the last second; 0 is no pause. Absent (older tutorials): the video ends with its last scene; new tutorials get {\"pauseSeconds\": 3, \"fadeToBlack\": true}."
        }
      },
      "required": ["fps", "format"],
      "additionalProperties": false
    },
    "publish": {
      "type": "object",
      "properties": {
        "title": {"type": "string", "maxLength": 180},
        "description": {"type": "string", "maxLength": 20000},
        "summary": {
          "type": "string",
          "maxLength": 1000,
          "description": "One paragraph on what the tutorial shows, for the published page; written with the other delivery texts."
        },
        "tags": {"type": "array", "maxItems": 100, "items": {"type": "string", "maxLength": 150}},
        "chapters": {
          "type": "array",
          "maxItems": 100,
          "items": {
            "type": "object",
            "properties": {
              "sceneId": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80},
              "title": {"type": "string", "maxLength": 100}
            },
            "required": ["sceneId", "title"],
            "additionalProperties": false
          },
          "description": "An optional chapter plan in scene order: each chapter starts at its scene and omitted scenes continue the previous chapter; without it every included scene is a chapter. The export holds it to the video site's chapter rules (a chapter at 00:00, 10 s minimum, at least three)."
        }
      },
      "required": ["title", "description", "tags"],
      "additionalProperties": false
    },
    "quality": {
      "type": "object",
      "properties": {
        "reduceUncovered": {"type": "boolean"},
        "staticKeepSeconds": {"type": "number", "minimum": 0, "maximum": 60},
        "readingKeepSeconds": {"type": "number", "minimum": 0, "maximum": 60},
        "maxWaitSeconds": {"type": "number", "minimum": 0, "maximum": 600},
        "maxSpeed": {"type": "number", "minimum": 1, "maximum": 8},
        "maxSilentStaticSeconds": {"type": "number", "minimum": 0, "maximum": 600},
        "maxOpeningSilenceSeconds": {"type": "number", "minimum": 0, "maximum": 600},
        "requireListening": {"type": "boolean"},
        "requireAlignmentEvidence": {"type": "boolean"},
        "allowDeadAirScenes": {
          "type": "array",
          "maxItems": 500,
          "uniqueItems": true,
          "items": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
        },
        "speedRampSeconds": {
          "type": "number",
          "minimum": 0,
          "maximum": 2,
          "description": "How long speed-ups ease in and out, in seconds of the video on each side. Absent: 0.3 s; 0: no easing; a scene's edit.speedRampSeconds wins."
        }
      },
      "required": ["reduceUncovered", "requireListening", "requireAlignmentEvidence", "allowDeadAirScenes"],
      "additionalProperties": false,
      "description": "The optional production quality contract: when present, measured uncovered time is reduced, and dead air, opening silence and the listening check block completion. Absent: the behaviour from before it."
    },
    "projectPurpose": {"enum": ["tutorial", "documentation"]},
    "featureIds": {
      "type": "array",
      "maxItems": 100,
      "uniqueItems": true,
      "items": {"type": "string", "pattern": "^[A-Za-z][A-Za-z0-9_-]{0,79}$", "maxLength": 80}
    },
    "music": {
      "type": "object",
      "properties": {
        "path": {
          "type": "string",
          "format": "project-path",
          "maxLength": 1000,
          "description": "A canonical 48 kHz 16-bit PCM WAV file, mono or stereo."
        },
        "gainDb": {"type": "number", "minimum": -60, "maximum": 12},
        "duckDb": {"type": "number", "minimum": -40, "maximum": 0},
        "fadeInSeconds": {"type": "number", "minimum": 0, "maximum": 30},
        "fadeOutSeconds": {"type": "number", "minimum": 0, "maximum": 30},
        "startSeconds": {
          "type": "number",
          "minimum": 0,
          "maximum": 3600,
          "description": "Offset into the music file."
        },
        "outroStartSeconds": {
          "anyOf": [{"type": "null"}, {"type": "number", "minimum": 0, "maximum": 3600}],
          "description": "Music-file time where the ending begins; that part is placed to finish with the video."
        },
        "crossfadeSeconds": {"type": "number", "minimum": 0, "maximum": 10},
        "bpm": {
          "anyOf": [{"type": "null"}, {"type": "number", "minimum": 30, "maximum": 300}],
          "description": "Optional tempo; keeps the crossfade into the outro on a bar line."
        },
        "beatsPerBar": {"type": "integer", "minimum": 1, "maximum": 12},
        "targetLufs": {
          "anyOf": [{"type": "null"}, {"type": "number", "minimum": -30, "maximum": -8}],
          "description": "Program loudness of the rendered mix (narration and music)."
        }
      },
      "required": ["path"],
      "additionalProperties": false,
      "description": "An optional music bed mixed under the narration in the rendered video."
    }
  },
  "required": [
    "format", "version", "id", "title", "description", "goal", "fixture", "sceneOrder", "voice", "output",
    "publish"
  ],
  "additionalProperties": false
})schema";

} // namespace DodedaZid::SchemaTexts
