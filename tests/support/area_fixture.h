// Byte builders for the area, tileset, store, world-map, saved-game and
// (minimal) BG1 creature formats, with every offset written out from the
// format tables, independently of the converters' own layout tables:
//
//   SectionedFile area = bg1_area("AR2600");
//   area.table(kAreaActors, {area_actor("Guard", "GUARD")});
//   Bytes bytes = area.bytes();
//
// A `SectionedFile` is a header followed by its sections, laid out in the
// order they were added; each table's offset and count fields are filled in
// when the bytes are made.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace vexmoor::testing {

// One fixed-size record with fields set at offsets.
class Record {
 public:
  explicit Record(size_t size) : bytes_(size, '\0') {}
  Record& resref(size_t offset, std::string_view name) { return text(offset, 8, name); }
  Record& text(size_t offset, size_t length, std::string_view text);
  Record& u8(size_t offset, uint8_t value);
  Record& u16(size_t offset, uint16_t value);
  Record& u32(size_t offset, uint32_t value);
  Record& i32(size_t offset, int32_t value) { return u32(offset, static_cast<uint32_t>(value)); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Where a section's offset and count live in the header.
struct SectionFields {
  uint32_t offset_field;
  uint32_t count_field;  // unused for single entries
  int count_size;        // 2 or 4; 0 for a single entry
};

class SectionedFile {
 public:
  SectionedFile(std::string_view signature, size_t header_size);
  Record& header() { return header_; }
  // The entries, laid out after the sections added before; the header
  // gets their offset and count. Adding the same fields again replaces
  // the entries.
  SectionedFile& table(SectionFields fields, std::vector<Record> entries);
  // One entry whose offset the header holds.
  SectionedFile& single(SectionFields fields, Record entry);
  Bytes bytes() const;

 private:
  struct Section {
    SectionFields fields;
    std::vector<Record> entries;
  };
  Record header_;
  std::vector<Section> sections_;
};

// Area ("AREAV1.0") sections.
inline constexpr SectionFields kAreaActors{0x54, 0x58, 2};
inline constexpr SectionFields kAreaInfoPoints{0x5C, 0x5A, 2};
inline constexpr SectionFields kAreaSpawnPoints{0x60, 0x64, 4};
inline constexpr SectionFields kAreaContainers{0x70, 0x74, 2};
inline constexpr SectionFields kAreaItems{0x78, 0x76, 2};
inline constexpr SectionFields kAreaAmbientSounds{0x84, 0x82, 2};
inline constexpr SectionFields kAreaDoors{0xA8, 0xA4, 4};
inline constexpr SectionFields kAreaAnimations{0xB0, 0xAC, 4};
inline constexpr SectionFields kAreaSongs{0xBC, 0, 0};
inline constexpr SectionFields kAreaRest{0xC0, 0, 0};
inline constexpr SectionFields kAreaNotes{0xC4, 0xC8, 4};

// Sections of an area without references, for the layout of the whole file.
inline constexpr SectionFields kAreaEntrances{0x68, 0x6C, 4};
inline constexpr SectionFields kAreaVertices{0x7C, 0x80, 2};
inline constexpr SectionFields kAreaVariables{0x88, 0x8C, 4};
inline constexpr SectionFields kAreaTiledObjects{0xB8, 0xB4, 4};
inline constexpr SectionFields kAreaProjectileTraps{0xCC, 0xD0, 4};  // BG2 only

// Area ("AREAV9.1", IWD2): the header is 0x12C bytes, 16 inserted at 0x54,
// so every section field from there on lies 0x10 further.
inline constexpr SectionFields kIwd2AreaActors{0x64, 0x68, 2};
inline constexpr SectionFields kIwd2AreaInfoPoints{0x6C, 0x6A, 2};
inline constexpr SectionFields kIwd2AreaSpawnPoints{0x70, 0x74, 4};
inline constexpr SectionFields kIwd2AreaEntrances{0x78, 0x7C, 4};
inline constexpr SectionFields kIwd2AreaContainers{0x80, 0x84, 2};
inline constexpr SectionFields kIwd2AreaItems{0x88, 0x86, 2};
inline constexpr SectionFields kIwd2AreaVertices{0x8C, 0x90, 2};
inline constexpr SectionFields kIwd2AreaAmbientSounds{0x94, 0x92, 2};
inline constexpr SectionFields kIwd2AreaVariables{0x98, 0x9C, 4};
inline constexpr SectionFields kIwd2AreaDoors{0xB8, 0xB4, 4};
inline constexpr SectionFields kIwd2AreaAnimations{0xC0, 0xBC, 4};
inline constexpr SectionFields kIwd2AreaTiledObjects{0xC8, 0xC4, 4};
inline constexpr SectionFields kIwd2AreaSongs{0xCC, 0, 0};
inline constexpr SectionFields kIwd2AreaRest{0xD0, 0, 0};
inline constexpr SectionFields kIwd2AreaNotes{0xD4, 0xD8, 4};
inline constexpr size_t kIwd2AreaScript = 0xA4;
// An IWD2 area on `tileset` with every table empty, a song entry and a
// rest-interruption entry, as bg1_area.
SectionedFile iwd2_area(std::string_view tileset);

// An area on `tileset` with every table empty and a song entry (songs 0)
// and rest-interruption entry without names.
SectionedFile bg1_area(std::string_view tileset);
Record area_actor(std::string_view name, std::string_view creature);
Record area_songs(int32_t day, int32_t night, int32_t third);  // at +0x00, +0x04, +0x0C
Record area_spawn_point(const std::vector<std::string>& creatures);  // up to ten
Record area_ambient_sound(uint16_t sound_count, const std::vector<std::string>& sounds);
Record area_rest_entry(const std::vector<std::string>& creatures);  // up to ten

// Tileset ("WED V1.3") with one overlay of width x height cells on `tiles`;
// cell i gets overlay mask masks[i] (0 past the list) and secondary tile
// index 0xFFFF. The tile map follows the overlay.
Bytes bg1_tileset(std::string_view tiles, uint16_t width, uint16_t height,
                  const std::vector<uint16_t>& masks);
inline constexpr size_t kTilesetTileMap = 0x34;  // where bg1_tileset puts it

// Store ("STORV1.0").
inline constexpr SectionFields kStoreItems{0x34, 0x38, 4};
inline constexpr SectionFields kStoreDrinks{0x4C, 0x50, 4};
inline constexpr SectionFields kStoreCures{0x70, 0x74, 4};
SectionedFile store_file(int32_t name_strref, std::string_view dialogue,
                         std::string_view second_dialogue);
Record store_item(std::string_view item, uint16_t stock);

// World map ("WMAPV1.0"): the first map entry at 0x10.
inline constexpr SectionFields kMapAreas{0x34, 0x30, 4};
inline constexpr SectionFields kMapLinks{0x38, 0x3C, 4};
SectionedFile world_map_file(std::string_view background, int32_t name_strref,
                             std::string_view icons);
Record map_area(std::string_view area, std::string_view loading_area);
Record map_link(const std::vector<std::string>& encounter_areas);  // up to five

// Saved game ("GAMEV1.1", "GAMEV2.0" or IWD2's "GAMEV2.2": the same header).
inline constexpr SectionFields kGameNpcs{0x30, 0x34, 4};
inline constexpr SectionFields kGameParty{0x20, 0x24, 4};
inline constexpr SectionFields kGameGlobals{0x38, 0x3C, 4};
inline constexpr SectionFields kGameJournal{0x50, 0x4C, 4};
inline constexpr SectionFields kGamePocketPlane{0x78, 0x7C, 4};
inline constexpr SectionFields kGameStoredLocations{0x6C, 0x70, 4};  // BG2 only
// BG2's familiar block (GAMEV2.0): nine familiar names by alignment, then
// counts, 0x190 bytes in all.
inline constexpr SectionFields kGameFamiliars{0x68, 0, 0};
Record game_familiars();
SectionedFile saved_game_file(std::string_view signature, std::string_view current_area);
Record game_npc(std::string_view creature, std::string_view area);

// A BG1 creature ("CRE V1.0", 0x2D4 bytes) with its override script and
// death variable set.
Bytes bg1_creature(std::string_view override_script, std::string_view death_variable,
                   std::string_view signature = "CRE V1.0");

}  // namespace vexmoor::testing
