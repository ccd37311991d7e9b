/*
 * Converts between devserver_messages and protobuf objects through a table of codecs, one per
 * protobuf type. Encoding maps the service to a type name through the message schema, finds that
 * type's codec and lets it copy the fields present in the message. Decoding gets the type name
 * from the caller and goes straight to the codec. Each codec is a list of field names paired with
 * a writer and a reader, which the three field macros generate. The codec table is built on first
 * use and only read afterwards.
 */
#include "message_codec.h"

#include <functional>
#include <string>
#include <vector>

#include "message_schema.h"
#include "rpc/proto/kest_client_rpc.pb.h"
#include "rpc/proto/kest_server_rpc.pb.h"
#include "rpc/proto/kest_soundpack_rpc.pb.h"
#include "rpc/proto/zclient_rpc.pb.h"

namespace {

using google::protobuf::MessageLite;

// The two directions for one field of M. std::function gives fields of different C++ types the
// same binding type, so one vector can hold them.
template <class M>
struct binding {
    std::function<void(M&, const message_field&)> write;  // field value into the message
    std::function<void(const M&, devserver_message&)> read;  // adds the field when it is set
};

// Hides the message class M, so that codecs for different classes fit in one table and are picked
// at run time by type name.
class codec_base {
public:
    virtual ~codec_base() = default;
    virtual std::string type_name() const = 0;
    virtual std::unique_ptr<MessageLite> build(const devserver_message& m) const = 0;
    virtual bool read(const uint8_t* payload, uint32_t length, devserver_message* out) const = 0;
};

template <class M>
class codec : public codec_base {
public:
    codec(std::vector<std::pair<const char*, binding<M>>> fields) : fields_(std::move(fields)) {}

    std::string type_name() const override { return M::default_instance().GetTypeName(); }

    // Walks the codec's own fields, not the message's: a name in m that the codec does not know is
    // passed over, and one missing from m keeps its protobuf default. The writers do not look at
    // kind, so the caller must have set the kind the schema gives.
    std::unique_ptr<MessageLite> build(const devserver_message& m) const override {
        auto message = std::make_unique<M>();
        for (const auto& [name, b] : fields_)
            if (const message_field* f = m.find(name)) b.write(*message, *f);
        return message;
    }

    bool read(const uint8_t* payload, uint32_t length, devserver_message* out) const override {
        M message;
        // Parsing goes into a local object first, so a malformed payload adds no fields to out.
        if (!message.ParseFromArray(payload, static_cast<int>(length))) return false;
        // The table decides the order of the fields in out, whatever their order on the wire, so a
        // codec's list has to stay in field-number order.
        for (const auto& [name, b] : fields_) b.read(message, *out);
        return true;
    }

private:
    std::vector<std::pair<const char*, binding<M>>> fields_;
};

// Name and accessors come from the same token and cannot differ. The cast to the getter's type
// lets one macro serve signed, unsigned and enum fields. Reading skips zero, which number() hides:
// a minute_of_day of 0 is not added, yet number("minute_of_day") returns 0. The int64_t cast picks
// the set overload; a plain uint32_t would be ambiguous.
#define INT_FIELD(M, f)                                                                             \
    {                                                                                               \
        #f, binding<M> {                                                                            \
            [](M& m, const message_field& v) { m.set_##f(static_cast<decltype(m.f())>(v.number)); }, \
            [](const M& m, devserver_message& d) {                                                  \
                if (m.f() != 0) d.set(#f, static_cast<int64_t>(m.f()));                             \
            }                                                                                       \
        }                                                                                           \
    }
// The string_view carries the length, so bytes after a zero byte survive, which a const char*
// would lose. An empty string is not added; text() returns the same for an absent field.
#define TEXT_FIELD(M, f)                                                   \
    {                                                                      \
        #f, binding<M> {                                                   \
            [](M& m, const message_field& v) { m.set_##f(v.text); },       \
            [](const M& m, devserver_message& d) {                         \
                if (!m.f().empty()) d.set(#f, std::string_view(m.f()));    \
            }                                                              \
        }                                                                  \
    }
// add_ appends rather than replaces, which gives the exact list because build starts from a new
// object. An empty list is not added, so find() returns null for it after decoding.
#define LIST_FIELD(M, f)                                                                    \
    {                                                                                       \
        #f, binding<M> {                                                                    \
            [](M& m, const message_field& v) {                                              \
                for (uint32_t x : v.list) m.add_##f(x);                                     \
            },                                                                              \
            [](const M& m, devserver_message& d) {                                          \
                if (m.f##_size() > 0) d.set(#f, std::vector<uint32_t>(m.f().begin(), m.f().end())); \
            }                                                                               \
        }                                                                                   \
    }

using kest_client_rpc::audio_playout_data;
using kest_client_rpc::channel_send_data;
using kest_client_rpc::generic_kv_event;
using kest_client_rpc::text_block;
using kest_client_rpc::version_info;
using kest_server_rpc::keepalive_info;
using kest_soundpack_rpc::music_playout_data;
using zclient_rpc::button_configuration;
using zclient_rpc::enemy_hp_data;
using zclient_rpc::exp_to_level;
using zclient_rpc::hpbar_data;
using zclient_rpc::icon_bar_data;
using zclient_rpc::popup_window;
using zclient_rpc::room_terrain_metadata;
using zclient_rpc::sky_and_time;

// Codecs are keyed by protobuf type, not by service, so "hint" and "fkey" share the
// button_configuration entry. A new type needs an entry here as well as a schema row; without it
// encode_message returns null.
const std::vector<std::unique_ptr<codec_base>>& codecs() {
    // Built once, at the first call, and kept until the program ends, so pointers from find_codec
    // stay valid. Entries are pushed one by one because an initializer list would have to copy the
    // unique_ptrs.
    static const std::vector<std::unique_ptr<codec_base>> table = [] {
        std::vector<std::unique_ptr<codec_base>> t;
        t.push_back(std::make_unique<codec<text_block>>(std::vector<std::pair<const char*, binding<text_block>>>{
            TEXT_FIELD(text_block, text), TEXT_FIELD(text_block, extra_info)}));
        t.push_back(std::make_unique<codec<generic_kv_event>>(
            std::vector<std::pair<const char*, binding<generic_kv_event>>>{TEXT_FIELD(generic_kv_event, key),
                                                                          TEXT_FIELD(generic_kv_event, kvalue),
                                                                          INT_FIELD(generic_kv_event, int_value)}));
        t.push_back(std::make_unique<codec<sky_and_time>>(std::vector<std::pair<const char*, binding<sky_and_time>>>{
            INT_FIELD(sky_and_time, outdoors), INT_FIELD(sky_and_time, sky_visible), INT_FIELD(sky_and_time, overcast),
            INT_FIELD(sky_and_time, sky_value_4), INT_FIELD(sky_and_time, minute_of_day),
            TEXT_FIELD(sky_and_time, printed_time_of_day_string)}));
        t.push_back(std::make_unique<codec<popup_window>>(std::vector<std::pair<const char*, binding<popup_window>>>{
            TEXT_FIELD(popup_window, name), TEXT_FIELD(popup_window, display_name), INT_FIELD(popup_window, width),
            INT_FIELD(popup_window, height), TEXT_FIELD(popup_window, command), TEXT_FIELD(popup_window, options)}));
        t.push_back(std::make_unique<codec<button_configuration>>(
            std::vector<std::pair<const char*, binding<button_configuration>>>{
                INT_FIELD(button_configuration, button_number), TEXT_FIELD(button_configuration, display_string),
                TEXT_FIELD(button_configuration, action_string), TEXT_FIELD(button_configuration, tt_string)}));
        t.push_back(std::make_unique<codec<hpbar_data>>(std::vector<std::pair<const char*, binding<hpbar_data>>>{
            INT_FIELD(hpbar_data, hp), INT_FIELD(hpbar_data, max_hp), INT_FIELD(hpbar_data, mana),
            INT_FIELD(hpbar_data, max_mana), INT_FIELD(hpbar_data, move), INT_FIELD(hpbar_data, max_move)}));
        t.push_back(std::make_unique<codec<exp_to_level>>(
            std::vector<std::pair<const char*, binding<exp_to_level>>>{LIST_FIELD(exp_to_level, progress)}));
        t.push_back(std::make_unique<codec<enemy_hp_data>>(std::vector<std::pair<const char*, binding<enemy_hp_data>>>{
            TEXT_FIELD(enemy_hp_data, enemy_name), INT_FIELD(enemy_hp_data, enemy_hp_percent)}));
        t.push_back(std::make_unique<codec<icon_bar_data>>(std::vector<std::pair<const char*, binding<icon_bar_data>>>{
            INT_FIELD(icon_bar_data, icon_1), INT_FIELD(icon_bar_data, icon_2), INT_FIELD(icon_bar_data, icon_3),
            INT_FIELD(icon_bar_data, icon_4), INT_FIELD(icon_bar_data, icon_5), INT_FIELD(icon_bar_data, icon_6)}));
        t.push_back(std::make_unique<codec<audio_playout_data>>(
            std::vector<std::pair<const char*, binding<audio_playout_data>>>{
                TEXT_FIELD(audio_playout_data, short_clip_filename)}));
        t.push_back(std::make_unique<codec<music_playout_data>>(
            std::vector<std::pair<const char*, binding<music_playout_data>>>{
                TEXT_FIELD(music_playout_data, channel_name), INT_FIELD(music_playout_data, op),
                INT_FIELD(music_playout_data, fadein), INT_FIELD(music_playout_data, fadeout),
                INT_FIELD(music_playout_data, loop), TEXT_FIELD(music_playout_data, filename)}));
        t.push_back(std::make_unique<codec<channel_send_data>>(
            std::vector<std::pair<const char*, binding<channel_send_data>>>{
                TEXT_FIELD(channel_send_data, channel_name), TEXT_FIELD(channel_send_data, sent_message)}));
        t.push_back(std::make_unique<codec<room_terrain_metadata>>(
            std::vector<std::pair<const char*, binding<room_terrain_metadata>>>{
                LIST_FIELD(room_terrain_metadata, terrain_color_1), LIST_FIELD(room_terrain_metadata, terrain_color_2),
                LIST_FIELD(room_terrain_metadata, terrain_color_3), LIST_FIELD(room_terrain_metadata, terrain_color_4)}));
        t.push_back(std::make_unique<codec<version_info>>(std::vector<std::pair<const char*, binding<version_info>>>{
            TEXT_FIELD(version_info, client_version), TEXT_FIELD(version_info, client_uuid),
            TEXT_FIELD(version_info, client_protocol)}));
        t.push_back(std::make_unique<codec<keepalive_info>>(
            std::vector<std::pair<const char*, binding<keepalive_info>>>{INT_FIELD(keepalive_info, latency_ms)}));
        return t;
    }();
    return table;
}

const codec_base* find_codec(std::string_view type_name) {
    for (const auto& c : codecs())
        if (c->type_name() == type_name) return c.get();
    return nullptr;
}

}  // namespace

// Two lookups: "fkey" gives the type "zclient_rpc.button_configuration", which gives the codec; if
// either fails the result is null. The service name does not go into the protobuf object, so a
// "hint" and an "fkey" with equal fields encode alike.
std::unique_ptr<MessageLite> encode_message(const devserver_message& message) {
    const message_schema* schema = find_message_schema(message.service);
    if (!schema) return nullptr;
    const codec_base* c = find_codec(schema->type_name);
    return c ? c->build(message) : nullptr;
}

// The service is copied into out without being checked against type_name. An unknown type leaves
// out untouched, while a failed parse leaves it with the service and no fields.
bool decode_message(std::string_view service, std::string_view type_name, const uint8_t* payload, uint32_t length,
                    devserver_message* out) {
    const codec_base* c = find_codec(type_name);
    if (!c) return false;
    *out = devserver_message(std::string(service));
    return c->read(payload, length, out);
}
