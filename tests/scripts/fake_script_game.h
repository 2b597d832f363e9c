// A game for the script tests: identifier files and resources given as
// texts, parsed on first use like a real game's.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "common/format.h"
#include "common/latin1.h"
#include "common/parse_context.h"
#include "gamefiles/not_found.h"
#include "scripts/ids_table.h"
#include "scripts/script_game.h"

namespace vexmoor::testing {

// Identifier files most script tests share.
inline std::map<std::string, std::string> standard_ids() {
  // Keys are in upper case because lookups convert the name first, so the signature's AStyles
  // finds ASTYLES. Tests rely on the gaps as much as on the entries: BOOLEAN is absent, so SetFlag
  // prints a number, SPECIFIC is present but empty, and 0x4050 appears twice with different
  // signatures.
  return {
      {"TRIGGER",
       "IDS V1.0\n"
       "0x4000 True()\n"
       "0x4089 OR(I:OrCount*)\n"
       "0x400F Global(S:Name*,S:Area*,I:Value*)\n"
       "0x401E See(O:Object*)\n"
       "0x0002 AttackedBy(O:Object*,I:Style*AStyles)\n"
       "0x4040 Dead(S:Name*)\n"
       "0x4043 HasItem(S:ResRef*,O:Object*)\n"
       "0x4031 Allegiance(O:Object*,I:Allegiance*EA)\n"
       "0x4050 Clicked(O:Object*)\n"
       "0x4050 Clicked(S:Name*)\n"},
      {"ACTION",
       "IDS V1.0\n"
       "0 NoAction()\n"
       "3 Attack(O:Target*)\n"
       "7 CreateCreature(S:NewObject*,P:Location*,I:Face*)\n"
       "30 SetGlobal(S:Name*,S:Area*,I:Value*)\n"
       "41 DisplayString(O:Object*,I:StrRef*)\n"
       "44 JumpToPoint(P:Target*)\n"
       "63 Wait(I:Time*)\n"
       "82 CreateItem(S:ResRef*,I:Usage1*,I:Usage2*,I:Usage3*)\n"
       "113 ForceSpell(O:Target*,I:Spell*Spell)\n"
       "150 MarkSpellAndObject(S:Spells*,O:Target*,I:Flags*)\n"
       "202 CopyGlobal(S:Source*,S:SourceArea*,S:Dest*,S:DestArea*)\n"
       "250 Perform(A:Action*)\n"
       "251 SetFlag(I:Flag*BOOLEAN)\n"},
      {"OBJECT",
       "IDS V1.0\n"
       "0 NOTHING\n1 Myself\n2 LastAttackerOf\n14 NearestEnemyOf\n21 Player1\n22 Player2\n"},
      {"EA", "IDS V1.0\n0 ANYONE\n2 PC\n255 ENEMY\n"},
      {"GENERAL", "IDS V1.0\n1 HUMANOID\n"},
      {"RACE", "IDS V1.0\n1 HUMAN\n2 ELF\n"},
      {"CLASS", "IDS V1.0\n2 FIGHTER\n"},
      {"SUBRACE", "IDS V1.0\n7 DROW\n"},
      {"SPECIFIC", "IDS V1.0\n"},
      {"GENDER", "IDS V1.0\n1 MALE\n"},
      {"ALIGN", "IDS V1.0\n0x11 LAWFUL_GOOD\n"},
      {"ALIGNMNT", "IDS V1.0\n0x11 LAWFUL_GOOD\n"},
      {"ASTYLES", "IDS V1.0\n1 MELEE\n2 RANGED\n"},
      {"SPELL", "IDS V1.0\n16 SIXTEEN\n1101 CLERIC_BLESS\n2112 WIZARD_MAGIC_MISSILE\n"},
  };
}

// Serves lookups from maps in memory. Identifier texts are fixed at construction, while resources
// and strings are public and can be filled in by a test at any time before they are needed. The
// Output and ParseStack are held by reference and must outlive the game.
class FakeScriptGame : public ScriptGame {
 public:
  FakeScriptGame(Output& out, ParseStack& parse, bool has_subrace = false,
                 std::map<std::string, std::string> ids_texts = standard_ids())
      : out_(out), parse_(parse), has_subrace_(has_subrace), texts_(std::move(ids_texts)) {}

  bool has_subrace() const override { return has_subrace_; }

  // Turns the null of optional_ids into a NotFound, for callers that cannot go on without the
  // table.
  const IdsTable& ids(const std::string& file) override {
    const IdsTable* table = optional_ids(file);
    if (!table) throw NotFound(format("resource [%s.IDS] not found", to_upper_latin1(file).c_str()));
    return *table;
  }

  // Looks in the parsed tables first and parses the text only on a miss, so a malformed text is
  // reported at its first use and not in the constructor.
  const IdsTable* optional_ids(const std::string& file) override {
    std::string key = to_upper_latin1(file);
    if (auto it = tables_.find(key); it != tables_.end()) return &it->second;
    auto text = texts_.find(key);
    if (text == texts_.end()) return nullptr;
    FileContextGuard guard(parse_, key + ".IDS");
    // The pointer handed out stays valid while other tables are added, since a std::map does not
    // move its elements.
    return &tables_.emplace(key, parse_ids_file(parse_, key, text->second, false)).first->second;
  }

  // Only the name is converted to upper case; the type must match the key as given. The caller
  // gets a copy of the bytes.
  std::optional<Bytes> quiet_resource(const std::string& name, const std::string& type) override {
    auto it = resources.find(to_upper_latin1(name) + "." + type);
    if (it == resources.end()) return std::nullopt;
    return it->second;
  }

  // An unknown number gives a marker text instead of an exception; a known one, such as 5 for
  // Ogre, gives ~Ogre~.
  std::string describe_strref_one_line(int32_t strref) override {
    auto it = strings.find(strref);
    if (it == strings.end()) return format("<Invalid Strref %d>", strref);
    return "~" + it->second + "~";
  }

  Output& out() override { return out_; }

  // Write the name part in upper case, or quiet_resource will not find it.
  std::map<std::string, Bytes> resources;  // "NAME.TYPE" to bytes
  std::map<int32_t, std::string> strings;

 private:
  Output& out_;
  ParseStack& parse_;
  bool has_subrace_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, IdsTable> tables_;
};

}  // namespace vexmoor::testing
