// Turns devserver_messages into the generated protobuf classes and back, one
// small field table per message type (the lite runtime has no reflection).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include <google/protobuf/message_lite.h>

#include "message.h"

// The protobuf message for the service (fields it does not set stay empty),
// or null for a service the server cannot send.
std::unique_ptr<google::protobuf::MessageLite> encode_message(const devserver_message& message);

// Parses a payload of the full type name into fields (only those that are
// set, in field-number order), with service as the message's service.
// False when the type is unknown or the payload does not parse.
bool decode_message(std::string_view service, std::string_view type_name, const uint8_t* payload, uint32_t length,
                    devserver_message* out);
