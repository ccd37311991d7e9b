// Which addresses reach the browser, in what form, and when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window_notices.h"
#include "app/web_link.h"

namespace {

// Puts a recording function in place of the browser launch and checks which addresses reach it and
// in what form. Clicks take a longer way: open_url keeps the address, with its notice if there is
// one, until take_pending_url collects it. A failed open_web_link leaves its message in the notice
// queue that the fixture installs. The record and the chosen result are globals because
// record_launch is a free function, so SetUp resets them before each test.
std::vector<std::string> launched;
bool launch_result = true;

bool record_launch(const char* address) {
    // Recorded before the result is returned, so a launch that is told to fail still counts as an
    // attempt.
    launched.push_back(address);
    return launch_result;
}

class web_link : public ::testing::Test {
protected:
    void SetUp() override {
        launched.clear();
        launch_result = true;
        set_browser_launcher(record_launch);
        set_main_notice_queue(&notices);
    }
    void TearDown() override {
        set_browser_launcher(nullptr);
        // The queue is a member of the fixture and is destroyed after the test, so the pointer to
        // it must not stay installed.
        set_main_notice_queue(nullptr);
    }
    kest_notice_queue notices;
};

TEST_F(web_link, only_web_and_ftp_addresses_are_opened) {
    struct address_case {
        const char* given;
        const char* opened;  // null: refused
    };
    const address_case cases[] = {
        {"http://www.example.org/x?y=1", "http://www.example.org/x?y=1"},
        {"https://example.org", "https://example.org"},
        {"HTTPS://example.org", "HTTPS://example.org"},
        {"ftp://files.example.org/a.txt", "ftp://files.example.org/a.txt"},
        {"www.example.org/help", "http://www.example.org/help"},
        {"example.org", "http://example.org"},
        {"example.org:8080/faq", "http://example.org:8080/faq"},
        {"file:///etc/passwd", nullptr},
        {"file:/etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"JavaScript:alert(1)", nullptr},
        {"mailto:someone@example.org", nullptr},
        {"data:text/html,x", nullptr},
        {"javascript://alert(1)", nullptr},
        {"smb://host/share", nullptr},
        {"http://a.org/ --new-window", nullptr},
        {"http://a.org/\nb", nullptr},
        {"", nullptr},
    };
    for (const address_case& c : cases) {
        launched.clear();
        bool ok = kest_http_fork(c.given);
        if (c.opened) {
            EXPECT_TRUE(ok) << c.given;
            // Stops the test here when nothing was launched, since reading launched[0] from an
            // empty vector is undefined.
            ASSERT_EQ(launched.size(), 1u) << c.given;
            EXPECT_EQ(launched[0], c.opened);
        } else {
            EXPECT_FALSE(ok) << c.given;
            EXPECT_TRUE(launched.empty()) << c.given;
        }
    }
}

TEST_F(web_link, a_clicked_link_opens_once_on_the_next_tick) {
    open_url("www.example.org");
    EXPECT_TRUE(launched.empty()) << "nothing starts inside the click";
    kest_string_buffer url;
    ASSERT_TRUE(take_pending_url(url));
    EXPECT_STREQ(url.text(), "www.example.org");
    EXPECT_FALSE(take_pending_url(url)) << "one open per click";

    // The notice belongs to its address: a later click without one does not show the earlier one.
    kest_string_buffer notice;
    open_url("www.example.org/a", "Opening page a...");
    ASSERT_TRUE(take_pending_url(url, &notice));
    EXPECT_STREQ(notice.text(), "Opening page a...");
    open_url("www.example.org/a", "Opening page a...");
    // Replaces the address still waiting from the click before: b is taken, and its notice is
    // empty, not the one for page a.
    open_url("www.example.org/b");
    ASSERT_TRUE(take_pending_url(url, &notice));
    EXPECT_STREQ(url.text(), "www.example.org/b");
    EXPECT_STREQ(notice.text(), "");
}

TEST_F(web_link, a_long_address_is_cut_to_1023_characters) {
    // 19 characters come before the 2000 letters, so 2019 go in, 1023 come out and 996 are
    // dropped.
    std::string address = "http://example.org/" + std::string(2000, 'a');
    open_url(address.c_str());
    kest_string_buffer url;
    ASSERT_TRUE(take_pending_url(url));
    EXPECT_EQ(url.length(), 1023);
}

TEST_F(web_link, a_browser_that_does_not_start_gives_the_notice) {
    launch_result = false;
    EXPECT_FALSE(open_web_link("http://example.org/faq"));
    kest_string_buffer text;
    ASSERT_TRUE(notices.take(text));
    EXPECT_STREQ(text.text(), "\n\nSorry, but I can't seem to open your browser.\nhttp://example.org/faq\n\n");
}

TEST_F(web_link, addresses_of_the_two_endpoints) {
    kest_string_buffer out;
    // Port 0 leaves the port out of the address, while 8080 below is written after a colon. The
    // path brings its own leading slash.
    kest_make_web_address(out, "www.example.org", 0, "/?zc");
    EXPECT_STREQ(out.text(), "http://www.example.org/?zc");
    kest_make_web_address(out, "help.example.org", 8080, "/faq");
    EXPECT_STREQ(out.text(), "http://help.example.org:8080/faq");
}

}  // namespace
