/*
 * Assembles small binary game files in memory for tests. A Record is a zero-filled block whose
 * setters write bounds-checked fields and return the record, so calls chain. A SectionedFile keeps
 * a header record and a list of sections; the file builders add their sections empty, and a test
 * then replaces the ones it needs by passing the same fields again. Offsets and counts exist only
 * in the result of bytes(), so header() and table() calls must come before it.
 */
#include "support/area_fixture.h"

#include <stdexcept>

namespace vexmoor::testing {

namespace {

// These sizes are the distance between neighbouring entries in a section, so a wrong one shifts
// the entries after the first as well as the sections behind them.
constexpr size_t kAreaHeaderSize = 0x11C, kIwd2AreaHeaderSize = 0x12C;
constexpr size_t kActorSize = 272, kSpawnSize = 200, kAmbientSize = 212;
constexpr size_t kSongSize = 0x90, kRestSize = 0xE4;
constexpr size_t kStoreHeaderSize = 0x9C, kStoreItemSize = 28;
constexpr size_t kMapHeaderSize = 0xC8, kMapAreaSize = 240, kMapLinkSize = 216;
constexpr size_t kGameHeaderSize = 0xB4, kNpcSize = 352, kGameFamiliarsSize = 0x190;
constexpr size_t kCreatureSize = 0x2D4;

// Writes the low `width` bytes of the value, lowest byte first: 0x0120 with width 2 becomes 20 01.
// Bits above that width are dropped. The bounds check comes before the loop, so a throw leaves the
// bytes unchanged.
void put(Bytes& bytes, size_t offset, uint64_t value, int width) {
  if (offset + width > bytes.size()) throw std::out_of_range("fixture field past its record");
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Name k goes to first + 8 * k and unused places stay zero: the third creature of a spawn point
// lands at 0x24 + 16 = 0x34. The limit keeps a long list from running into the fields behind the
// names, which the record's own size check would not notice.
Record names_at(size_t size, size_t first, const std::vector<std::string>& names, size_t most) {
  if (names.size() > most) throw std::out_of_range("too many names for the fixture record");
  Record record(size);
  for (size_t k = 0; k < names.size(); ++k) record.resref(first + 8 * k, names[k]);
  return record;
}

}  // namespace

// A text may fill the whole field, and then no zero byte ends it. One byte more throws instead of
// being cut.
Record& Record::text(size_t offset, size_t length, std::string_view text) {
  if (offset + length > bytes_.size() || text.size() > length)
    throw std::out_of_range("fixture text does not fit its record");
  // The rest of the field is cleared too, so a short name written over a longer one leaves no tail
  // behind.
  for (size_t i = 0; i < length; ++i) bytes_[offset + i] = i < text.size() ? text[i] : '\0';
  return *this;
}

Record& Record::u8(size_t offset, uint8_t value) {
  put(bytes_, offset, value, 1);
  return *this;
}

Record& Record::u16(size_t offset, uint16_t value) {
  put(bytes_, offset, value, 2);
  return *this;
}

Record& Record::u32(size_t offset, uint32_t value) {
  put(bytes_, offset, value, 4);
  return *this;
}

// The signature takes the first eight bytes: a longer one throws, a shorter one is padded with
// zeros.
SectionedFile::SectionedFile(std::string_view signature, size_t header_size)
    : header_(header_size) {
  header_.text(0, 8, signature);
}

// Replacing keeps the section's place in the file, so the order of the first calls settles the
// layout, whichever order a test fills the tables in.
SectionedFile& SectionedFile::table(SectionFields fields, std::vector<Record> entries) {
  for (Section& section : sections_) {
    // The offset field alone identifies a section. The count field could not, as single entries
    // such as songs and rest both have 0 there.
    if (section.fields.offset_field == fields.offset_field) {
      section = {fields, std::move(entries)};
      return *this;
    }
  }
  sections_.push_back({fields, std::move(entries)});
  return *this;
}

SectionedFile& SectionedFile::single(SectionFields fields, Record entry) {
  return table(fields, {std::move(entry)});
}

// Works on a copy of the header, so it can be called again after further changes. For a plain
// bg1_area the empty tables and the songs all get offset 0x11C, rest gets 0x11C + 0x90 = 0x1AC,
// and the notes get 0x290.
Bytes SectionedFile::bytes() const {
  Bytes out = header_.bytes();
  for (const Section& section : sections_) {
    // The current size is the section's offset only as long as its entries have not been appended
    // yet.
    put(out, section.fields.offset_field, out.size(), 4);
    if (section.fields.count_size != 0)
      put(out, section.fields.count_field, section.entries.size(), section.fields.count_size);
    for (const Record& entry : section.entries) out += entry.bytes();
  }
  return out;
}

SectionedFile bg1_area(std::string_view tileset) {
  SectionedFile area("AREAV1.0", kAreaHeaderSize);
  area.header().resref(0x08, tileset);
  for (SectionFields fields : {kAreaActors, kAreaInfoPoints, kAreaSpawnPoints, kAreaContainers,
                               kAreaItems, kAreaAmbientSounds, kAreaDoors, kAreaAnimations})
    area.table(fields, {});
  area.single(kAreaSongs, area_songs(0, 0, 0));
  area.single(kAreaRest, area_rest_entry({}));
  area.table(kAreaNotes, {});
  return area;
}

SectionedFile iwd2_area(std::string_view tileset) {
  SectionedFile area("AREAV9.1", kIwd2AreaHeaderSize);
  area.header().resref(0x08, tileset);
  for (SectionFields fields :
       {kIwd2AreaActors, kIwd2AreaInfoPoints, kIwd2AreaSpawnPoints, kIwd2AreaContainers,
        kIwd2AreaItems, kIwd2AreaAmbientSounds, kIwd2AreaDoors, kIwd2AreaAnimations})
    area.table(fields, {});
  area.single(kIwd2AreaSongs, area_songs(0, 0, 0));
  area.single(kIwd2AreaRest, area_rest_entry({}));
  area.table(kIwd2AreaNotes, {});
  return area;
}

Record area_actor(std::string_view name, std::string_view creature) {
  Record actor(kActorSize);
  actor.text(0x00, 32, name).resref(0x80, creature);
  return actor;
}

Record area_songs(int32_t day, int32_t night, int32_t third) {
  Record songs(kSongSize);
  songs.i32(0x00, day).i32(0x04, night).i32(0x0C, third);
  return songs;
}

Record area_spawn_point(const std::vector<std::string>& creatures) {
  return names_at(kSpawnSize, 0x24, creatures, 10);
}

// The count is stored as given and not compared with the number of names, so a test can make the
// two differ.
Record area_ambient_sound(uint16_t sound_count, const std::vector<std::string>& sounds) {
  Record ambient = names_at(kAmbientSize, 0x30, sounds, 10);
  ambient.u16(0x80, sound_count);
  return ambient;
}

Record area_rest_entry(const std::vector<std::string>& creatures) {
  return names_at(kRestSize, 0x48, creatures, 10);
}

Bytes bg1_tileset(std::string_view tiles, uint16_t width, uint16_t height,
                  const std::vector<uint16_t>& masks) {
  Record header(kTilesetTileMap);
  header.text(0, 8, "WED V1.3").u32(0x08, 1).u32(0x10, 0x20);
  header.u16(0x20, width).u16(0x22, height).resref(0x24, tiles).u32(0x30, kTilesetTileMap);
  Bytes out = header.bytes();
  // The cast widens the product: two uint16_t factors would multiply as int, which 65535 x 65535
  // overflows. Masks past the last cell are ignored.
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    Record cell(10);
    cell.u16(0x04, 0xFFFF).u16(0x06, i < masks.size() ? masks[i] : 0);
    out += cell.bytes();
  }
  return out;
}

SectionedFile store_file(int32_t name_strref, std::string_view dialogue,
                         std::string_view second_dialogue) {
  SectionedFile store("STORV1.0", kStoreHeaderSize);
  store.header().i32(0x0C, name_strref).resref(0x44, dialogue).resref(0x54, second_dialogue);
  for (SectionFields fields : {kStoreItems, kStoreDrinks, kStoreCures}) store.table(fields, {});
  return store;
}

Record store_item(std::string_view item, uint16_t stock) {
  Record entry(kStoreItemSize);
  entry.resref(0x00, item).u16(0x14, stock);
  return entry;
}

SectionedFile world_map_file(std::string_view background, int32_t name_strref,
                             std::string_view icons) {
  // The header record covers the file header and the one map entry at 0x10 together, so the
  // offsets below count from the start of the file.
  SectionedFile map("WMAPV1.0", kMapHeaderSize);
  map.header().u32(0x08, 1).u32(0x0C, 0x10);
  map.header().resref(0x10, background).i32(0x24, name_strref).resref(0x40, icons);
  map.table(kMapAreas, {});
  map.table(kMapLinks, {});
  return map;
}

Record map_area(std::string_view area, std::string_view loading_area) {
  Record entry(kMapAreaSize);
  entry.resref(0x00, area).resref(0x10, loading_area);
  return entry;
}

Record map_link(const std::vector<std::string>& encounter_areas) {
  return names_at(kMapLinkSize, 0x2C, encounter_areas, 5);
}

SectionedFile saved_game_file(std::string_view signature, std::string_view current_area) {
  SectionedFile game(signature, kGameHeaderSize);
  game.header().resref(0x40, current_area);
  game.table(kGameNpcs, {});
  return game;
}

Record game_npc(std::string_view creature, std::string_view area) {
  Record entry(kNpcSize);
  entry.resref(0x0C, creature).u16(0x14, 100).u16(0x16, 200).resref(0x18, area);
  return entry;
}

Record game_familiars() {
  Record familiars(kGameFamiliarsSize);
  const char* names[] = {"FAMPSD", "FAMFER", "FAMIMP", "FAMPSD", "FAMRAB",
                         "FAMDUST", "FAMFAIR", "FAMCAT", "FAMQUAS"};
  // Nine names of 8 bytes take up 0x00 to 0x47; the counts behind them stay zero.
  for (size_t i = 0; i < std::size(names); ++i) familiars.resref(8 * i, names[i]);
  return familiars;
}

Bytes bg1_creature(std::string_view override_script, std::string_view death_variable,
                   std::string_view signature) {
  Record creature(kCreatureSize);
  creature.text(0, 8, signature).resref(0x248, override_script).text(0x280, 32, death_variable);
  return creature.bytes();
}

}  // namespace vexmoor::testing
