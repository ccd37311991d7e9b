/*
 * Keeps a message's fields as a flat vector searched by name: the set overloads go through
 * field_for, which reuses the entry of that name or appends one, and the typed getters go through
 * find.
 */
#include "message.h"

namespace {

// The returned reference points into the vector, so it holds only until the next field is
// appended.
message_field& field_for(devserver_message& m, std::string_view name) {
    for (auto& f : m.fields)
        if (f.name == name) return f;
    m.fields.emplace_back();
    m.fields.back().name = std::string(name);
    return m.fields.back();
}

}  // namespace

devserver_message& devserver_message::set(std::string_view name, int64_t value) {
    message_field& f = field_for(*this, name);
    f.kind = field_kind::integer;
    f.number = value;
    return *this;
}

devserver_message& devserver_message::set(std::string_view name, std::string_view value) {
    message_field& f = field_for(*this, name);
    f.kind = field_kind::text;
    f.text = std::string(value);
    return *this;
}

devserver_message& devserver_message::set(std::string_view name, std::vector<uint32_t> values) {
    message_field& f = field_for(*this, name);
    f.kind = field_kind::list;
    f.list = std::move(values);
    return *this;
}

const message_field* devserver_message::find(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// A field of another kind reads as absent: after set("hp", "5"), number("hp") is 0.
int64_t devserver_message::number(std::string_view name) const {
    const message_field* f = find(name);
    return f && f->kind == field_kind::integer ? f->number : 0;
}

std::string devserver_message::text(std::string_view name) const {
    const message_field* f = find(name);
    return f && f->kind == field_kind::text ? f->text : std::string();
}
