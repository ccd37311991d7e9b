/*
 * Parses scenario text line by line into a list of steps, and stops at the first line it cannot
 * accept. load_scenario_script() reads the file and works out its directory,
 * parse_scenario_script() splits and numbers the lines, and parse_line() picks the step type by
 * the first word. The helpers share one line_reader, which consumes the line from the left, so the
 * order of calls on it is the grammar. Names and ranges are checked here against the message
 * schemas and limits, and flood files are loaded here too, so the runner receives steps that are
 * ready to play.
 */
#include "scenario_script.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "message_schema.h"

namespace {

// One day, 86,400,000 ms: the upper limit for both sleep and timeout.
constexpr int64_t max_milliseconds = 24LL * 3600 * 1000;

// A cursor over one line. It holds only a view, and word() and remainder() return views into the
// same text, so the line must outlive the reader and those results.
class line_reader {
public:
    explicit line_reader(std::string_view text) : rest_(text) {}

    void skip_blanks() {
        while (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\t')) rest_.remove_prefix(1);
    }
    // Also consumes the blanks it skips, so a following take() or quoted() sees the next real
    // character.
    bool at_end() {
        skip_blanks();
        return rest_.empty();
    }
    // Stops at '=' as well as at blanks, which lets it read the name in FIELD=VALUE. The result is
    // empty at the end of the line or when '=' comes next.
    std::string_view word() {
        skip_blanks();
        size_t e = 0;
        while (e < rest_.size() && rest_[e] != ' ' && rest_[e] != '\t' && rest_[e] != '=') ++e;
        std::string_view w = rest_.substr(0, e);
        rest_.remove_prefix(e);
        return w;
    }
    // Does not skip blanks, so "op =5" is refused as a field, while "op= 5" passes because value()
    // skips them after the '='.
    bool take(char c) {
        if (rest_.empty() || rest_[0] != c) return false;
        rest_.remove_prefix(1);
        return true;
    }
    // Takes the rest without trailing blanks and empties the reader, so the check for leftover
    // text in parse_line() passes afterwards.
    std::string_view remainder() {
        skip_blanks();
        std::string_view r = rest_;
        while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.remove_suffix(1);
        rest_ = {};
        return r;
    }
    bool starts_quoted() {
        skip_blanks();
        return !rest_.empty() && rest_[0] == '"';
    }

    // A quoted string with escapes; the opening quote is next.
    bool quoted(std::string* out, std::string* error) {
        // Drops the opening quote without testing it; callers must have seen starts_quoted()
        // return true.
        rest_.remove_prefix(1);
        out->clear();
        while (!rest_.empty()) {
            char c = rest_[0];
            rest_.remove_prefix(1);
            if (c == '"') return true;
            if (c != '\\') {
                *out += c;
                continue;
            }
            // A lone backslash at the end of the line leaves the loop and is reported as an
            // unterminated string.
            if (rest_.empty()) break;
            char e = rest_[0];
            rest_.remove_prefix(1);
            switch (e) {
            case 'n': *out += '\n'; break;
            case 'r': *out += '\r'; break;
            case 't': *out += '\t'; break;
            case 'e': *out += '\x1b'; break;
            case '\\': *out += '\\'; break;
            case '"': *out += '"'; break;
            case 'x': {
                // Takes exactly two digits: "\x41B" gives "A" followed by "B". The size test comes
                // first because the next two characters are indexed directly.
                if (rest_.size() < 2 || !isxdigit(static_cast<unsigned char>(rest_[0])) ||
                    !isxdigit(static_cast<unsigned char>(rest_[1]))) {
                    *error = "\\x needs two hex digits";
                    return false;
                }
                *out += static_cast<char>(std::strtol(std::string(rest_.substr(0, 2)).c_str(), nullptr, 16));
                rest_.remove_prefix(2);
                break;
            }
            default: *error = std::string("unknown escape \\") + e; return false;
            }
        }
        *error = "unterminated string";
        return false;
    }

    // Up to the next blank, or a quoted string.
    bool value(std::string* out, bool* was_quoted, std::string* error) {
        skip_blanks();
        *was_quoted = starts_quoted();
        if (*was_quoted) return quoted(out, error);
        // Unlike word(), a bare value may contain '=', so in text=a=b the value is "a=b".
        size_t e = 0;
        while (e < rest_.size() && rest_[e] != ' ' && rest_[e] != '\t') ++e;
        *out = std::string(rest_.substr(0, e));
        rest_.remove_prefix(e);
        // Only a bare value can be missing; a quoted "" has already returned above as a valid
        // empty string.
        if (out->empty()) {
            *error = "missing value";
            return false;
        }
        return true;
    }

private:
    std::string_view rest_;
};

bool parse_integer(std::string_view text, int64_t* out) {
    if (text.empty()) return false;
    // strtoll needs a terminating null, which a view into the middle of a line does not have.
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the base from the prefix: "0x10" is 16, "10" is 10 and "010" is octal 8.
    long long v = std::strtoll(s.c_str(), &end, 0);
    // errno catches values outside 64 bits, and the end pointer catches trailing characters, as in
    // "12ab".
    if (errno || end != s.c_str() + s.size()) return false;
    *out = v;
    return true;
}

// Each bracket is optional, so "[1,2]" and "1,2" give the same list and "[]" gives an empty one. A
// trailing comma is accepted, but "1,,2" fails on its empty middle item. A bare value ends at a
// blank, so a list in a script has to be written without spaces.
bool parse_list(std::string_view text, std::vector<uint32_t>* out) {
    if (!text.empty() && text.front() == '[') text.remove_prefix(1);
    if (!text.empty() && text.back() == ']') text.remove_suffix(1);
    out->clear();
    while (!text.empty()) {
        size_t comma = text.find(',');
        int64_t v = 0;
        if (!parse_integer(text.substr(0, comma), &v) || v < 0 || v > UINT32_MAX) return false;
        out->push_back(static_cast<uint32_t>(v));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return true;
}

// Reads one FIELD=VALUE pair and stores it in the type the schema gives for that name, not the
// type the value looks like: 12 stays text in a text field.
bool parse_field(const message_schema& schema, line_reader& in, devserver_message* m, std::string* error) {
    std::string name(in.word());
    if (!in.take('=')) {
        *error = "expected FIELD=VALUE, got '" + name + "'";
        return false;
    }
    const field_schema* field = find_field_schema(schema, name);
    if (!field) {
        *error = "service '" + std::string(schema.service) + "' has no field '" + name + "'";
        return false;
    }
    std::string value;
    bool quoted = false;
    if (!in.value(&value, &quoted, error)) return false;
    switch (field->kind) {
    case field_kind::text: m->set(name, value); return true;
    case field_kind::integer: {
        int64_t number = 0;
        int32_t named = 0;
        // Symbolic names are tried before numbers, and only for unquoted values. The range runs
        // from INT32_MIN to UINT32_MAX so that both -1 and 4294967295 can be written for 32-bit
        // fields.
        if (!quoted && find_enum_value(*field, value, &named)) number = named;
        else if (quoted || !parse_integer(value, &number) || number < INT32_MIN || number > UINT32_MAX) {
            *error = "field '" + name + "' needs a number, got '" + value + "'";
            return false;
        }
        m->set(name, number);
        return true;
    }
    case field_kind::list: {
        std::vector<uint32_t> list;
        if (quoted || !parse_list(value, &list)) {
            *error = "field '" + name + "' needs a list like [1,2,3], got '" + value + "'";
            return false;
        }
        m->set(name, std::move(list));
        return true;
    }
    }
    return false;
}

bool parse_milliseconds(line_reader& in, int64_t* out, std::string* error) {
    std::string_view w = in.word();
    // parse_integer() stores its result before the range is checked, so *out may hold a refused
    // value when this returns false.
    if (!parse_integer(w, out) || *out < 0 || *out > max_milliseconds) {
        *error = "expected milliseconds, got '" + std::string(w) + "'";
        return false;
    }
    return true;
}

// Binary mode keeps the bytes exactly as they are on disk. An empty file counts as success:
// copying nothing sets the fail state on s, not on in.
bool read_file(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *out = s.str();
    return !in.bad();
}

// Reads FILE and the optional CHUNK, then loads the bytes at once, so a missing file fails the
// parse and not the running scenario.
bool parse_flood(line_reader& in, const std::string& base_dir, scenario_step* step, std::string* error) {
    step->op = scenario_op::flood;
    bool quoted = false;
    if (!in.value(&step->text, &quoted, error)) {
        // Matches the exact text set by line_reader::value(), so the two must change together.
        // Other errors, such as a bad escape, pass through unchanged.
        if (*error == "missing value") *error = "flood needs a file";
        return false;
    }
    step->number = default_flood_chunk;
    // The default stays unless something follows the file name; that word must then be a valid
    // chunk.
    if (!in.at_end()) {
        std::string_view w = in.word();
        if (!parse_integer(w, &step->number) || step->number < 1 || step->number > max_flood_chunk) {
            *error = "expected a chunk of 1 to " + std::to_string(max_flood_chunk) + " bytes, got '" +
                     std::string(w) + "'";
            return false;
        }
    }
    if (!in.at_end()) {
        *error = "unexpected text after 'flood'";
        return false;
    }
    std::string path = step->text;
    // step->text keeps the name as written in the script; only this local path gets the directory
    // in front.
    if (!path.empty() && path[0] != '/' && !base_dir.empty()) path = base_dir + "/" + path;
    if (!read_file(path, &step->data)) {
        *error = "cannot read '" + path + "'";
        return false;
    }
    return true;
}

// Checks the count and the optional batch, so "soak 5000 200" means 25 batches. The minimum of 1
// for the batch matters to the runner, whose soak loop would never advance with 0. Leftover text
// is caught by parse_line().
bool parse_soak(line_reader& in, scenario_step* step, std::string* error) {
    step->op = scenario_op::soak;
    std::string_view w = in.word();
    if (!parse_integer(w, &step->number) || step->number < 1 || step->number > max_soak_messages) {
        *error = "expected a count of 1 to " + std::to_string(max_soak_messages) + " messages, got '" + std::string(w) + "'";
        return false;
    }
    step->batch = default_soak_batch;
    if (!in.at_end()) {
        w = in.word();
        if (!parse_integer(w, &step->batch) || step->batch < 1 || step->batch > 100000) {
            *error = "expected a batch of 1 to 100000 messages, got '" + std::string(w) + "'";
            return false;
        }
    }
    return true;
}

// Fills one step from one line that is neither blank nor a comment. Branches that read arguments
// leave the reader just after them, and the shared check at the end refuses whatever remains.
bool parse_line(std::string_view text, const std::string& base_dir, scenario_step* step, std::string* error) {
    line_reader in(text);
    std::string_view op = in.word();
    if (op == "send" || op == "text") {
        // "text" only fixes the service and reads a first value without a field name. After that
        // it is handled like "send", so further FIELD=VALUE pairs may follow.
        std::string service = op == "text" ? "text_block" : std::string(in.word());
        const message_schema* schema = find_message_schema(service);
        // These two services are refused here even when they have a schema, yet wait_message
        // accepts any service that has one.
        if (!schema || service == "versioninfo" || service == "rpc/ping") {
            *error = "unknown service '" + service + "'";
            return false;
        }
        step->op = scenario_op::send;
        step->message = devserver_message(service);
        if (op == "text") {
            std::string value;
            bool quoted = false;
            if (!in.value(&value, &quoted, error)) return false;
            step->message.set("text", value);
        }
        // Runs until the line is used up, so this branch can return without the leftover check
        // below. A send with no fields is valid.
        while (!in.at_end())
            if (!parse_field(*schema, in, &step->message, error)) return false;
        return true;
    }
    if (op == "wait_command") {
        step->op = scenario_op::wait_command;
        // Quotes are needed for text with escapes or with blanks at either end. Unquoted, the
        // whole rest of the line is taken, inner blanks included; if nothing is left, the step
        // waits for an empty line.
        if (in.starts_quoted()) {
            if (!in.quoted(&step->text, error)) return false;
        } else {
            step->text = std::string(in.remainder());
        }
    } else if (op == "wait_message") {
        step->op = scenario_op::wait_message;
        step->text = std::string(in.word());
        // A misspelled service is caught here; otherwise the wait could only end by timing out.
        if (!find_message_schema(step->text)) {
            *error = "unknown service '" + step->text + "'";
            return false;
        }
    } else if (op == "sleep" || op == "timeout") {
        step->op = op == "sleep" ? scenario_op::sleep : scenario_op::timeout;
        if (!parse_milliseconds(in, &step->number, error)) return false;
    } else if (op == "pings") {
        step->op = scenario_op::pings;
        std::string_view w = in.word();
        if (w != "on" && w != "off") {
            *error = "expected 'pings on' or 'pings off'";
            return false;
        }
        step->number = w == "on" ? 1 : 0;
    } else if (op == "close") {
        step->op = scenario_op::close;
    } else if (op == "flood") {
        if (!parse_flood(in, base_dir, step, error)) return false;
    } else if (op == "soak") {
        if (!parse_soak(in, step, error)) return false;
    } else if (op == "fault") {
        step->op = scenario_op::fault;
        std::string_view w = in.word();
        // The kind is stored as a number and cast back to scenario_fault by the runner.
        if (w == "corrupt") step->number = static_cast<int64_t>(scenario_fault::corrupt);
        else if (w == "reset") step->number = static_cast<int64_t>(scenario_fault::reset);
        else if (w == "stall") step->number = static_cast<int64_t>(scenario_fault::stall);
        else {
            *error = "expected 'fault corrupt', 'fault reset' or 'fault stall'";
            return false;
        }
    } else {
        *error = "unknown step '" + std::string(op) + "'";
        return false;
    }
    // Catches extra words, as in "close now" or "sleep 5 6".
    if (!in.at_end()) {
        *error = "unexpected text after '" + std::string(op) + "'";
        return false;
    }
    return true;
}

}  // namespace

bool parse_scenario_script(std::string_view source, scenario_script* out, std::string* error,
                           const std::string& base_dir) {
    // Cleared first, so after a failure out holds just the steps that came before the bad line.
    out->steps.clear();
    int32_t number = 0;
    while (!source.empty()) {
        size_t end = source.find('\n');
        std::string_view text = source.substr(0, end);
        // The last line may lack a line end; the whole rest is then consumed, which ends the loop.
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        // Counted before blank and comment lines are skipped, so reported numbers match the file
        // as an editor shows it.
        ++number;
        // Lets scripts with CRLF line ends parse the same way.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        size_t first = text.find_first_not_of(" \t");
        // '#' starts a comment only as the first character after blanks; later in a line it is
        // ordinary text, as in wait_command say #1.
        if (first == std::string_view::npos || text[first] == '#') continue;
        scenario_step step;
        step.line = number;
        std::string reason;
        if (!parse_line(text, base_dir, &step, &reason)) {
            *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        out->steps.push_back(std::move(step));
    }
    return true;
}

bool load_scenario_script(const std::string& path, scenario_script* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read '" + path + "'";
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    std::string reason;
    size_t slash = path.rfind('/');
    // "tests/a.txt" gives "tests" and "a.txt" gives ".". For "/a.txt" the slash itself is kept,
    // since an empty directory would mean the working directory.
    std::string base_dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    if (!parse_scenario_script(s.str(), out, &reason, base_dir)) {
        *error = path + ", " + reason;
        return false;
    }
    return true;
}
