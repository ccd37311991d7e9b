/*
 * Holds the constant table that ties a service name to its protobuf type and to the names and
 * kinds of its fields, with plain linear searches over it. A lookup goes from service to schema,
 * from schema to field and, for a field with symbolic values, from name to number. The results
 * point into the tables, so nothing is copied or freed.
 */
#include "message_schema.h"

namespace {

// The numbers have gaps, so position says nothing about value: SET_LOOP is 6 and the next entry is
// 10.
const std::vector<enum_name> music_ops = {
    {"INVALID", 0},           {"CHANNEL_CREATE", 1},      {"CHANNEL_DELETE", 2}, {"CONFIGURE", 3},
    {"SET_FADEIN", 4},        {"SET_FADEOUT", 5},         {"SET_LOOP", 6},       {"SOFT_START_PLAYOUT", 10},
    {"HARD_START_PLAYOUT", 11}, {"SOFT_SUSPEND", 15},     {"HARD_SUSPEND", 16},  {"SOFT_UNSUSPEND", 20},
    {"HARD_UNSUSPEND", 21},   {"SOFT_STOP", 25},          {"HARD_STOP", 26},
};

constexpr field_kind I = field_kind::integer;
constexpr field_kind T = field_kind::text;
constexpr field_kind L = field_kind::list;

// Two services may share a type, as "hint" and "fkey" do, but service names must be unique because
// the search stops at the first match. Field names have to equal those in the codec's list, or
// encoding passes the field over.
const std::vector<message_schema> schemas = {
    {"text_block", "kest_client_rpc.text_block", {{"text", T}, {"extra_info", T}}},
    {"kvp", "kest_client_rpc.generic_kv_event", {{"key", T}, {"kvalue", T}, {"int_value", I}}},
    {"skystate", "zclient_rpc.sky_and_time",
     {{"outdoors", I}, {"sky_visible", I}, {"overcast", I}, {"sky_value_4", I}, {"minute_of_day", I},
      {"printed_time_of_day_string", T}}},
    {"popup_window_create", "zclient_rpc.popup_window",
     {{"name", T}, {"display_name", T}, {"width", I}, {"height", I}, {"command", T}, {"options", T}}},
    {"hint", "zclient_rpc.button_configuration",
     {{"button_number", I}, {"display_string", T}, {"action_string", T}, {"tt_string", T}}},
    {"fkey", "zclient_rpc.button_configuration",
     {{"button_number", I}, {"display_string", T}, {"action_string", T}, {"tt_string", T}}},
    {"hpbar", "zclient_rpc.hpbar_data",
     {{"hp", I}, {"max_hp", I}, {"mana", I}, {"max_mana", I}, {"move", I}, {"max_move", I}}},
    {"xp2l", "zclient_rpc.exp_to_level", {{"progress", L}}},
    {"enemyhp", "zclient_rpc.enemy_hp_data", {{"enemy_name", T}, {"enemy_hp_percent", I}}},
    {"iconbar", "zclient_rpc.icon_bar_data",
     {{"icon_1", I}, {"icon_2", I}, {"icon_3", I}, {"icon_4", I}, {"icon_5", I}, {"icon_6", I}}},
    {"sound", "kest_client_rpc.audio_playout_data", {{"short_clip_filename", T}}},
    {"music", "kest_soundpack_rpc.music_playout_data",
     {{"channel_name", T}, {"op", I, &music_ops}, {"fadein", I}, {"fadeout", I}, {"loop", I}, {"filename", T}}},
    {"channelsend", "kest_client_rpc.channel_send_data", {{"channel_name", T}, {"sent_message", T}}},
    {"room_terrain_metadata", "zclient_rpc.room_terrain_metadata",
     {{"terrain_color_1", L}, {"terrain_color_2", L}, {"terrain_color_3", L}, {"terrain_color_4", L}}},
    {"versioninfo", "kest_client_rpc.version_info",
     {{"client_version", T}, {"client_uuid", T}, {"client_protocol", T}}},
    {"rpc/ping", "kest_server_rpc.keepalive_info", {{"latency_ms", I}}},
};

}  // namespace

const std::vector<message_schema>& all_message_schemas() { return schemas; }

const message_schema* find_message_schema(std::string_view service) {
    for (const auto& s : schemas)
        if (service == s.service) return &s;
    return nullptr;
}

// The result points into the given schema and is valid only as long as that schema is.
const field_schema* find_field_schema(const message_schema& schema, std::string_view field) {
    for (const auto& f : schema.fields)
        if (field == f.name) return &f;
    return nullptr;
}

// Success is reported apart from the number because 0 is a real value here ("INVALID").
// "SOFT_STOP" gives 25; an unknown name, or a field without symbolic values, leaves *value
// untouched.
bool find_enum_value(const field_schema& field, std::string_view name, int32_t* value) {
    if (!field.enum_names) return false;
    for (const auto& e : *field.enum_names) {
        if (name == e.name) {
            *value = e.value;
            return true;
        }
    }
    return false;
}
