// The services the development server speaks and the fields of their
// messages, by name. Scripts are checked against this table when they are
// loaded, the recorder writes fields in this order, and message_codec maps
// each entry onto its generated protobuf class.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "message.h"

struct enum_name {
    const char* name;
    int32_t value;
};

struct field_schema {
    const char* name;
    field_kind kind;
    const std::vector<enum_name>* enum_names = nullptr;  // symbolic values a script may use
};

struct message_schema {
    const char* service;    // "text_block", "kvp", ...
    const char* type_name;  // full protobuf type name
    std::vector<field_schema> fields;
};

// Every service: what the server sends (the client's handlers), what the
// client sends ("text_block", "versioninfo") and the keepalive ("rpc/ping").
const std::vector<message_schema>& all_message_schemas();
const message_schema* find_message_schema(std::string_view service);
const field_schema* find_field_schema(const message_schema& schema, std::string_view field);
// The value of a symbolic enum name, or false.
bool find_enum_value(const field_schema& field, std::string_view name, int32_t* value);
