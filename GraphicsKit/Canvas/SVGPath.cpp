#include "GraphicsKit/Canvas/SVGPath.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>
#include <unordered_map>

namespace GraphicsKit::SVGPath {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool startsNumber(char c) { return isDigit(c) || c == '+' || c == '-' || c == '.'; }

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    PathElements run() {
        skipSpace();
        char command = 0;
        while (position_ < text_.size()) {
            const char next = text_[position_];
            char letter;
            const bool repeated = startsNumber(next);
            if (repeated) {
                if (command == 0)
                    break;
                letter = command == 'M' ? 'L' : command == 'm' ? 'l' : command;
            } else {
                letter = next;
                ++position_;
                skipSpace();
            }
            if (!perform(letter, repeated))
                break;
            command = letter;
            skipSpace();
        }
        return std::move(path_);
    }

private:
    void skipSpace() {
        while (position_ < text_.size() && isSpace(text_[position_]))
            ++position_;
    }
    void skipSeparator() {
        skipSpace();
        if (position_ < text_.size() && text_[position_] == ',')
            ++position_;
        skipSpace();
    }

    std::optional<double> number() {
        skipSpace();
        const std::size_t begin = position_;
        std::size_t at = position_;
        if (at < text_.size() && (text_[at] == '+' || text_[at] == '-'))
            ++at;
        std::size_t digits = 0;
        while (at < text_.size() && isDigit(text_[at]))
            ++at, ++digits;
        if (at < text_.size() && text_[at] == '.') {
            ++at;
            while (at < text_.size() && isDigit(text_[at]))
                ++at, ++digits;
        }
        if (digits == 0) {
            position_ = begin;
            return std::nullopt;
        }
        if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
            std::size_t exponent = at + 1;
            if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-'))
                ++exponent;
            if (exponent < text_.size() && isDigit(text_[exponent])) {
                while (exponent < text_.size() && isDigit(text_[exponent]))
                    ++exponent;
                at = exponent;
            }
        }
        // from_chars takes no "+" sign.
        std::size_t from = begin + (text_[begin] == '+' ? 1 : 0);
        double value = 0;
        const auto [end, error] = std::from_chars(text_.data() + from, text_.data() + at, value);
        if (error == std::errc::result_out_of_range)
            value = text_[begin] == '-' ? -HUGE_VAL : HUGE_VAL;
        else if (error != std::errc() || end != text_.data() + at) {
            position_ = begin;
            return std::nullopt;
        }
        position_ = at;
        skipSeparator();
        return value;
    }

    std::optional<bool> flag() {
        skipSpace();
        if (position_ >= text_.size() || (text_[position_] != '0' && text_[position_] != '1'))
            return std::nullopt;
        const bool value = text_[position_++] == '1';
        skipSeparator();
        return value;
    }

    template <std::size_t N> bool numbers(double (&values)[N]) {
        for (auto& value : values) {
            const auto read = number();
            if (!read)
                return false;
            value = *read;
        }
        return true;
    }

    void add(PathElement::Kind kind, std::initializer_list<double> points) {
        PathElement element{kind};
        std::size_t index = 0;
        for (double p : points)
            element.points[index++] = p;
        path_.push_back(element);
    }
    void startIfEmpty(double x, double y) {
        if (path_.empty()) {
            add(PathElement::Kind::move, {x, y});
            startX_ = x, startY_ = y;
        }
    }
    void curve(double x1, double y1, double x2, double y2, double x, double y) {
        add(PathElement::Kind::curve, {x1, y1, x2, y2, x, y});
    }

    bool perform(char letter, bool repeated) {
        const bool relative = std::islower(static_cast<unsigned char>(letter));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        const double baseX = relative ? currentX_ : 0;
        const double baseY = relative ? currentY_ : 0;
        std::optional<std::pair<double, double>> control;
        switch (upper) {
        case 'M': {
            double v[2];
            if (!numbers(v))
                return false;
            currentX_ = startX_ = baseX + v[0];
            currentY_ = startY_ = baseY + v[1];
            add(PathElement::Kind::move, {currentX_, currentY_});
            break;
        }
        case 'L': case 'H': case 'V': {
            double x = currentX_, y = currentY_;
            if (upper == 'L') {
                double v[2];
                if (!numbers(v))
                    return false;
                x = baseX + v[0], y = baseY + v[1];
            } else {
                double v[1];
                if (!numbers(v))
                    return false;
                (upper == 'H' ? x : y) = (upper == 'H' ? baseX : baseY) + v[0];
            }
            startIfEmpty(x, y);
            add(PathElement::Kind::line, {x, y});
            currentX_ = x, currentY_ = y;
            break;
        }
        case 'C': {
            double v[6];
            if (!numbers(v))
                return false;
            startIfEmpty(currentX_, currentY_);
            curve(baseX + v[0], baseY + v[1], baseX + v[2], baseY + v[3], baseX + v[4], baseY + v[5]);
            control = {baseX + v[2], baseY + v[3]};
            currentX_ = baseX + v[4], currentY_ = baseY + v[5];
            break;
        }
        case 'S': {
            double v[4];
            if (!numbers(v))
                return false;
            startIfEmpty(currentX_, currentY_);
            double x1 = currentX_, y1 = currentY_;
            if ((last_ == 'c' || last_ == 's') && lastControl_)
                x1 = 2 * currentX_ - lastControl_->first, y1 = 2 * currentY_ - lastControl_->second;
            curve(x1, y1, baseX + v[0], baseY + v[1], baseX + v[2], baseY + v[3]);
            control = {baseX + v[0], baseY + v[1]};
            currentX_ = baseX + v[2], currentY_ = baseY + v[3];
            break;
        }
        case 'Q': case 'T': {
            double qx, qy, x, y;
            if (upper == 'Q') {
                double v[4];
                if (!numbers(v))
                    return false;
                qx = baseX + v[0], qy = baseY + v[1], x = baseX + v[2], y = baseY + v[3];
            } else {
                double v[2];
                if (!numbers(v))
                    return false;
                qx = currentX_, qy = currentY_;
                if ((last_ == 'q' || last_ == 't') && lastControl_)
                    qx = 2 * currentX_ - lastControl_->first, qy = 2 * currentY_ - lastControl_->second;
                x = baseX + v[0], y = baseY + v[1];
            }
            startIfEmpty(currentX_, currentY_);
            // The quadratic curve as the cubic with the same shape.
            curve(currentX_ + 2.0 / 3 * (qx - currentX_), currentY_ + 2.0 / 3 * (qy - currentY_),
                  x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), x, y);
            control = {qx, qy};
            currentX_ = x, currentY_ = y;
            break;
        }
        case 'A': {
            double radii[3];
            if (!numbers(radii))
                return false;
            const auto large = flag();
            if (!large)
                return false;
            const auto sweep = flag();
            if (!sweep)
                return false;
            double end[2];
            if (!numbers(end))
                return false;
            const double x = baseX + end[0], y = baseY + end[1];
            startIfEmpty(currentX_, currentY_);
            arc(radii[0], radii[1], radii[2], *large, *sweep, x, y);
            currentX_ = x, currentY_ = y;
            break;
        }
        case 'Z': {
            // A number straight after a close is an error.
            if (repeated)
                return false;
            add(PathElement::Kind::close, {});
            currentX_ = startX_, currentY_ = startY_;
            break;
        }
        default:
            return false;
        }
        lastControl_ = control;
        last_ = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        return true;
    }

    void arc(double rx, double ry, double rotation, bool large, bool sweep, double x2, double y2) {
        const double x1 = currentX_, y1 = currentY_;
        if (x1 == x2 && y1 == y2)
            return;
        if (rx == 0 || ry == 0) {
            add(PathElement::Kind::line, {x2, y2});
            return;
        }
        const double phi = rotation * std::numbers::pi / 180;
        const double c = std::cos(phi), s = std::sin(phi);
        const double x1p = c * (x1 - x2) / 2 + s * (y1 - y2) / 2;
        const double y1p = c * (y1 - y2) / 2 - s * (x1 - x2) / 2;
        const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
        rx = std::fabs(rx), ry = std::fabs(ry);
        if (lambda > 1)
            rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
        const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
        double f = denominator == 0
                       ? 0
                       : std::sqrt(std::max(0.0, (rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p) /
                                                     denominator));
        if (large == sweep)
            f = -f;
        const double cxp = f * rx * y1p / ry, cyp = -f * ry * x1p / rx;
        const double cx = c * cxp - s * cyp + (x1 + x2) / 2, cy = s * cxp + c * cyp + (y1 + y2) / 2;
        const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
        const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
        const double theta1 = std::atan2(uy, ux);
        double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (!sweep && delta > 0)
            delta -= 2 * std::numbers::pi;
        else if (sweep && delta < 0)
            delta += 2 * std::numbers::pi;
        // Cubic pieces of at most a quarter turn each.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
        const double step = delta / pieces;
        const double k = 4.0 / 3 * std::tan(step / 4);
        const auto mapped = [&](double ux, double uy) {
            const double px = ux * rx, py = uy * ry;
            return std::pair{c * px - s * py + cx, s * px + c * py + cy};
        };
        for (int piece = 0; piece < pieces; ++piece) {
            const double a0 = theta1 + step * piece, a1 = a0 + step;
            const auto [c1x, c1y] = mapped(std::cos(a0) - k * std::sin(a0), std::sin(a0) + k * std::cos(a0));
            const auto [c2x, c2y] = mapped(std::cos(a1) + k * std::sin(a1), std::sin(a1) - k * std::cos(a1));
            auto [ex, ey] = mapped(std::cos(a1), std::sin(a1));
            if (piece == pieces - 1)
                ex = x2, ey = y2;
            curve(c1x, c1y, c2x, c2y, ex, ey);
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
    PathElements path_;
    double currentX_ = 0, currentY_ = 0, startX_ = 0, startY_ = 0;
    std::optional<std::pair<double, double>> lastControl_;
    char last_ = 0;
};

struct PathCache {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const PathElements>> entries;
};

PathCache& cache() {
    static PathCache shared;
    return shared;
}

} // namespace

PathElements parse(std::string_view text) { return Parser(text).run(); }

std::shared_ptr<const PathElements> path(std::string_view text) {
    PathCache& shared = cache();
    {
        std::lock_guard guard(shared.lock);
        if (const auto found = shared.entries.find(std::string(text)); found != shared.entries.end())
            return found->second;
    }
    auto parsed = std::make_shared<const PathElements>(parse(text));
    std::lock_guard guard(shared.lock);
    if (shared.entries.size() > 512)
        shared.entries.clear();
    shared.entries[std::string(text)] = parsed;
    return parsed;
}

std::size_t cachedCount() {
    std::lock_guard guard(cache().lock);
    return cache().entries.size();
}

} // namespace GraphicsKit::SVGPath
