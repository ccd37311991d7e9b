// One application message as the development server handles it: a service
// name and the fields of its protobuf message by name. The world produces
// these, a scenario script spells them out, the recorder writes the ones the
// client sent; message_codec turns them into and out of the generated classes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class field_kind { integer, text, list };

struct message_field {
    std::string name;
    field_kind kind = field_kind::integer;
    int64_t number = 0;             // integer fields (int32, uint32 and enums)
    std::string text;               // string and bytes fields; may hold any byte
    std::vector<uint32_t> list;     // packed repeated uint32 fields
};

struct devserver_message {
    std::string service;
    std::vector<message_field> fields;

    devserver_message() = default;
    explicit devserver_message(std::string service_name) : service(std::move(service_name)) {}

    devserver_message& set(std::string_view name, int64_t value);
    devserver_message& set(std::string_view name, int32_t value) { return set(name, static_cast<int64_t>(value)); }
    devserver_message& set(std::string_view name, std::string_view value);
    devserver_message& set(std::string_view name, const char* value) { return set(name, std::string_view(value)); }
    devserver_message& set(std::string_view name, std::vector<uint32_t> values);

    const message_field* find(std::string_view name) const;
    // 0 / empty when the field is absent (as protobuf reads an unset field).
    int64_t number(std::string_view name) const;
    std::string text(std::string_view name) const;
};
