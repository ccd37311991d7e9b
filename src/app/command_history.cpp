/*
 * Keeps sent lines in named lists and walks an index through the current one for Up and Down.
 * add_sent_line inserts at entry 2 and puts the index back to 1; older and newer move it by one,
 * saving the unfinished text in entry 1 when they leave it, so it can be shown again.
 */
#include "app/command_history.h"

#include <algorithm>

namespace {
const std::wstring empty_text;
}

kest_history_list::kest_history_list(const char* name, int32_t entries)
    : name_(name && *name ? name : "default"), limit_(std::max<int32_t>(entries, 2)), entries_(2) {}

const std::wstring& kest_history_list::entry(int32_t index) const {
    if (index < 0 || index >= size()) return empty_text;
    return entries_[static_cast<size_t>(index)];
}

void kest_history_list::add_sent_line(const std::wstring& line) {
    // At a limit of 2 nothing sent is kept. The size test comes before the comparison because
    // entry 2 may not exist yet.
    if (limit_ > 2 && (size() < 3 || entries_[2] != line)) {
        entries_.insert(entries_.begin() + 2, line);
        if (size() > limit_) entries_.pop_back();
    }
    index = 1;
    entries_[1].clear();
}

void kest_history_list::set_edited_line(const std::wstring& line) { entries_[1] = line; }

int32_t kest_history_list::find_older(const std::wstring& part, int32_t from) const {
    for (int32_t i = std::max(from, 2); i < size(); ++i)
        if (entries_[static_cast<size_t>(i)].find(part) != std::wstring::npos) return i;
    return -1;
}

kest_command_history::kest_command_history(int32_t entries) : entries_(entries) {
    select_history_list("disconnected");
    current_->add_sent_line(L"connect");
}

void kest_command_history::select_history_list(const char* name) {
    std::string wanted = name && *name ? name : "default";
    for (auto& list : lists_) {
        if (list->name() == wanted) {
            current_ = list.get();
            return;
        }
    }
    // The insert may move the pointers in the vector, but the lists themselves stay where they
    // are.
    lists_.insert(lists_.begin(), std::make_unique<kest_history_list>(wanted.c_str(), entries_));
    current_ = lists_.front().get();
}

bool kest_command_history::older(const std::wstring& text, std::wstring* shown) {
    kest_history_list& list = *current_;
    // With a limit of 100 the index stops at 99 at the latest; a list with one sent line has size
    // 3 and stops at 2.
    if (list.index >= list.limit() - 1 || list.index + 1 >= list.size()) return false;
    if (list.index == 1) list.set_edited_line(text);
    ++list.index;
    if (shown) *shown = list.entry(list.index);
    return true;
}

std::wstring kest_command_history::newer(const std::wstring& text) {
    kest_history_list& list = *current_;
    if (list.index <= 0) return std::wstring();
    if (list.index == 1) list.set_edited_line(text);
    --list.index;
    return list.entry(list.index);
}
