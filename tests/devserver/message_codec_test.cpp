// Every service's fields survive the generated protobuf classes both ways,
// so the field table and the .proto files cannot drift apart.
#include <gtest/gtest.h>

#include <string>

#include "message_codec.h"
#include "message_schema.h"

namespace {

// Walks the whole schema table, so a field or service added there is covered without a change
// here. Each message is filled, encoded, serialised, decoded and compared field by field.
TEST(message_codec_test, every_field_of_every_service_round_trips) {
    for (const message_schema& schema : all_message_schemas()) {
        devserver_message m(schema.service);
        // Counts through the fields of a message so that each integer and list gets a value of its
        // own; two fields with swapped numbers would otherwise compare equal. Text values differ
        // by the field name they begin with.
        int64_t n = 1;
        for (const field_schema& f : schema.fields) {
            switch (f.kind) {
            case field_kind::integer: m.set(f.name, n * 7); break;
            case field_kind::text:
                // Only the bytes field may carry any byte; string fields must be UTF-8.
                m.set(f.name, std::string(f.name) + (std::string(f.name) == "text" ? "\xff;\n" : "\xc3\xa9;\n"));
                break;
            // The second element is the largest 32-bit value, which would come back changed if it
            // were handled as signed or cut short.
            case field_kind::list: m.set(f.name, std::vector<uint32_t>{static_cast<uint32_t>(n), 0xffffffffu}); break;
            }
            ++n;
        }
        auto encoded = encode_message(m);
        ASSERT_NE(encoded, nullptr) << schema.service;
        EXPECT_EQ(encoded->GetTypeName(), schema.type_name);
        std::string bytes = encoded->SerializeAsString();

        devserver_message back;
        ASSERT_TRUE(decode_message(schema.service, schema.type_name, reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()), &back))
            << schema.service;
        EXPECT_EQ(back.service, schema.service);
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        // Comparing by index also checks that the order of the fields is kept.
        ASSERT_EQ(back.fields.size(), m.fields.size()) << schema.service;
        for (size_t i = 0; i < m.fields.size(); ++i) {
            EXPECT_EQ(back.fields[i].name, m.fields[i].name);
            EXPECT_EQ(back.fields[i].number, m.fields[i].number) << schema.service << "." << m.fields[i].name;
            EXPECT_EQ(back.fields[i].text, m.fields[i].text) << schema.service << "." << m.fields[i].name;
            EXPECT_EQ(back.fields[i].list, m.fields[i].list) << schema.service << "." << m.fields[i].name;
        }
    }
}

TEST(message_codec_test, unset_fields_are_left_out_and_unknown_types_refused) {
    devserver_message m("hpbar");
    // max_hp is set to 0 and does not come back, so the receiver cannot tell a zero from a field
    // that was never set. The -1 shows that negative numbers survive.
    m.set("hp", 5).set("max_hp", 0).set("move", -1);
    auto encoded = encode_message(m);
    std::string bytes = encoded->SerializeAsString();
    devserver_message back;
    ASSERT_TRUE(decode_message("hpbar", "zclient_rpc.hpbar_data", reinterpret_cast<const uint8_t*>(bytes.data()),
                               static_cast<uint32_t>(bytes.size()), &back));
    ASSERT_EQ(back.fields.size(), 2u);
    EXPECT_EQ(back.fields[0].name, "hp");
    EXPECT_EQ(back.fields[1].name, "move");
    EXPECT_EQ(back.fields[1].number, -1);

    EXPECT_EQ(encode_message(devserver_message("nosuch")), nullptr);
    // The type name is unknown, so the call is refused although its input is null and empty.
    EXPECT_FALSE(decode_message("x", "zclient_rpc.nosuch", nullptr, 0, &back));
    // In protobuf's encoding 0x0a announces field 1 with a length, and 0x7f is a length of 127
    // with no bytes behind it.
    const uint8_t garbage[] = {0x0a, 0x7f};  // a length running past the end
    EXPECT_FALSE(decode_message("text_block", "kest_client_rpc.text_block", garbage, sizeof garbage, &back));
    // The framing is correct this time, one byte of length 1, so only the check of the string's
    // content can refuse it. The same byte is accepted in the bytes field of the test above.
    const uint8_t not_utf8[] = {0x0a, 0x01, 0xff};  // a string field that is not UTF-8
    EXPECT_FALSE(decode_message("kvp", "kest_client_rpc.generic_kv_event", not_utf8, sizeof not_utf8, &back));
}

}  // namespace
