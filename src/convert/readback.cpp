/*
 * Puts a check in front of the saving of converted resources. Both save functions pass the
 * finished bytes through checked, which runs the reader chosen by type inside a timer and turns a
 * failed read into an error report and a Failure. Saving comes after that call, so a throw there
 * means the resource is not written.
 */
#include "convert/readback.h"

#include "common/error.h"
#include "common/latin1.h"
#include "common/parse_context.h"
#include "convert/creature/creature_reader.h"
#include "convert/item/item_reader.h"
#include "convert/reference_reader.h"
#include "dialogue/dialogue.h"
#include "rules/naming.h"
#include "scripts/bcs.h"

namespace vexmoor {

namespace {

// What the readers return is dropped; only an exception counts as a failed read. A type that
// matches no branch falls through and passes.
void read_with_reader(ConvertContext& ctx, const std::string& name, const std::string& given_type,
                      std::string_view bytes) {
  // A file saved over one of the game's own keeps that file's spelling.
  const std::string type = to_upper_latin1(given_type);
  if (type == "CRE") {
    check_creature(bytes, name + ".CRE");
  } else if (type == "ITM") {
    check_item(bytes, to_upper_latin1(name));
  } else if (type == "SPL") {
    describe_spell(bytes, to_upper_latin1(name), nullptr);
  } else if (type == "BCS") {
    FileContextGuard context(ctx.common().parse, name + ".BCS");
    parse_bcs(ctx.common().parse, bytes);
  } else if (type == "DLG") {
    read_dlg_strictly(ctx.common(), name, bytes);
  } else if (has_reference_layout(type)) {
    check_references(bytes, name + "." + type, type);
  }
}

void checked(ConvertContext& ctx, const std::string& name, const std::string& type,
             std::string_view bytes) {
  try {
    read_back(ctx, name, type, bytes);
  } catch (const std::exception& failure) {
    pass_on_unexpected_exception();
    // The report uses the type as the caller spelled it, since the uppercase form stays local to
    // read_with_reader.
    ctx.out().report_error(type, "%8s.%s not saved, it does not read back: %s\n", name.c_str(),
                           type.c_str(), failure.what());
    throw Failure(std::string("not saved, it does not read back: ") + failure.what());
  }
}

}  // namespace

void read_back(ConvertContext& ctx, const std::string& name, const std::string& type,
               std::string_view bytes) {
  ctx.common().timers.time_nested("reading back", [&] {
    read_with_reader(ctx, name, type, bytes);
  });
}

void save_converted_resource(ConvertContext& ctx, const std::string& name,
                             const std::string& type, std::string_view bytes) {
  checked(ctx, name, type, bytes);
  save_target_resource(ctx.rules, name, type, bytes);
}

void save_converted_resource_with(ConvertContext& ctx, const std::string& name,
                                  const std::string& type,
                                  const std::function<void(Bytes&)>& writer) {
  // The writer runs once, into a local buffer, so the bytes that were checked are the ones handed
  // on for saving.
  Bytes contents;
  writer(contents);
  checked(ctx, name, type, contents);
  // Moving spares a copy; contents must not be read after this.
  save_target_resource_with(ctx.rules, name, type, [&](Bytes& out) { out = std::move(contents); });
}

}  // namespace vexmoor
