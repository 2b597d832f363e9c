/*
 * Supplies the identifier files and strings of two games that share a core of script names and
 * differ in chosen places, so that a converter has numbers, parameters and strings to translate.
 * The trigger and action lines both games share are kept once, and each game's function appends
 * its own entries to them. describe_script_games loads both sets into the two FixtureGames, while
 * compiled_source compiles test scripts with the Source set alone, so its output carries Source
 * numbers.
 */
#include "support/script_games.h"

#include "common/error.h"
#include "scripts/baf_parser.h"
#include "scripts/bcs.h"
#include "scripts/fake_script_game.h"
#include "support/test_env.h"

namespace vexmoor::testing {

namespace {

// A name after the asterisk ties an integer to an identifier file: "Style*AStyles" takes its
// symbols from ASTYLES, "Kit*KIT" from KIT. The header line is left out here, as both users of the
// text put it in front.
constexpr const char* kTriggersBothHave =
    "0x4000 True()\n"
    "0x0002 AttackedBy(O:Object*,I:Style*AStyles)\n"
    "0x400F Global(S:Name*,S:Area*,I:Value*)\n"
    "0x401E See(O:Object*)\n"
    "0x4031 Allegiance(O:Object*,I:Allegiance*EA)\n"
    "0x4034 GlobalGT(S:Name*,S:Area*,I:Value*)\n"
    "0x4038 HPGT(O:Object*,I:Points*)\n"
    "0x4043 HasItem(S:ResRef*,O:Object*)\n"
    "0x4063 GlobalTimerExpired(S:Name*,S:Area*)\n"
    "0x4064 Kit(O:Object*,I:Kit*KIT)\n"
    "0x4065 InParty(O:Object*)\n"
    "0x4066 NumTimesTalkedTo(I:Num*)\n"
    "0x4089 OR(I:OrCount*)\n"
    "0x4100 False()\n";

// A line belongs here only if its number and parameters are the same in both games. Shout, for
// instance, is 64 in both but takes an integer in one and a string in the other, so each game
// lists its own.
constexpr const char* kActionsBothHave =
    "0 NoAction()\n"
    "3 Attack(O:Target*)\n"
    "7 CreateCreature(S:NewObject*,P:Location*,I:Face*)\n"
    "30 SetGlobal(S:Name*,S:Area*,I:Value*)\n"
    "41 DisplayString(O:Object*,I:StrRef*)\n"
    "60 Deactivate(O:Object*)\n"
    "62 SetMoraleAI(I:Value*)\n"
    "63 Wait(I:Time*)\n"
    "67 RemoveSpell(I:Spell*Spell)\n"
    "68 StartMovie(S:Movie*)\n"
    "69 ChangeAlignment(O:Object*,I:Alignment*Align)\n"
    "70 StartCutScene(S:CutScene*)\n"
    "71 SetDialog(S:DialogFile*)\n"
    "72 Continue()\n"
    "73 FadeToColor(P:Point*,I:Blue*)\n"
    "113 ForceSpell(O:Target*,I:Spell*Spell)\n"
    "120 CutSceneId(O:CutSceneId*)\n"
    "121 SetNumTimesTalkedTo(I:Num*)\n"
    "122 StartDialog(S:DialogFile*,O:Target*)\n";

IdsTexts shared_specifiers() {
  return {
      {"GENERAL", "IDS V1.0\n1 HUMANOID\n"},   {"RACE", "IDS V1.0\n1 HUMAN\n2 ELF\n"},
      {"CLASS", "IDS V1.0\n2 FIGHTER\n"},      {"SPECIFIC", "IDS V1.0\n"},
      {"GENDER", "IDS V1.0\n1 MALE\n"},        {"ASTYLES", "IDS V1.0\n1 MELEE\n2 RANGED\n"},
      {"KIT", "IDS V1.0\n0x4000 BERSERKER\n"},
  };
}

}  // namespace

// The match is exact, so "bad" in lower case passes; the target name plays no part.
void accept_all_but_bad(ConvertContext&, const std::string&, const std::string& source_name) {
  if (source_name == "BAD") throw Failure("BAD cannot be converted");
}

IdsTexts script_source_ids() {
  IdsTexts ids = shared_specifiers();
  ids["TRIGGER"] = std::string("IDS V1.0\n") + kTriggersBothHave +
                   "0x4001 Acquired(S:ResRef*)\n"
                   "0x4040 Dead(S:Name*)\n"
                   "0x4050 Clicked(O:Object*)\n";
  ids["ACTION"] = std::string("IDS V1.0\n") + kActionsBothHave +
                  "61 Dance()\n"
                  "64 Shout(I:Number*)\n"
                  "65 FinalSave(I:Slot*)\n"
                  "66 AddJournalEntry(I:Entry*)\n"
                  "82 CreateItem(S:ResRef*,I:Usage1*,I:Usage2*,I:Usage3*)\n";
  ids["OBJECT"] =
      "IDS V1.0\n0 NOTHING\n1 Myself\n2 LastAttackerOf\n7 NearestEnemyOf\n9 LastSeenBy\n"
      "21 Player1\n22 Player2\n";
  ids["EA"] = "IDS V1.0\n0 ANYONE\n2 PC\n128 NEUTRAL\n200 EVILCUTOFF\n255 ENEMY\n";
  ids["ALIGN"] = "IDS V1.0\n0x11 LAWFUL_GOOD\n0x33 CHAOTIC_EVIL\n";
  ids["SPELL"] = "IDS V1.0\n1101 CLERIC_BLESS\n2112 WIZARD_ONLY_BG1\n";
  return ids;
}

IdsTexts script_target_ids(bool iwd2) {
  IdsTexts ids = shared_specifiers();
  ids["TRIGGER"] = std::string("IDS V1.0\n") + kTriggersBothHave +
                   "0x4041 Dead(S:Name*)\n"
                   "0x4050 Clicked(S:Name*)\n"
                   "0x4101 InCutsceneMode()\n";
  // AddJournalEntry keeps number 66 but gains a second parameter here. The Source's FinalSave 65
  // has no entry of that name, while SaveGame 131 takes the same slot parameter.
  ids["ACTION"] = std::string("IDS V1.0\n") + kActionsBothHave +
                  "64 Shout(S:Id*)\n"
                  "66 AddJournalEntry(I:Entry*,I:Type*JournalType)\n"
                  "84 CreateItem(S:ResRef*,I:Usage1*,I:Usage2*,I:Usage3*)\n"
                  "130 DisplayStringHead(O:Object*,I:StrRef*)\n"
                  "131 SaveGame(I:Slot*)\n";
  // An object number carried over unchanged would have no symbol here: the Source's 7 and 9 are
  // absent from this table.
  ids["OBJECT"] =
      "IDS V1.0\n0 NOTHING\n1 Myself\n2 LastAttackerOf\n17 NearestEnemyOf\n19 LastSeenBy\n"
      "21 Player1\n22 Player2\n";
  ids["EA"] = "IDS V1.0\n0 ANYONE\n2 PC\n128 NEUTRAL\n201 EVILCUTOFF\n255 ENEMY\n";
  // IWD2 names its alignments ALIGNMNT; a BG2 Target ships only ALIGN.
  const char* alignments = "IDS V1.0\n0x11 LAWFUL_GOOD\n0x33 CHAOTIC_EVIL\n";
  if (iwd2) {
    ids["ALIGNMNT"] = alignments;
    ids["SUBRACE"] = "IDS V1.0\n1 DROW\n";
  } else {
    ids["ALIGN"] = alignments;
  }
  ids["SPELL"] = "IDS V1.0\n1111 CLERIC_BLESS\n1503 WIZARD_SPELL_THRUST\n";
  return ids;
}

void add_ids_files(FixtureGame& game, const IdsTexts& files) {
  for (const auto& [name, text] : files) game.add_biff_file("data\\Scripts.bif", name, "IDS", text);
}

std::string compiled_source(std::string_view baf) {
  // Declared first so that it outlives the game and the file context built on it, since locals are
  // destroyed in reverse order.
  CapturedCommon c;
  FakeScriptGame game(c.common.out, c.common.parse, false, script_source_ids());
  FileContextGuard context(c.common.parse, "FIXTURE.BAF");
  return print_bcs(false, parse_baf_script(game, c.common.parse, baf));
}

void describe_script_games(FixtureGame& source, FixtureGame& target, bool iwd2) {
  add_ids_files(source, script_source_ids());
  add_ids_files(target, script_target_ids(iwd2));
  source.add_string("<NO TEXT>");
  source.add_string("Hello");
  source.add_string("Farewell");
  source.add_string("Quest begun");
  // "Hello" is strref 1 in the Source but 2 here, where 1 reads "Target one", so an untranslated
  // reference shows. "Farewell" and "Quest begun" have no counterpart among these strings.
  target.add_string("<NO TEXT>");
  target.add_string("Target one");
  target.add_string("Hello");
}

}  // namespace vexmoor::testing
