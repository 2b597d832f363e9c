// The fixed steps of a conversion from Baldur's Gate to Baldur's Gate II,
// besides the resources converted on demand, and the AI-script step of the
// key "convert.ai.scripts".
//
// The steps touch particular files of the two installations: the tables of
// joinable characters and random treasure, the start-screen image, the game
// executable, the tilesets that need overlay corrections, the movies, a few
// animations and the lava tileset, every spell of SPELL.IDS, the
// experience-bonus table and the saved game. Tables are written into the
// override folder of the current directory (the Target installation),
// backups into "vexmoor/backup", where a backup is written once and never
// replaced, so a second run keeps the untouched originals of the first.
//
// The steps call converters directly (through the dispatcher's converter
// table, without the memo of `convert_resource`), each with the resource's
// Target name. A table row shorter than the values a step reads from it is
// skipped with one log line naming the table and the row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "rules/game_tables.h"

namespace vexmoor {

struct RunContext;

// The nine steps in their order.
void run_bg1_to_bg2_steps(RunContext& ctx);

// 1: PDIALOG, INTERDIA, NPCLEVEL (written and their dialogues and
// creatures converted), RNDTREAS and RNDSCROL (their items converted),
// RNDMAGIC and RNDEQUIP (written, items converted).
void convert_character_and_treasure_tables(RunContext& ctx);
// The parts of step 1, in their order.
void convert_post_dialogue_table(RunContext& ctx);         // PDIALOG
void convert_interaction_dialogue_table(RunContext& ctx);  // INTERDIA
void convert_npc_level_table(RunContext& ctx);             // NPCLEVEL
void convert_random_treasure(RunContext& ctx);             // RNDTREAS
void convert_random_scrolls(RunContext& ctx);              // RNDSCROL
// RNDMAGIC into rndmagic.2da, RNDEQUIP into rndequip.2da.
void convert_random_item_table(RunContext& ctx, const char* table, const char* file_name);

// 2: GUICHP0B.MOS carried into the Target override unchanged.
void copy_start_screen_image(RunContext& ctx);
// 3: BGMain.exe backed up, then patched (through a temporary file and a
// rename) when its size is one the conversion knows.
void patch_executable(RunContext& ctx);
// 4: the overlay corrections of "vexmoor/weds".
void fix_up_tilesets(RunContext& ctx);
// After the walk, when step 4 ran: every fix-up file applied once more, on
// the tilesets as the walk converted them (on a second run the step's own
// pass only reached the first run's copies).
void fix_up_tilesets_after_walk(RunContext& ctx);
// 5: the BG1 movies registered as carried-over Target movies.
void convert_movies(RunContext& ctx);
// 6: the copied animations, and WTLAVA2.TIS registered as carried over.
void copy_animations_and_lava_tileset(RunContext& ctx);
// 7: every spell of the Source's SPELL.IDS.
void convert_all_spells(RunContext& ctx);
// 8: XPBONUS divided down to BG1's experience scale.
void balance_experience_bonus(RunContext& ctx);
// 9: the Target's BALDUR.GAM backed up.
void back_up_saved_game(RunContext& ctx);

// The AI-script step for one script name, as "convert.ai.scripts" runs it
// once per value: <Source>/scripts/<s>.BS, when it exists, is installed into
// the Source override as <s>.bcs for the script converter (the Source's own
// file of that name is saved and put back, through the record the restore
// uses), converted, and its result moved to <Target>/scripts/<T>.BS.
void convert_ai_script(RunContext& ctx, const std::string& script);

// The BGMain.exe builds the conversion patches, by exact size in bytes.
struct ExecutablePatch {
  int64_t size;
  int64_t movie_name_offset;  // "_INTRO"; -1: no movie-name patch
  int64_t terminator_offset;  // two zero bytes; -1: none
  int64_t value_offset;       // the 32-bit value 1
};
inline constexpr std::array<ExecutablePatch, 3> kExecutablePatches = {{
    {7417902, 7199772, 7199778, 6654320},
    {7839790, 7613296, 7613302, 7041624},
    {7843886, -1, -1, 7037552},
}};

// Applies the patch of the bytes' size; the movie name only when asked.
// Returns false (bytes untouched) for a size it does not know.
bool patch_executable_bytes(Bytes& bytes, bool movie_name);

// The XPBONUS table divided down: values of 1000 or more by 100, the others
// by 10. A value that is not an integer fails.
std::string balanced_experience_table(RunContext& ctx, const GameTable& table);

}  // namespace vexmoor
