/*
 * Turns the game client's command line into a ClientOptions, or into a message saying what was
 * wrong with it. ParseClientOptions walks the arguments once from left to right, and a repeated
 * option overwrites what it set before. Whole numbers go through ParseInt, which demands a full
 * match and a range. The first bad argument ends the parse with nullopt, and main then prints the
 * error with kClientUsage.
 */
#include "Options.h"

#include <cstdlib>

const char* const kClientUsage =
    "usage: game [--server HOST:PORT] [--online URL] [--headless] [--frames N] [--scene NAME]\n"
    "            [--profile NAME] [--data-dir DIR] [--size WIDTHxHEIGHT] [--mouse-sensitivity DEGREES]\n"
    "            [--quick-play] [--walk] [--trace-players]\n"
    "  --server HOST:PORT  play in the rooms of that room server (default: solo, in-process)\n"
    "  --online URL        keep progress on that online server (default: GAME_ONLINE_URL, else on\n"
    "                      this machine)\n"
    "  --headless          no window; the World runs in real time\n"
    "  --frames N          stop after N frames\n"
    "  --scene NAME        open this scene instead of the first one\n"
    "  --profile NAME      this machine's player NAME (its own saved data)\n"
    "  --data-dir DIR      keep the saved data in DIR\n"
    "  --size WxH          window size (default 1280x720)\n"
    "  --mouse-sensitivity D  degrees the view turns per pixel of mouse drag (default 0.25)\n"
    "  --quick-play        sign in as a guest and press Play: straight into a room\n"
    "  --walk              hold forward (for scripted players)\n"
    "  --trace-players     print where every character is, once a second\n";

namespace {

// strtol stops at the first character it cannot use, so `end` must be at the terminator: "12ab"
// fails. Empty text needs its own test, as `end` is at the terminator there too. A number too big
// for long comes back as a limit of long, which the callers' ranges exclude.
bool ParseInt(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && value >= low && value <= high;
}

// A profile name becomes a folder name: letters, digits, '-' and '_' only.
bool IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // Spelled-out ASCII ranges do not depend on the locale. A dot or a slash fails, so the name
    // stays a single path component.
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// The last colon splits the text: "example:7000" gives "example" and 7000. Without a colon the
// port stays 0, and main puts the default in its place. "example:" fails on its empty port text.
// The outputs may have changed even when the result is false.
bool ParseServerAddress(const std::string& text, std::string& host, uint16_t& port) {
    const auto colon = text.rfind(':');
    host = text.substr(0, colon);
    port = 0;
    if (colon != std::string::npos) {
        long value = 0;
        if (!ParseInt(text.substr(colon + 1), 1, 65535, value)) return false;
        port = static_cast<uint16_t>(value);
    }
    return !host.empty();
}

std::optional<ClientOptions> ParseClientOptions(int argc, const char* const* argv, std::string& error) {
    ClientOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Steps `i` onto the value, so that the loop's own ++i then moves past it. Call it once
        // per option, and only when hasValue is true.
        auto value = [&]() -> std::string { return argv[++i]; };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--quick-play") {
            options.quickPlay = true;
        } else if (arg == "--walk") {
            options.walk = true;
        } else if (arg == "--trace-players") {
            options.tracePlayers = true;
        } else if (!hasValue &&
                   (arg == "--frames" || arg == "--server" || arg == "--scene" || arg == "--profile" ||
                    arg == "--data-dir" || arg == "--size" || arg == "--online" || arg == "--mouse-sensitivity")) {
            // This test comes before the branches that call value(), so they need no check of
            // their own. An option missing from the list would, as the last argument, read the
            // null pointer at argv[argc].
            error = arg + " needs a value";
            return std::nullopt;
        } else if (arg == "--frames") {
            long frames = 0;
            const std::string text = value();
            // The upper bound fits an int, so the cast below loses nothing. The default of -1, no
            // limit, cannot be given here.
            if (!ParseInt(text, 1, 100000000, frames)) {
                error = "'" + text + "' is not a number of frames";
                return std::nullopt;
            }
            options.frames = static_cast<int>(frames);
        } else if (arg == "--server") {
            const std::string text = value();
            if (!ParseServerAddress(text, options.serverHost, options.serverPort)) {
                error = "'" + text + "' is not HOST:PORT";
                return std::nullopt;
            }
        } else if (arg == "--online") {
            options.onlineUrl = value();
            // rfind from position 0 can match only at the start, so this is a prefix test of the
            // scheme alone.
            if (options.onlineUrl.rfind("http://", 0) != 0 && options.onlineUrl.rfind("https://", 0) != 0) {
                error = "'" + options.onlineUrl + "' is not an http:// or https:// address";
                return std::nullopt;
            }
        } else if (arg == "--scene") {
            options.scene = value();
        } else if (arg == "--profile") {
            options.profile = value();
            if (!IsSafeName(options.profile)) {
                error = "a profile name is made of letters, digits, '-' and '_'";
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--mouse-sensitivity") {
            const std::string text = value();
            char* end = nullptr;
            const double degrees = std::strtod(text.c_str(), &end);
            // strtod accepts "nan", for which `degrees > 0.0` is false, so the negated form
            // refuses it too. Infinity fails the upper bound.
            if (text.empty() || !end || *end != '\0' || !(degrees > 0.0) || degrees > 10.0) {
                error = "'" + text + "' is not a number of degrees per pixel above 0 and up to 10";
                return std::nullopt;
            }
            options.mouseLookSensitivity = static_cast<float>(degrees);
        } else if (arg == "--size") {
            const std::string text = value();
            const auto x = text.find('x');
            long w = 0, h = 0;
            // "1280x720" gives 1280 and 720; "1280x720x2" fails because its second part, "720x2",
            // is not a whole number.
            if (x == std::string::npos || !ParseInt(text.substr(0, x), 64, 16384, w) ||
                !ParseInt(text.substr(x + 1), 64, 16384, h)) {
                error = "'" + text + "' is not WIDTHxHEIGHT";
                return std::nullopt;
            }
            options.width = static_cast<int>(w);
            options.height = static_cast<int>(h);
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    return options;
}
