// The bounded view every converter patches a resource through.
//
// A `ResourcePatcher` is a `BytePatcher` that also converts references in
// place: `resref(offset, type)` replaces the 8-byte Source name at the
// offset by its Target name (a failed conversion writes the placeholder of
// the type, "10KEG" for creatures and "None" for the rest) and
// `strref(offset)` replaces a Source strref by its Target strref. Sections
// are visited as bounded child views, checked against the file once.
#pragma once

#include <functional>
#include <string>

#include "common/byte_patcher.h"
#include "convert/convert_context.h"

namespace vexmoor {

class ResourcePatcher : public BytePatcher {
 public:
  ResourcePatcher(ConvertContext& ctx, Bytes& data, std::string what)
      : BytePatcher(data, std::move(what)), ctx_(&ctx) {}

  ConvertContext& context() const { return *ctx_; }

  // The reference at `offset` converted as `type`; returns the name written.
  std::string resref(size_t offset, const std::string& type);
  // The strref at `offset` converted to the Target's; returns the value written.
  int32_t strref(size_t offset);

  ResourcePatcher sub(size_t offset, size_t length, const std::string& name = "") const;
  void for_each(const std::string& section, size_t offset_field, size_t count_field,
                size_t entry_size, const std::function<void(ResourcePatcher&, size_t)>& visit,
                size_t count_size = 4);
  void for_each_at(const std::string& section, uint64_t offset, uint64_t count,
                   size_t entry_size, const std::function<void(ResourcePatcher&, size_t)>& visit);

 private:
  ResourcePatcher(ConvertContext* ctx, const BytePatcher& view)
      : BytePatcher(view), ctx_(ctx) {}

  ConvertContext* ctx_;
};

}  // namespace vexmoor
