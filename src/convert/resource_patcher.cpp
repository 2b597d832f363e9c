/*
 * Adds reference conversion to the bounded byte view: a field is bounds-checked, converted in the
 * underlying buffer and read again for the return value. Child views carry the same context, so a
 * visitor can convert through them just as through the parent.
 */
#include "convert/resource_patcher.h"

#include "rules/translate_names.h"
#include "rules/translate_strings.h"

namespace vexmoor {

std::string ResourcePatcher::resref(size_t offset, const std::string& type) {
  // The converter gets the whole buffer and an absolute position, so this view's bounds must be
  // enforced here: in a 16-byte view, offset 12 fails because 12 + 8 is over 16.
  need(offset, 8);
  convert_resref_field(ctx_->rules, *data_, base_ + offset, type);
  return resref_at(offset);
}

int32_t ResourcePatcher::strref(size_t offset) {
  need(offset, 4);
  convert_strref_field(ctx_->rules, *data_, base_ + offset);
  return i32(offset);
}

ResourcePatcher ResourcePatcher::sub(size_t offset, size_t length, const std::string& name) const {
  // Without the qualifier this would call itself.
  return ResourcePatcher(ctx_, BytePatcher::sub(offset, length, name));
}

void ResourcePatcher::for_each(const std::string& section, size_t offset_field,
                               size_t count_field, size_t entry_size,
                               const std::function<void(ResourcePatcher&, size_t)>& visit,
                               size_t count_size) {
  for_each_at(section, u32(offset_field), count_at(count_field, count_size), entry_size, visit);
}

void ResourcePatcher::for_each_at(const std::string& section, uint64_t offset, uint64_t count,
                                  size_t entry_size,
                                  const std::function<void(ResourcePatcher&, size_t)>& visit) {
  BytePatcher::for_each_at(section, offset, count, entry_size,
                           [&](BytePatcher& entry, size_t index) {
                             // Wraps the view, not a copy of the entry's bytes, so conversions
                             // made by `visit` reach the resource.
                             ResourcePatcher converting(ctx_, entry);
                             visit(converting, index);
                           });
}

}  // namespace vexmoor
