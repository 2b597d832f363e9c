// The one way converters save what they made: each resource is first read
// back by this program's own reader for its format (the readers behind the
// inspect verbs), so that a resource the converter got wrong is reported
// and kept out of the Target game instead of being saved broken.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "convert/convert_context.h"

namespace vexmoor {

// Reads the bytes of Target resource NAME.TYPE with the reader of its type
// and fails with the reader's message when they do not read. Types without
// a reader pass unread.
void read_back(ConvertContext& ctx, const std::string& name, const std::string& type,
               std::string_view bytes);

// Reads the bytes back, then saves them as save_target_resource does. A
// resource that does not read back is not saved: the error file of its type
// gets "%8s.%s not saved, it does not read back: %s\n" and the call fails
// with "not saved, it does not read back: <reader's message>".
void save_converted_resource(ConvertContext& ctx, const std::string& name,
                             const std::string& type, std::string_view bytes);
// The same with the contents made by `writer` (saved as
// save_target_resource_with does).
void save_converted_resource_with(ConvertContext& ctx, const std::string& name,
                                  const std::string& type,
                                  const std::function<void(Bytes&)>& writer);

}  // namespace vexmoor
