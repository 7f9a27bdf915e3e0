#pragma once
// The manifest of a publication package ("publication.json", format "wendlorin.publication"):
// everything the publication page shows of one published video or documentation article,
// with its brand, pictures, recordings and the files the package carries. Every record
// reads its keys through JSONReader (a required key missing or null fails, an optional
// one missing or null is absent, a value of the wrong type fails, other keys are dropped)
// and writes required keys always and optional ones only when set. The manifest is
// written with the JSON encoder's form, keys sorted at every depth and "/" plain, so one
// manifest always gives the same bytes.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Publication/RawJSON.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct Publication {
    static constexpr std::string_view format = "wendlorin.publication";
    static constexpr std::int64_t schemaVersion = 1;

    enum class Kind { video, documentation };
    enum class DocumentKind { guide, feature, bug };
    enum class HighlightKind { outline, verticalSpan, insertion, drag };

    // --- Geometry, shared by many records ---------------------------------------------

    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
        static Rect fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Rect&) const = default;
    };

    struct Point {
        double x = 0, y = 0;
        static Point fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Point&) const = default;
    };

    // Seconds on the clock of the field that holds it.
    struct TimeRange {
        double start = 0, end = 0;
        static TimeRange fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const TimeRange&) const = default;
    };

    struct Size {
        double width = 0, height = 0;
        static Size fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Size&) const = default;
    };

    // --- Media -------------------------------------------------------------------------

    // A still; "titled" only on the guide image, true when the title is drawn in.
    struct Image {
        std::string file;
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<bool> titled{};
        static Image fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Image&) const = default;
    };

    struct Video {
        struct Captions {
            std::string language;
            std::string label;
            std::string file;
            static Captions fromJSON(const JSONValue& json, const std::string& path);
            JSONValue json() const;
            bool operator==(const Captions&) const = default;
        };

        std::string file;
        double width = 0;
        double height = 0;
        double duration = 0;
        std::optional<std::string> poster{};
        std::vector<Captions> captions{};
        std::optional<bool> madeWithMark{};

        static Video fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Video&) const = default;
    };

    struct Chapter {
        std::string id;
        std::string title;
        std::optional<std::string> intro{};
        double start = 0;
        static Chapter fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Chapter&) const = default;
    };

    struct TranscriptLine {
        double start = 0;
        double end = 0;
        std::string text;
        std::optional<std::string> chapter{};
        static TranscriptLine fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const TranscriptLine&) const = default;
    };

    // --- Brand -------------------------------------------------------------------------

    struct Brand {
        struct Gradient {
            struct Stop {
                std::string color;
                double offset = 0;
                static Stop fromJSON(const JSONValue& json, const std::string& path);
                JSONValue json() const;
                bool operator==(const Stop&) const = default;
            };
            double angle = 0;
            std::vector<Stop> stops{};

            Gradient() = default;
            // One stop per (color, offset) pair, in order.
            Gradient(double angle, const std::vector<std::pair<std::string, double>>& stops);
            static Gradient fromJSON(const JSONValue& json, const std::string& path);
            JSONValue json() const;
            bool operator==(const Gradient&) const = default;
        };

        struct Colors {
            std::string primary;
            std::optional<std::string> secondary{};
            std::optional<std::string> accent{};
            std::optional<std::string> text{};
            std::optional<std::string> background{};
            std::optional<Gradient> gradient{};
            static Colors fromJSON(const JSONValue& json, const std::string& path);
            JSONValue json() const;
            bool operator==(const Colors&) const = default;
        };

        struct WebColors {
            std::string mark, markText, markOnDark, markTextOnDark, header, headerText;
            static WebColors fromJSON(const JSONValue& json, const std::string& path);
            JSONValue json() const;
            bool operator==(const WebColors&) const = default;
        };

        struct Font {
            std::string family;
            std::optional<std::int64_t> weight{};
            std::optional<std::string> file{};
            static Font fromJSON(const JSONValue& json, const std::string& path);
            JSONValue json() const;
            bool operator==(const Font&) const = default;
        };

        struct Fonts {
            std::optional<Font> title{};
            std::optional<Font> body{};
            static Fonts fromJSON(const JSONValue& json, const std::string& path);
            JSONValue json() const;
            bool operator==(const Fonts&) const = default;
        };

        std::optional<std::string> id{};
        std::string name;
        std::optional<std::string> design{};
        Colors colors;
        WebColors web;
        std::optional<Fonts> fonts{};
        std::optional<Image> logo{};
        std::optional<Image> logoOnLight{};
        std::optional<Image> icon{};
        std::optional<double> corners{};
        std::optional<Image> banner{};

        // The files of the title and body fonts, the logos, the icon and the banner, in
        // that order, each once.
        std::vector<std::string> fileNames() const;

        static Brand fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Brand&) const = default;
    };

    // --- What the publication is about and how it was made ----------------------------

    struct App {
        std::string name;
        std::optional<std::string> version{};
        std::optional<std::string> platform{};
        static App fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const App&) const = default;
    };

    struct MadeWith {
        std::string app = "Wendlorin";
        std::string version;

        MadeWith() = default;
        explicit MadeWith(std::string version) : version(std::move(version)) {}
        static MadeWith fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const MadeWith&) const = default;
    };

    struct Checked {
        std::string on;
        std::optional<Size> window{};
        std::optional<std::string> appearance{};
        static Checked fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Checked&) const = default;
    };

    struct Fact {
        std::string label;
        std::string value;
        static Fact fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Fact&) const = default;
    };

    struct Link {
        std::string title;
        std::string url;
        static Link fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Link&) const = default;
    };

    struct Options {
        std::optional<bool> videoDownload{};
        std::optional<bool> article{};
        std::optional<bool> agents{};

        // Field by field, the other's value where it sets one, else this one's.
        Options merging(const Options& other) const;
        static Options fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Options&) const = default;
    };

    struct Article {
        std::string markdown;
        static Article fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Article&) const = default;
    };

    // --- Actions, targets, beats and recordings ---------------------------------------

    struct Target {
        std::optional<std::string> label{};
        std::optional<std::string> role{};
        std::optional<std::string> identifier{};
        std::optional<Rect> frame{};
        std::optional<Point> point{};
        static Target fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Target&) const = default;
    };

    struct Action {
        std::string kind;
        std::optional<std::string> text{};
        std::optional<std::string> keys{};
        static Action fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Action&) const = default;
    };

    struct BeatRecording {
        std::string id;
        double at = 0;
        std::optional<double> done{};
        std::optional<double> end{};
        std::optional<Target> target{};
        std::optional<Point> to{};
        static BeatRecording fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const BeatRecording&) const = default;
    };

    struct Beat {
        // What a beat enters; "withheld" true when text went in whose content was not kept.
        struct Input {
            std::optional<std::string> text{};
            std::optional<std::string> keys{};
            std::optional<bool> withheld{};
            static Input fromJSON(const JSONValue& json, const std::string& path);
            JSONValue json() const;
            bool operator==(const Input&) const = default;
        };

        std::string id;
        std::string kind;
        std::string text;
        std::optional<std::string> picture{};
        std::optional<Target> target{};
        std::optional<Point> to{};
        std::optional<Input> input{};
        std::optional<TimeRange> video{};
        std::optional<BeatRecording> recording{};

        static Beat fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Beat&) const = default;
    };

    // A walkthrough recording, kept in "recordings" under the id of its take.
    struct Recording {
        std::string file;
        double width = 0;
        double height = 0;
        double duration = 0;
        static Recording fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Recording&) const = default;
    };

    struct Highlight {
        Rect rect;
        std::optional<HighlightKind> kind{};
        std::optional<Rect> to{};
        std::optional<std::string> label{};
        std::optional<std::int64_t> item{};
        static Highlight fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Highlight&) const = default;
    };

    // --- Steps, blocks and the section before them ------------------------------------

    struct StartLink {
        std::string label;
        std::string url;
        static StartLink fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const StartLink&) const = default;
    };

    struct Before {
        std::optional<std::string> text{};
        std::optional<std::vector<std::string>> prerequisites{};
        std::optional<StartLink> start{};
        static Before fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Before&) const = default;
    };

    struct StepOption {
        std::string label;
        std::string text;
        std::optional<std::string> expect{};
        std::optional<std::string> note{};
        std::optional<std::string> picture{};
        std::optional<std::vector<std::string>> pictures{};
        static StepOption fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const StepOption&) const = default;
    };

    struct Step {
        std::string id;
        std::optional<std::string> chapter{};
        std::string title;
        std::optional<std::string> text{};
        std::optional<std::string> expect{};
        std::optional<std::string> note{};
        std::optional<Action> action{};
        std::optional<Target> target{};
        std::optional<TimeRange> video{};
        std::optional<std::string> picture{};
        std::optional<std::string> result{};
        std::optional<std::vector<std::string>> pictures{};
        std::optional<std::vector<StepOption>> options{};
        std::optional<std::string> show{};
        std::optional<std::vector<Beat>> beats{};

        static Step fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Step&) const = default;
    };

    struct Arrangement {
        std::string label;
        std::vector<std::vector<std::string>> rows{};
        std::optional<std::string> moving{};
        static Arrangement fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Arrangement&) const = default;
    };

    struct DocumentBlock {
        std::optional<std::string> group{};
        std::optional<std::string> heading{};
        std::string text;
        std::optional<std::string> expect{};
        std::optional<std::string> note{};
        std::optional<std::string> check{};
        std::optional<std::string> picture{};
        std::optional<std::vector<std::string>> pictures{};
        std::optional<std::vector<Arrangement>> arrangements{};
        static DocumentBlock fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const DocumentBlock&) const = default;
    };

    // --- Pictures ------------------------------------------------------------------------

    struct CloseUp {
        std::string file;
        double width = 0;
        double height = 0;
        Rect crop;
        static CloseUp fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const CloseUp&) const = default;
    };

    struct AgentPictures {
        std::optional<Image> marked{};
        std::optional<CloseUp> closeUp{};
        static AgentPictures fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const AgentPictures&) const = default;
    };

    struct Picture {
        std::string id;
        std::optional<Image> annotated{};
        Image clean;
        std::optional<std::string> controls{};
        std::string alt;
        std::optional<std::string> caption{};
        std::optional<bool> example{};
        std::optional<RawJSON> annotations{};
        std::optional<std::vector<Highlight>> highlights{};
        std::optional<Rect> view{};
        std::optional<AgentPictures> agent{};

        Picture() = default;
        Picture(std::string id, Image clean, std::string alt)
            : id(std::move(id)), clean(std::move(clean)), alt(std::move(alt)) {}
        static Picture fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Picture&) const = default;
    };

    struct AgentSheet {
        std::string file;
        double width = 0;
        double height = 0;
        // Step numbers, the first step being 1.
        std::vector<std::int64_t> steps{};
        static AgentSheet fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const AgentSheet&) const = default;
    };

    struct Control {
        std::optional<std::string> role{};
        std::optional<std::string> label{};
        std::optional<std::string> value{};
        std::optional<std::string> identifier{};
        Rect frame;
        std::optional<bool> actionable{};
        std::optional<bool> enabled{};
        static Control fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Control&) const = default;
    };

    // The controls seen in one picture: a JSON file of its own in the package, which the
    // picture names in "controls".
    struct PictureControls {
        double width = 0;
        double height = 0;
        std::optional<double> pixelsPerPoint{};
        std::vector<Control> controls{};
        static PictureControls fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const PictureControls&) const = default;
    };

    // --- The manifest ----------------------------------------------------------------------

    // "format" and "schemaVersion" as read or to be written; the constants above are the
    // values this system writes.
    std::string formatWord{format};
    std::int64_t schema = schemaVersion;
    Kind kind = Kind::video;
    std::optional<DocumentKind> documentKind{};
    std::string title;
    std::optional<std::string> summary{};
    std::optional<std::string> language{};
    std::optional<App> app{};
    std::optional<std::vector<Fact>> facts{};
    std::optional<Checked> checked{};
    MadeWith madeWith;
    Brand brand;
    std::optional<Image> thumbnail{};
    std::optional<Image> guideImage{};
    std::optional<Video> video{};
    std::vector<Chapter> chapters{};
    std::vector<TranscriptLine> transcript{};
    std::optional<Before> before{};
    std::vector<Step> steps{};
    std::optional<std::vector<DocumentBlock>> blocks{};
    std::optional<std::vector<std::string>> questions{};
    // By key; iteration is in ascending order of the keys' code points.
    std::map<std::string, Picture> pictures{};
    std::optional<std::map<std::string, Recording>> recordings{};
    std::optional<Article> article{};
    std::optional<std::vector<std::string>> automatic{};
    std::optional<std::vector<std::string>> notCovered{};
    std::optional<std::string> agentNotes{};
    std::optional<std::vector<Link>> related{};
    std::optional<Options> options{};
    std::optional<std::vector<AgentSheet>> agentSheets{};

    Publication() = default;
    // A new manifest of the current format and schema, every optional field absent.
    Publication(Kind kind, std::string title, MadeWith madeWith, Brand brand);

    // The manifest's JSON text; throws StudioError when a number is not finite.
    std::string encoded() const;
    // Reads a manifest. Malformed text or records fail with the reader's StudioError; then
    // "This is not a Wendlorin publication (format <word>)." and "This publication uses
    // schema version <n>; this Wendlorin reads up to 1.", in that order.
    static Publication decode(std::string_view bytes);

    // The files the content names: thumbnail, guide image, video with poster and
    // captions, pictures by key, recordings by key, agent sheets; each once.
    std::vector<std::string> contentFileNames() const;
    // The brand's files, then the content's files not among them.
    std::vector<std::string> fileNames() const;
    // The brand's files that the content does not name.
    std::vector<std::string> brandOnlyFileNames() const;

    static Publication fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const Publication&) const = default;
};

std::string_view toString(Publication::Kind kind);
std::optional<Publication::Kind> parsePublicationKind(std::string_view word);
std::string_view toString(Publication::DocumentKind kind);
std::optional<Publication::DocumentKind> parsePublicationDocumentKind(std::string_view word);
std::string_view toString(Publication::HighlightKind kind);
std::optional<Publication::HighlightKind> parseHighlightKind(std::string_view word);

namespace PublicationJSON {

// The encoder form of the publication records: keys sorted at every depth, pretty, "/"
// plain, no final line feed.
std::string encode(const JSONValue& value);

} // namespace PublicationJSON

} // namespace DodedaZid
