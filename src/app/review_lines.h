// The lines the review view (review_view.h) holds, and the lines waiting to
// be added to it, without a window.
//
// The view is a native text control a screen reader walks with its caret.
// While the player reads in it (held), arriving lines wait here, so the
// reader's place never moves under them; once the view lets go, take_update
// says what to cut from its front and what to append, so that it keeps the
// last max_lines lines. Waiting lines are bounded the same way: a flood
// while the player reads keeps only its newest max_lines lines.
//
// The open line, a prompt that waits for its line feed ("Password: "), is
// shown after the last line and replaced as it grows or completes; it does
// not count as one of the max_lines.
//
// Positions count characters (Unicode code points), as the toolkit's text
// control counts them. Lines are kept as valid UTF-8: a line that is not
// (the game's 8-bit text) is read as Latin-1; control characters other than
// the tab are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// Applied in this order: the tail, then the front, then the appended text.
struct kest_review_update {
    int64_t remove_tail_characters = 0;  // from the end of the view's text (the open line going)
    int64_t remove_characters = 0;       // from the front of the view's text
    std::string append;                  // UTF-8, added at the end (starts with "\n" when text remains)
    bool empty() const { return remove_tail_characters == 0 && remove_characters == 0 && append.empty(); }
};

class kest_review_lines {
public:
    static constexpr size_t default_max_lines = 5000;

    explicit kest_review_lines(size_t max_lines = default_max_lines);

    void add(std::string_view line);
    // The text of the line not yet completed; empty when there is none.
    void set_open_line(std::string_view line);
    // Held while the player reads in the view: take_update gives nothing.
    void set_held(bool held) { held_ = held; }
    bool held() const { return held_; }
    bool has_waiting() const { return !waiting_.empty() || open_wanted_ != open_shown_; }

    // What the view must change now; afterwards it holds shown_lines().
    kest_review_update take_update();
    // Forgets every line; the view empties itself.
    void clear();

    size_t shown_lines() const { return shown_.size(); }
    size_t max_lines() const { return max_lines_; }
    // The text the view holds after the last update, as a test compares it.
    std::string shown_text() const;

    // The line as the view shows it: valid UTF-8 without control characters.
    static std::string clean_line(std::string_view line);
    static int64_t count_characters(std::string_view utf8);

private:
    struct line {
        std::string text;
        int64_t characters = 0;
    };

    size_t max_lines_;
    bool held_ = false;
    std::deque<line> shown_;
    std::deque<line> waiting_;
    std::string open_wanted_;  // the open line as it is now
    std::string open_shown_;   // the open line the view holds
};
