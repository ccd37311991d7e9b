// Where client commands write their replies: the main window's notice writers
// implement this, tests collect the text.
#pragma once

class kest_notice_output {
public:
    virtual ~kest_notice_output() = default;
    virtual void write_notice_text(const char* text) = 0;
};
