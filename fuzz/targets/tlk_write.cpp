// The write side of the string tables: a table loaded from the input is
// edited as a run edits it (strings appended, entries set to new texts or
// to copies of other entries, entries made to share bytes of the file the
// way a damaged table's entries do), then written. The written table must
// read back as the table, and its texts never take more than the file read
// plus the texts the edits added, however many entries share them.
#include <algorithm>
#include <cstdint>
#include <string>

#include "gamefiles/tlk.h"
#include "harness.h"
#include "support/fixture_bytes.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  using namespace vexmoor::testing;
  // The table, then the edits: a 2-byte length of the table in front.
  auto with_edits = [](const Bytes& table, const Bytes& edits) {
    return le16(static_cast<uint32_t>(table.size())) + table + edits;
  };
  // Forty entries naming one text, as in a damaged table.
  Bytes shared = "TLK V1  " + le16(0) + le32(40) + le32(18 + 26 * 40);
  for (int i = 0; i < 40; ++i)
    shared += le16(1) + fit_text("", 8) + le32(0) + le32(0) + le32(0) + le32(31);
  shared += "One text shared by every entry.";
  return {
      with_edits(tlk_bytes({{"<NO TEXT>"}, {"Hello there.", "GREET01", 7, 10, 20},
                            {"Line\r\nbreak"}, {"Hello there."}}),
                 Bytes("\x00\x01\x02\x10\x21\x32\x43\x05\x16\x27", 10)),
      with_edits(shared, Bytes("\x02\x00\x00\x02\x00\x05\x03\x01\x00\x00\x07", 11)),
  };
}

namespace {

// Reads the edits one byte at a time; past the end, zero.
struct Edits {
  std::string_view bytes;
  size_t at = 0;
  bool done() const { return at >= bytes.size(); }
  uint8_t next() { return done() ? 0 : static_cast<uint8_t>(bytes[at++]); }
};

}  // namespace

VEXMOOR_FUZZ_TARGET(data) {
  if (data.size() < 2) return;
  size_t table_size = std::min<size_t>(static_cast<uint8_t>(data[0]) |
                                           static_cast<size_t>(static_cast<uint8_t>(data[1])) << 8,
                                       data.size() - 2);
  std::string_view file = data.substr(2, table_size);
  Edits edits{data.substr(2 + table_size)};
  Common& common = fuzz::quiet_common();
  fuzz::accept_failures([&] {
    TlkTable table = load_tlk(common, "fuzz.tlk", file);
    // The bytes of text the edits may add to the written file.
    uint64_t added = 0;
    for (int n = 0; n < 64 && !edits.done(); ++n) {
      uint8_t op = edits.next();
      size_t x = edits.next() % table.size();
      size_t y = edits.next() % table.size();
      size_t cut = edits.next();
      std::string_view text_y = table[y].text.view();
      switch (op % 5) {
        case 0: {  // a new string, a piece of the input
          std::string text(data.substr(std::min(cut, data.size()), y));
          table.push_back(entries_of_string({text, "SND", "", ""}).first);
          added += text.size();
          break;
        }
        case 1:  // an entry set to a copy of another's text
          table[x].text = table[y].text;
          added += text_y.size();
          break;
        case 2:  // an entry sharing the bytes another one views
          if (!table[y].text.owned())
            table[x].text = TlkText::view_of(text_y.substr(std::min(cut, text_y.size())));
          break;
        case 3:  // an entry set to a new text
          table[x] = TlkEntry{7, "", 0, 0, std::string(cut % 40, 'a' + op % 26)};
          added += cut % 40;
          break;
        case 4:  // a copied entry at the end, owning its text
          table.push_back(table[y]);
          added += text_y.size();
          break;
      }
    }
    Bytes written = encode_tlk(table);
    // An empty table loads as one entry of 9 bytes of text it does not hold.
    uint64_t texts = written.size() - 18 - 26 * uint64_t{table.size()};
    fuzz::fuzz_check(texts <= file.size() + added + 9,
                     "the written texts take more than the table read and the edits");
    fuzz::fuzz_check(load_tlk(common, "fuzz.tlk", written) == table,
                     "the written table does not read back");
  });
}
