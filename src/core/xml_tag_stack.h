// The stack of open element names that the XML writer and reader keep.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class kest_xml_tag_stack {
public:
    // Names longer than this are kept cut to their first max_name characters.
    static constexpr size_t max_name = 999;

    void push(const char* name) {
        std::string s(name ? name : "");
        if (s.size() > max_name) s.resize(max_name);
        names_.push_back(std::move(s));
    }
    // The popped name; an empty stack gives false and leaves out untouched.
    bool pop(std::string& out) {
        if (names_.empty()) return false;
        out = std::move(names_.back());
        names_.pop_back();
        return true;
    }
    bool empty() const { return names_.empty(); }
    size_t depth() const { return names_.size(); }
    const std::string& top() const { return names_.back(); }

private:
    std::vector<std::string> names_;
};
