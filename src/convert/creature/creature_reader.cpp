// The creature reader: the layout of both creature formats, walked field by
// field with every table checked against the file.
#include "convert/creature/creature_reader.h"

#include <string_view>
#include <utility>
#include <vector>

#include "common/byte_patcher.h"
#include "common/format.h"
#include "gamefiles/tlk.h"

namespace vexmoor {

namespace {

// abilities() indexes this list. Strength has an offset of its own and the other five are
// consecutive bytes, so the order here must stay that of the file.
const char* const kAbilities[] = {"STR", "INT", "WIS", "DEX", "CON", "CHA"};
// Entry i names the byte at first + i. Both formats ask for 11, the full length of this list; a
// larger count would index past its end.
const char* const kResistances[] = {"fire",       "cold",      "electricity", "acid",
                                    "magic",      "magic fire", "magic cold", "slashing",
                                    "crushing",   "piercing",  "missile"};
// The index serves twice in a V2.2 file: level byte 0x8B + index, and bit number in the class mask
// at 0x3B6. A mask of 0x0010 has bit 4 set and so reads as fighter.
const char* const kIwd2Classes[] = {"barbarian", "bard",    "cleric", "druid",    "fighter", "monk",
                                    "paladin",   "ranger",  "rogue",  "sorcerer", "wizard"};
// The order of the spell page groups in V2.2, nine levels to a class; dump_v22 computes page
// offsets from the index.
const char* const kCastingClasses[] = {"bard",   "cleric",   "druid", "paladin",
                                       "ranger", "sorcerer", "wizard"};

// One object walks one creature. The dump methods append to out_ through line(), so run() is meant
// to be called once; a second call would append the text again.
class CreatureDump {
 public:
  // Without `listing` every field is read (and so checked) as for the
  // listing, and nothing is formatted.
  CreatureDump(std::string_view bytes, const std::string& what, ReaderNames* names,
               bool listing = true)
      : names_(names), listing_(listing), bytes_(bytes), cre_(bytes_, what) {}

  std::string run() {
    // The length is tested before the bytes are taken, so a file shorter than eight bytes gets an
    // empty signature and ends in the same failure as an unknown format.
    std::string signature = cre_.holds(0, 8) ? std::string(cre_.bytes(0, 8)) : "";
    if (signature == "CRE V1.0") {
      dump_v10();
    } else if (signature == "CRE V2.2") {
      dump_v22();
    } else {
      throw Failure(cre_.what() + ": not a CRE V1.0 or V2.2 file");
    }
    return out_;
  }

 private:
  void line(const std::string& text) {
    // The caller's arguments are already evaluated by now, so the field reads inside them have
    // happened even when the text is thrown away.
    if (!listing_) return;
    out_ += text;
    out_ += '\n';
  }
  // The text of a listing line's part, or nothing when no listing is made.
  template <class... Args>
  std::string listed(const char* pattern, Args... args) {
    return listing_ ? format(pattern, args...) : std::string();
  }

  std::string symbol(const std::string& file, int64_t value) {
    // Without names, or for a value the table lacks, the suffix is empty and the bare number
    // stands alone.
    const IdsEntry* entry = names_ ? names_->find({file.c_str()}, value) : nullptr;
    return entry ? " (" + entry->symbol + ")" : "";
  }
  std::string text(int32_t strref) {
    // A negative strref means no text, so it is never looked up in the dialog table.
    if (strref < 0) return "-1";
    if (names_ == nullptr) return std::to_string(strref);
    return listed("%d %s", strref, describe_strref_one_line(names_->game.dialog, strref).c_str());
  }
  std::string identifier(const char* label, const std::string& file, size_t offset) {
    return listed("%s %u%s", label, cre_.u8(offset), symbol(file, cre_.u8(offset)).c_str());
  }

  void common_header(size_t colours, size_t portraits) {
    line(listed("%s (%zu bytes)", std::string(cre_.bytes(0, 8)).c_str(), cre_.size()));
    line("name: " + text(cre_.i32(0x08)));
    line("short name: " + text(cre_.i32(0x0C)));
    line(listed("experience value: %u  experience: %u  gold: %u  status: 0x%08X", cre_.u32(0x14),
                cre_.u32(0x18), cre_.u32(0x1C), cre_.u32(0x20)));
    line(listed("hit points: %d / %d  armour class: %d", cre_.i16(0x24), cre_.i16(0x26),
                cre_.i16(0x46)));
    line(listed("animation: 0x%04X%s", cre_.u16(0x28), symbol("ANIMATE", cre_.u16(0x28)).c_str()));
    std::string colour_text = "colours:";
    for (size_t i = 0; i < 7; ++i) colour_text += listed(" %u", cre_.u8(colours + i));
    line(colour_text);
    line("portraits: small [" + cre_.resref_at(portraits) + "] large [" +
         cre_.resref_at(portraits + 8) + "]");
  }

  void abilities(size_t strength, size_t rest) {
    std::string t = "abilities:";
    // Strength comes from its own offset because V1.0 leaves a byte between it and intelligence
    // (0x238, then 0x23A). Dexterity, i = 3, is read at 0x23A + 2 = 0x23C. In V2.2 the six bytes
    // are adjacent.
    for (size_t i = 0; i < 6; ++i)
      t += listed(" %s %u", kAbilities[i], cre_.u8(i == 0 ? strength : rest + i - 1));
    line(t);
  }

  void resistances(size_t first, size_t count) {
    std::string t = "resistances:";
    for (size_t i = 0; i < count; ++i) t += listed(" %s %d", kResistances[i], cre_.i8(first + i));
    line(t);
  }

  void scripts(const std::vector<std::pair<const char*, size_t>>& fields) {
    std::string t = "scripts:";
    for (const auto& [label, offset] : fields)
      t += listed(" %s [%s]", label, cre_.resref_at(offset).c_str());
    line(t);
  }

  void sounds(size_t first, size_t count) {
    line("sounds:");
    for (size_t i = 0; i < count; ++i) {
      int32_t strref = cre_.i32(first + 4 * i);
      // Unset sounds are left out, but the printed number is still the slot's position in the
      // table.
      if (strref >= 0) line(listed("  slot %zu: %s", i, text(strref).c_str()));
    }
  }

  void items(size_t slot_offset, size_t slots, size_t items_offset, size_t count_field) {
    uint32_t table = cre_.u32(slot_offset);
    // The table holds one 16-bit index for each slot, then the selected weapon and the selected
    // ability: 38 slots make 2 * 40 = 80 bytes. It is checked whole, so the reads below need no
    // test of their own.
    cre_.check_section("item slots", table, 1, 2 * (slots + 2));
    uint32_t first = cre_.u32(items_offset);
    uint32_t count = cre_.u32(count_field);
    cre_.check_section("items", first, count, 20);
    line(listed("items: %u", count));
    for (size_t slot = 0; slot < slots; ++slot) {
      uint16_t index = cre_.u16(table + 2 * slot);
      // An index at or past the count marks an empty slot, as 0xFFFF does with five items. The
      // test also keeps the entry read below inside the checked item table.
      if (index >= count) continue;
      // Offsets into the item are relative to its own 20-byte entry from here on.
      BytePatcher item = cre_.sub(first + 20 * size_t{index}, 20);
      line(listed("  slot %zu: [%s] charges %u/%u/%u flags 0x%X", slot, item.resref_at(0).c_str(),
                  item.u16(0x0A), item.u16(0x0C), item.u16(0x0E), item.u32(0x10)));
    }
    line(listed("selected weapon: %u  ability: %u", cre_.u16(table + 2 * slots),
                cre_.u16(table + 2 * slots + 2)));
  }

  void dump_v10() {
    common_header(0x2C, 0x34);
    line(listed("levels: %u %u %u", cre_.u8(0x234), cre_.u8(0x235), cre_.u8(0x236)));
    abilities(0x238, 0x23A);
    resistances(0x59, 11);
    line(listed("kit: 0x%08X", cre_.u32(0x244)));
    line(identifier("ea", "EA", 0x270) + "  " + identifier("general", "GENERAL", 0x271) + "  " +
         identifier("race", "RACE", 0x272) + "  " + identifier("class", "CLASS", 0x273));
    line(identifier("specific", "SPECIFIC", 0x274) + "  " + identifier("gender", "GENDER", 0x275) +
         "  " + identifier("alignment", "ALIGNMNT", 0x27B));
    scripts({{"override", 0x248}, {"class", 0x250}, {"race", 0x258}, {"general", 0x260},
             {"default", 0x268}});
    line("death variable: [" + cre_.text(0x280, 32) + "]");
    line("dialogue: [" + cre_.resref_at(0x2CC) + "]");
    std::string spells = "memorised spells:";
    cre_.for_each("memorized spells", 0x2B0, 0x2B4, 12, [&](BytePatcher& entry, size_t) {
      spells += " " + entry.resref_at(0);
    });
    line(spells);
    items(0x2B8, 38, 0x2BC, 0x2C0);
    sounds(0xA4, 100);
  }

  // A page is a run of 16-byte entries followed directly by an 8-byte trailer with the slot
  // counts. The header stores only the offset and count of the entries, so the trailer's place has
  // to be computed.
  void page(const std::string& label, size_t offset_field, size_t count_field) {
    std::string entries;
    cre_.for_each(label, offset_field, count_field, 16, [&](BytePatcher& entry, size_t) {
      entries += listed(" %u x%u/%u", entry.u32(0), entry.u32(4), entry.u32(8));
    });
    // Three entries at 0x700 put the trailer at 0x700 + 48 = 0x730. It exists even for a page with
    // no entries, so it is checked in that case too.
    uint32_t trailer = cre_.u32(offset_field) + 16 * cre_.u32(count_field);
    cre_.check_section(label + " trailer", trailer, 1, 8);
    // A page without entries is left out only when its slot count is zero as well; an empty page
    // with slots to fill is still listed. In a check-only run the entry text is always empty,
    // which costs no check, since the whole trailer was tested above.
    if (entries.empty() && cre_.u32(trailer) == 0) return;
    line(listed("  %s:%s (slots %u, free %u)", label.c_str(), entries.c_str(), cre_.u32(trailer),
                cre_.u32(trailer + 4)));
  }

  // A spell level (1 to 9) as its digit: the pages' names are made for
  // every creature read, and only a failure shows them.
  static char digit(size_t level) { return static_cast<char>('0' + level); }

  void dump_v22() {
    common_header(0x2C, 0x34);
    std::string levels = listed("levels: total %u", cre_.u8(0x8A));
    for (size_t c = 0; c < 11; ++c)
      if (cre_.u8(0x8B + c)) levels += listed(", %s %u", kIwd2Classes[c], cre_.u8(0x8B + c));
    line(levels);
    std::string mask = listed("class mask: 0x%04X", cre_.u16(0x3B6));
    for (size_t c = 0; c < 11; ++c)
      if (cre_.u16(0x3B6) & (1u << c)) mask += std::string(" ") + kIwd2Classes[c];
    line(mask);
    line(listed("challenge rating: %u  subrace: %u  kit: 0x%08X", cre_.u8(0x25A), cre_.u8(0x263),
                cre_.u32(0x270)));
    abilities(0x266, 0x267);
    line(listed("saves: fortitude %d reflex %d will %d", cre_.i8(0x52), cre_.i8(0x53),
                cre_.i8(0x54)));
    resistances(0x55, 11);
    line(listed("extra resistance: %d", cre_.i8(0x60)));
    std::string feats = "feats:";
    // The feats are 96 bits in three 32-bit words. Feat 49 is bit 17 of the second word, at 0x1C4.
    for (size_t f = 0; f < 96; ++f)
      if (cre_.u32(0x1C0 + 4 * (f / 32)) & (1u << (f % 32))) feats += listed(" %zu", f);
    line(feats);
    std::string ranks = "feat ranks (0x1D8-0x1F1):";
    // Both ends are included, which makes 26 rank bytes.
    for (size_t i = 0x1D8; i <= 0x1F1; ++i) ranks += listed(" %u", cre_.u8(i));
    line(ranks);
    std::string skills = "skills:";
    for (size_t s = 0; s < 16; ++s)
      if (cre_.u8(0x218 + s)) skills += listed(" %zu=%u", s, cre_.u8(0x218 + s));
    line(skills);
    line(identifier("ea", "EA", 0x384) + "  " + identifier("general", "GENERAL", 0x385) + "  " +
         identifier("race", "RACE", 0x386) + "  " + identifier("class", "CLASS", 0x387));
    line(identifier("specific", "SPECIFIC", 0x388) + "  " + identifier("gender", "GENDER", 0x389) +
         "  " + identifier("alignment", "ALIGN", 0x38F));
    scripts({{"override", 0x274}, {"special 1", 0x27C}, {"team", 0x284}, {"special 2", 0x28C},
             {"default", 0x294}});
    line("death variable: [" + cre_.text(0x394, 32) + "]");
    line("dialogue: [" + cre_.resref_at(0x626) + "]");
    line("spell pages (LISTSPLL row xprepared/castable):");
    for (size_t c = 0; c < 7; ++c)
      for (size_t level = 1; level <= 9; ++level) {
        // Offsets and counts are two parallel tables of 7 * 9 = 63 words, the second starting
        // where the first ends. Cleric level 3 has index 1 * 9 + 2 = 11, so its offset is at 0x3E6
        // and its count at 0x4E2.
        size_t index = c * 9 + level - 1;
        page(std::string(kCastingClasses[c]) + ' ' + digit(level), 0x3BA + 4 * index,
             0x4B6 + 4 * index);
      }
    for (size_t level = 1; level <= 9; ++level)
      page(std::string("domain ") + digit(level), 0x5B2 + 4 * (level - 1),
           0x5D6 + 4 * (level - 1));
    // From here each page's count directly follows its offset, unlike the class and domain pages,
    // whose counts have a table of their own.
    page("innate", 0x5FA, 0x5FE);
    page("songs", 0x602, 0x606);
    page("shapes", 0x60A, 0x60E);
    items(0x612, 50, 0x616, 0x61A);
    line(listed("effects: %u at 0x%X", cre_.u32(0x622), cre_.u32(0x61E)));
    sounds(0xAC, 64);
  }

  // May be null: values are then listed without symbols or texts.
  ReaderNames* names_;
  bool listing_;
  // A copy: the listing walks it through a patcher, which needs a mutable buffer.
  Bytes bytes_;
  // Must stay declared after bytes_: members are built in declaration order, and this patcher is
  // constructed over that buffer.
  BytePatcher cre_;
  std::string out_;
};

}  // namespace

std::string describe_creature(std::string_view bytes, const std::string& what, ReaderNames* names) {
  return CreatureDump(bytes, what, names).run();
}

void check_creature(std::string_view bytes, const std::string& what) {
  // Null names avoid identifier and dialog lookups, so the outcome depends on the creature's bytes
  // alone.
  CreatureDump(bytes, what, nullptr, false).run();
}

}  // namespace vexmoor
