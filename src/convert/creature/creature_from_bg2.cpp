// BG2 creatures for IWD2: read into the creature record, rewritten for
// IWD2's rules and written into the Target's template creature. Each stage
// reports its failure in the "CRE" error file before passing it on.
#include <exception>
#include <string_view>

#include "common/error.h"
#include "convert/creature/creature_converters.h"
#include "convert/creature/creature_iwd2_writer.h"
#include "convert/creature/creature_mutation.h"
#include "convert/creature/creature_record.h"
#include "convert/readback.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

template <class Stage>
auto reported(ConvertContext& ctx, const char* message, const std::string& source_name,
              Stage&& stage) {
  try {
    return stage();
  } catch (const std::exception& failure) {
    ctx.out().report_error("CRE", message, source_name.c_str(), failure.what());
    throw;
  }
}

}  // namespace

void convert_creature_from_bg2(ConvertContext& ctx, const std::string& target_name,
                               const std::string& source_name) {
  Bytes bytes = load_source_resource(ctx.rules, source_name, "CRE");
  if (bytes.size() < 8 || std::string_view(bytes).substr(0, 8) != "CRE V1.0")
    throw Failure("not a valid CRE 1.0 file (wrong sig)");
  if (ctx.source_variant() != GameVariant::BG2 || ctx.target_variant() != GameVariant::IWD2)
    return;
  CreatureRecord record = reported(ctx, "[%8s.CRE] error reading Source CRE: %s\n", source_name,
                                   [&] { return read_creature(ctx, source_name, bytes); });
  reported(ctx, "[%8s.CRE] error mutating CRE: %s\n", source_name,
           [&] { mutate_creature(ctx, target_name, source_name, record, false); });
  Bytes written = reported(ctx, "[%8s.CRE] error preparing Target CRE: %s\n", source_name,
                           [&] { return write_creature_iwd2(ctx, source_name, record); });
  save_converted_resource(ctx, target_name, "CRE", written);
}

}  // namespace vexmoor
