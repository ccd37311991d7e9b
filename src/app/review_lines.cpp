#include "app/review_lines.h"

#include <algorithm>

namespace {

// Length of the valid UTF-8 sequence at the start of text, or 0.
size_t utf8_sequence(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length;
    uint32_t code;
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3f);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff))) return 0;
    if (code >= 0xd800 && code <= 0xdfff) return 0;
    return length;
}

bool valid_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8_sequence(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

kest_review_lines::kest_review_lines(size_t max_lines) : max_lines_(std::max<size_t>(max_lines, 1)) {}

std::string kest_review_lines::clean_line(std::string_view line) {
    bool utf8 = valid_utf8(line);
    std::string out;
    out.reserve(line.size());
    for (char ch : line) {
        auto c = static_cast<unsigned char>(ch);
        if ((c < 32 && c != '\t') || c == 127) continue;
        if (utf8 || c < 0x80) {
            out.push_back(ch);
        } else {
            // Latin-1: the byte is the code point.
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

int64_t kest_review_lines::count_characters(std::string_view utf8) {
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
}

void kest_review_lines::add(std::string_view text) {
    line added;
    added.text = clean_line(text);
    added.characters = count_characters(added.text);
    waiting_.push_back(std::move(added));
    // Lines the view would cut at once are not worth keeping.
    if (waiting_.size() > max_lines_) waiting_.pop_front();
}

void kest_review_lines::set_open_line(std::string_view text) { open_wanted_ = clean_line(text); }

kest_review_update kest_review_lines::take_update() {
    kest_review_update update;
    if (held_ || !has_waiting()) return update;
    if (!open_shown_.empty()) {
        // Taken away whole, with the line feed before it, and shown again below if still open.
        update.remove_tail_characters = count_characters(open_shown_) + (shown_.empty() ? 0 : 1);
        open_shown_.clear();
    }
    size_t total = shown_.size() + waiting_.size();
    size_t cut = total > max_lines_ ? total - max_lines_ : 0;
    if (cut >= shown_.size() && !shown_.empty()) {
        // Everything shown goes: the whole text, with no line feed left over.
        for (const line& gone : shown_) update.remove_characters += gone.characters + 1;
        update.remove_characters -= 1;
        cut -= shown_.size();
        shown_.clear();
    } else {
        for (; cut > 0; --cut) {
            update.remove_characters += shown_.front().characters + 1;
            shown_.pop_front();
        }
    }
    // waiting_ never holds more than max_lines_, so what is left to cut is none.
    for (line& added : waiting_) {
        if (!shown_.empty() || !update.append.empty()) update.append.push_back('\n');
        update.append += added.text;
        shown_.push_back(std::move(added));
    }
    waiting_.clear();
    if (!open_wanted_.empty()) {
        if (!shown_.empty()) update.append.push_back('\n');
        update.append += open_wanted_;
        open_shown_ = open_wanted_;
    }
    return update;
}

void kest_review_lines::clear() {
    shown_.clear();
    waiting_.clear();
    open_wanted_.clear();
    open_shown_.clear();
}

std::string kest_review_lines::shown_text() const {
    std::string text;
    for (const line& shown : shown_) {
        if (&shown != &shown_.front()) text.push_back('\n');
        text += shown.text;
    }
    if (!open_shown_.empty()) text += (shown_.empty() ? "" : "\n") + open_shown_;
    return text;
}
