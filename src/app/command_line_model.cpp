/*
 * Turns key presses, typed characters, wheel turns and pastes into changes to a caller-supplied
 * kest_editor_state, and passes finished lines to virtual hooks. A key goes first to key_down,
 * which tries keypad walking, then password mode, then history search, then ordinary line
 * handling. If it returns false for a character key, the character is expected in typed_character,
 * which keeps it for the password or the search text, or declines it. Both modes reach send_line
 * through Enter, so history, clearing and the hook are handled in one place. The hidden text, the
 * search and the held key live in the model between calls, while the visible line lives in the
 * state.
 */
#include "app/command_line_model.h"

#include <algorithm>

#include "core/debug_log.h"
#include "display/transliterate.h"

void kest_editor_state::show(const std::wstring& shown) {
    text = shown;
    // Reset before end() is called on the next line: a leftover text_length would win over
    // text.size() and put the caret at the old line's end.
    text_length = -1;
    caret = selection_from = selection_to = end();
    changed = true;
}

// Out-of-range positions are clamped rather than refused, and any selection collapses onto the
// caret. Only the length is needed, so this also works on a state read without its text.
void kest_editor_state::place_caret(int64_t position) {
    caret = selection_from = selection_to = std::clamp<int64_t>(position, 0, end());
    changed = true;
}

void kest_editor_state::select_all() {
    selection_from = 0;
    selection_to = caret = end();
    changed = true;
}

std::string kest_to_utf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        // Surrogates and values above 0x10ffff have no UTF-8 form, so each becomes a single "?".
        // Past this point the four branches cover all remaining values.
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = '?';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits. For U+20AC the shifts give 2, 2 and 0x2c, so the
            // output is e2 82 ac.
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

std::wstring kest_from_utf8(const std::string& text) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<uint8_t>(text[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a character, such as a stray continuation byte.
        int32_t extra = b < 0x80 ? 0 : (b & 0xe0) == 0xc0 ? 1 : (b & 0xf0) == 0xe0 ? 2 : (b & 0xf8) == 0xf0 ? 3 : -1;
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1f) : extra == 2 ? (b & 0x0f) : (b & 0x07);
        // Checks that the whole sequence fits before any of it is read. A lone c3 at the end needs
        // one more byte, 0 + 1 < 1 fails, and it becomes "?".
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        for (int32_t k = 1; ok && k <= extra; ++k) {
            auto next = static_cast<uint8_t>(text[i + k]);
            ok = (next & 0xc0) == 0x80;
            c = (c << 6) | (next & 0x3f);
        }
        if (!ok) {
            out += L'?';
            // Only the lead byte is skipped, so what follows it gets its own chance to decode: c3
            // 41 yields "?" and then "A".
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string kest_cut_utf8(const std::string& text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // text[cut] is the first byte left out, and it exists because the text is longer than
    // max_bytes. With 61 c3 a9 and a limit of 2, text[2] is a continuation byte, so cut drops to 1
    // and only "a" is returned.
    size_t cut = max_bytes;
    // Step back over continuation bytes so the last character stays whole.
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xc0) == 0x80) --cut;
    return text.substr(0, cut);
}

namespace {

// Left counts as Home and Right as End because the callers ask whether a key heads for that edge
// of the line, where both have nowhere further to go.
bool is_home(int32_t key) { return key == KEST_KEY_HOME || key == KEST_KEY_LEFT || key == KEST_KEY_PAD_HOME; }
bool is_end(int32_t key) { return key == KEST_KEY_END || key == KEST_KEY_RIGHT || key == KEST_KEY_PAD_END; }

// Once keypad walking has passed on a keypad key, it acts as the key printed on it.
int32_t keypad_as_plain_key(int32_t key) {
    switch (key) {
    case KEST_KEY_PAD_UP: return KEST_KEY_UP;
    case KEST_KEY_PAD_DOWN: return KEST_KEY_DOWN;
    case KEST_KEY_PAD_LEFT: return KEST_KEY_LEFT;
    case KEST_KEY_PAD_RIGHT: return KEST_KEY_RIGHT;
    case KEST_KEY_PAD_PAGE_UP: return KEST_KEY_PAGE_UP;
    case KEST_KEY_PAD_PAGE_DOWN: return KEST_KEY_PAGE_DOWN;
    // The keypad's Home, End and Enter keep their own codes, so code after this mapping has to
    // test for both variants, as is_home, is_end and the Enter checks do.
    default: return key;
    }
}

// Keys whose auto-repeat still works while Control is held.
bool repeats_with_control(int32_t key) {
    return key == KEST_KEY_BACKSPACE || key == KEST_KEY_UP || key == KEST_KEY_DOWN || key == KEST_KEY_PAGE_UP ||
           key == KEST_KEY_PAGE_DOWN;
}

}  // namespace

// Returns true when the key is used up. The order of the steps matters: the held-key record is
// updated before any early return, and password mode is tested before searching, browsing or
// selection can touch the line.
bool kest_command_line_model::key_down(const kest_key_event& original, kest_editor_state& state) {
    // Auto-repeat: the same key again without a key-up in between. Modifier keys
    // on their own are not tracked, so Shift+F1 is never taken for a repeat.
    bool repeat = key_held_ && held_key_code_ == original.key;
    // Reads whether Control was down at the previous press, so it must run before
    // held_with_control_ is overwritten below.
    bool repeat_with_control = repeat && held_with_control_;
    if (original.key != KEST_KEY_MODIFIER) {
        key_held_ = true;
        held_key_code_ = original.key;
        held_with_control_ = original.control;
    }

    if (keypad_walking && !original.control && !original.shift) {
        // Uses the untranslated key, since the mapping to plain keys further down would make
        // keypad arrows look like ordinary ones. A zero code, or a walk that reports 0, lets the
        // key continue as an editing key.
        int32_t code = keypad_walk_code(original.key);
        if (code && keypad_walk(code, repeat)) return true;
    }

    kest_key_event event = original;
    event.key = keypad_as_plain_key(event.key);
    if (hidden_input_) return hidden_key(event, state);
    if (searching_ || (event.control && !event.alt && event.key == 'R')) {
        if (history_search_key(event, state)) return true;
        if (searching_) return false;  // a character key: the window's char event brings it
    }

    int32_t key = event.key;
    // Relies on end() rather than the text, so it also holds when only the length was read.
    bool whole_selected = state.end() > 0 && state.selection_from == 0 && state.selection_to == state.end();
    if (whole_selected) {
        if (pushthrough && is_home(key)) {
            state.place_caret(0);
            return true;
        }
        if (key == KEST_KEY_UP && !event.control) {
            // Moves the caret to the end first, because browse steps through history only from
            // there; elsewhere it would move between the lines of a pasted text.
            state.place_caret(state.end());
            // The selected line is already the newest entry, so two steps reach the one before it.
            browse(true, state);
            if (!event.shift) browse(true, state);
            return true;
        }
    }

    // There is nothing before the caret to erase. A selection is exempt, because Backspace still
    // has to delete it.
    if (key == KEST_KEY_BACKSPACE && state.caret == 0 && !state.has_selection()) return true;
    if (is_home(key) && state.caret == 0) return true;
    if (is_end(key) && state.caret == state.end()) return true;

    if (key == KEST_KEY_ENTER || key == KEST_KEY_PAD_ENTER) {
        // Control+Enter is left to the window and skips both send_line and special_key.
        if (event.control) return false;
        send_line(state);
        return true;
    }
    if ((key == KEST_KEY_UP || key == KEST_KEY_DOWN) && !event.control) {
        browse(key == KEST_KEY_UP, state);
        return true;
    }

    // Swallows the repeats of a held Control shortcut, so holding it down acts once, except for
    // the keys listed in repeats_with_control.
    if (repeat_with_control && !repeats_with_control(key)) return true;
    return special_key(event, state) != 0;
}

bool kest_command_line_model::hidden_key(const kest_key_event& event, kest_editor_state& state) {
    switch (event.key) {
    case KEST_KEY_ENTER:
    case KEST_KEY_PAD_ENTER:
        // Control+Enter is consumed without sending, unlike outside password mode, where it goes
        // to the window.
        if (event.control) return true;
        send_line(state);
        return true;
    case KEST_KEY_BACKSPACE:
        if (!hidden_text_.empty()) hidden_text_.pop_back();
        // The mask is rebuilt from the hidden text's length after each change, which keeps one
        // mask character per hidden character and the caret at the end.
        state.show(std::wstring(hidden_text_.size(), mask_character));
        return true;
    case KEST_KEY_UP:
    case KEST_KEY_DOWN:
    case KEST_KEY_LEFT:
    case KEST_KEY_RIGHT:
    case KEST_KEY_HOME:
    case KEST_KEY_END:
    case KEST_KEY_PAD_HOME:
    case KEST_KEY_PAD_END:
        return true;  // no browsing and no caret: nothing may reveal or select the hidden line
    default:
        break;
    }
    if (special_key(event, state)) return true;
    // Select-all, cut and the toolkit's other Control shortcuts stay away from the mask.
    return event.control || event.alt;
}

// True means the search used the key. False has two meanings that key_down tells apart by
// searching_: still set, a character is on its way to typed_character; cleared, the key goes on to
// normal handling.
bool kest_command_line_model::history_search_key(const kest_key_event& event, kest_editor_state& state) {
    if (event.control && !event.alt && event.key == 'R') {
        if (searching_) {
            // Starts one entry past the one shown, while typed_character starts at the shown entry
            // itself.
            history_search_from(search_entry_ + 1, state);
        } else {
            searching_ = true;
            search_text_.clear();
            search_saved_line_ = state.text;
            search_entry_ = 1;
        }
        return true;
    }
    switch (event.key) {
    case KEST_KEY_MODIFIER:
        return true;  // Shift on its own, on the way to a capital
    case KEST_KEY_ESCAPE:
        searching_ = false;
        state.show(search_saved_line_);
        return true;
    case KEST_KEY_BACKSPACE:
        if (!search_text_.empty()) search_text_.pop_back();
        history_search_from(2, state);
        return true;
    case KEST_KEY_ENTER:
    case KEST_KEY_PAD_ENTER:
        searching_ = false;
        send_line(state);
        return true;
    default:
        break;
    }
    // A character key: its character comes to typed_character.
    if (!event.control && !event.alt && event.key < KEST_KEY_NAMED) return false;
    // Any other key ends the search and acts on the line shown.
    searching_ = false;
    // Drops the highlight on the matched part but keeps the caret, so the key that ended the
    // search does not act on a selection the search made.
    state.place_caret(state.caret);
    return false;
}

void kest_command_line_model::history_search_from(int32_t entry, kest_editor_state& state) {
    // With no search text the line shown stays as it is, for instance after Backspace has removed
    // the last character.
    if (search_text_.empty()) return;
    int32_t found = history.current().find_older(search_text_, entry);
    if (found < 0) return;  // nothing older holds it: the line shown stays
    search_entry_ = found;
    const std::wstring& line = history.current().entry(found);
    state.show(line);
    // Selects the leftmost match: "or" in "north or" is found at 1, giving a selection from 1 to 3
    // with the caret at 3.
    auto at = static_cast<int64_t>(line.find(search_text_));
    state.selection_from = at;
    state.selection_to = state.caret = at + static_cast<int64_t>(search_text_.size());
}

// When this is true the state may arrive with an empty text and only a length, so code that runs
// for such keys must not read state.text.
bool kest_command_line_model::is_plain_typing(const kest_key_event& event) const {
    return !hidden_input_ && !searching_ && !event.control && !event.alt && event.key >= 32 && event.key < 127;
}

void kest_command_line_model::key_up(int32_t key) {
    // Only releasing the most recently pressed key ends the repeat; letting go of an earlier key
    // while a later one is held changes nothing.
    if (key == held_key_code_) key_held_ = false;
}

bool kest_command_line_model::typed_character(wchar_t c, kest_editor_state& state) {
    if (searching_ && !hidden_input_) {
        if (c < 32 || c == 127) return true;
        // The character stays in the search text even if nothing matches, so Backspace has to
        // remove it again.
        search_text_ += c;
        history_search_from(search_entry_, state);
        return true;
    }
    if (!hidden_input_) return false;
    if (c >= 32 && c != 127) hidden_text_ += c;
    state.show(std::wstring(hidden_text_.size(), mask_character));
    return true;
}

bool kest_command_line_model::wheel(int32_t rotation, int32_t wheel_delta) {
    if (rotation == 0) return false;
    // Keeps the divisions below from dividing by zero.
    int32_t delta = std::max<int32_t>(wheel_delta, 1);
    int32_t old_total = wheel_total_;
    // Saturating: a stuck wheel must not overflow the running total.
    int64_t sum = static_cast<int64_t>(wheel_total_) + rotation;
    wheel_total_ = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN / 2, INT32_MAX / 2));
    // Counts whole notches crossed by the running total, so small turns add up. With a delta of
    // 120, two turns of 60 give 0/120 - 60/120 = 0 and then 60/120 - 120/120 = -1; positive
    // rotation therefore gives negative notches.
    int32_t notches = old_total / delta - wheel_total_ / delta;
    return wheel_scroll(notches) != 0;
}

std::string kest_command_line_model::line_text(const kest_editor_state& state) const {
    // The game speaks ASCII: accents and symbols become their plain stand-ins.
    return transliterate_to_ascii(kest_to_utf8(hidden_input_ ? hidden_text_ : state.text), max_read_bytes);
}

void kest_command_line_model::send_line(kest_editor_state& state) {
    // Taken before the field is cleared below, since it reads the visible or the hidden text.
    std::string line = line_text(state);
    // History receives the transliterated line, not the typed one. Empty lines and those of 10000
    // bytes or more are left out, yet they still reach the hook.
    if (!line.empty() && line.size() < max_history_bytes && !hidden_input_)
        history.current().add_sent_line(kest_from_utf8(line));
    if (!pushthrough || hidden_input_) {
        hidden_text_.clear();
        state.show(std::wstring());
    } else {
        // Leaving the line selected lets the next typed character replace it, while another Enter
        // sends it again.
        state.select_all();
    }
    send_line_hook(line);
}

void kest_command_line_model::erase_line(kest_editor_state& state) {
    hidden_text_.clear();
    state.show(std::wstring());
}

void kest_command_line_model::insert_text(const std::wstring& text, kest_editor_state& state) {
    if (hidden_input_) {
        // Going through typed_character drops control characters, so a line break in pasted text
        // neither enters the password nor sends it.
        for (wchar_t c : text) typed_character(c, state);
        state.show(std::wstring(hidden_text_.size(), mask_character));
        return;
    }
    // The selection may run backwards, hence min and max. Pasting "XY" over 4 to 1 in "hello"
    // replaces positions 1 to 3, giving "hXYo" with the caret at 3. The state must hold the full
    // text here, not just its length.
    int64_t from = std::clamp<int64_t>(std::min(state.selection_from, state.selection_to), 0, state.end());
    int64_t to = std::clamp<int64_t>(std::max(state.selection_from, state.selection_to), 0, state.end());
    if (from == to) from = to = std::clamp<int64_t>(state.caret, 0, state.end());
    state.text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
    state.place_caret(from + static_cast<int64_t>(text.size()));
}

void kest_command_line_model::manual_clipboard_paste(kest_editor_state& state) {
    if (debug_level >= 2) debug_printf("kest_command_line_input::manual_clipboard_paste()\n");
    std::wstring text;
    if (clipboard_text(&text)) insert_text(text, state);
}

std::string kest_command_line_model::selected_text(const kest_editor_state& state) const {
    if (hidden_input_ || !state.has_selection()) return std::string();
    int64_t from = std::clamp<int64_t>(std::min(state.selection_from, state.selection_to), 0, state.end());
    int64_t to = std::clamp<int64_t>(std::max(state.selection_from, state.selection_to), 0, state.end());
    return kest_to_utf8(state.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void kest_command_line_model::set_hidden_input(bool on, kest_editor_state& state) {
    // Repeating the switch must do nothing: turning it on twice would copy the mask from the
    // window over the real hidden text.
    if (on == hidden_input_) return;
    hidden_input_ = on;
    searching_ = false;
    // What the player typed ahead of the switch is kept: going hidden it moves
    // out of the window behind the mask, coming back it shows again. A sent
    // line that push-through left selected is not typed text (typing would
    // replace it), so it is dropped.
    if (on) {
        bool sent_line_selected = state.end() > 0 && state.selection_from == 0 && state.selection_to == state.end();
        hidden_text_ = sent_line_selected ? std::wstring() : state.text;
        state.show(std::wstring(hidden_text_.size(), mask_character));
    } else {
        std::wstring typed;
        // Swapping leaves hidden_text_ empty, so these characters cannot turn up in a later
        // password.
        typed.swap(hidden_text_);
        state.show(typed);
    }
}

void kest_command_line_model::browse(bool up, kest_editor_state& state) {
    if (state.caret >= state.end()) {
        if (up) {
            std::wstring shown;
            // When history has nothing older to give, the line and its caret stay untouched.
            if (history.older(state.text, &shown)) state.show(shown);
        } else {
            state.show(history.newer(state.text));
        }
        return;
    }
    // A line of several lines (pasted): Up and Down move the caret between line ends.
    if (up) {
        // The search starts left of the caret so that a caret already on a line break moves on. In
        // "ab\ncd\nef", with breaks at 2 and 5, Up goes from 5 to 2 and then to 0.
        size_t before = state.caret > 0 ? state.text.rfind(L'\n', static_cast<size_t>(state.caret - 1)) : std::wstring::npos;
        state.place_caret(before == std::wstring::npos ? 0 : static_cast<int64_t>(before));
    } else {
        // Starts one past the caret for the same reason: in that text Down goes from 2 to 5 and
        // then to the end at 8, where the next Down browses history.
        size_t after = state.text.find(L'\n', static_cast<size_t>(state.caret) + 1);
        state.place_caret(after == std::wstring::npos ? state.end() : static_cast<int64_t>(after));
    }
}
