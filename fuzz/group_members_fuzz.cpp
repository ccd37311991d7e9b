// The group member parser on any text, as the server's "group" tag brings
// it, and the row layout of whatever it accepted, for row heights the input
// picks. The list never passes its cap, every name stays on its own line,
// and the rows lie one below the other inside the preferred height.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_support.h"
#include "panels/group_members.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    kest_group_row_heights heights;
    heights.tall = input.ConsumeIntegralInRange<int32_t>(1, 200);
    heights.short_row = input.ConsumeIntegralInRange<int32_t>(1, 200);
    std::string text = input.ConsumeRemainingBytesAsString();

    kest_group_members group;
    bool any = group.update_members(text.c_str());
    const auto& members = group.members();
    FUZZ_CHECK(any == !members.empty());
    FUZZ_CHECK(static_cast<int32_t>(members.size()) <= kest_group_members::max_members);
    for (const kest_group_member& member : members) {
        FUZZ_CHECK(member.kind >= 0 && member.kind <= 2);
        FUZZ_CHECK(member.name.find('\n') == std::string::npos);
        FUZZ_CHECK(member.kind != 0 || !member.name.empty());
        // At most max_name characters, each at most four bytes of UTF-8.
        FUZZ_CHECK(member.name.size() <= 4 * kest_group_members::max_name);
    }

    std::vector<kest_group_row> rows = group.row_geometry(heights);
    FUZZ_CHECK(rows.size() == members.size());
    int32_t below = 1;  // the first free row of pixels
    for (size_t i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(rows[i].top >= below);
        FUZZ_CHECK(rows[i].height == (members[i].kind == 0 ? heights.tall : heights.short_row));
        FUZZ_CHECK(group.member_at(rows[i].top, heights) == static_cast<int32_t>(i));
        below = rows[i].top + rows[i].height + 1;
    }
    if (!rows.empty()) {
        FUZZ_CHECK(below <= group.preferred_height(heights));
        FUZZ_CHECK(group.member_at(below, heights) == -1);
    }

    // A single line on its own: stored only when it reports success.
    kest_group_member one;
    one.name = "untouched";
    if (!kest_group_members::parse_update_line(text.c_str(), &one)) FUZZ_CHECK(one.name == "untouched");
    return 0;
}
