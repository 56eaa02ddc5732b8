/*
 * Gives the whole-program fuzz targets their disk, their keys and their checks. A target clears
 * the scratch folder, writes a card file there, and hooks CheckAtBrowseWaits to the console before
 * the program runs. During the run the hook compares the cards in memory with the file on disk;
 * after an orderly end CheckRewrite compares them again, more strictly. A broken rule goes to
 * Fail, which does not return, so later checks can rely on earlier ones.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cards/card_record.h"

namespace orvan::fuzz {

namespace fs = std::filesystem;

const std::string& ScratchFolder() {
  // Never destroyed: the clean-up at exit still needs it.
  static const std::string& path = *new std::string([] {
    std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    // mkdtemp needs the six X at the end and overwrites them in place, so templ holds the real
    // path afterwards.
    std::string templ = base + "/orvan-fuzz-XXXXXX";
    if (!::mkdtemp(templ.data())) Fail("mkdtemp failed");
    std::atexit([] { fs::remove_all(ScratchFolder()); });
    return templ;
  }());
  return path;
}

void ClearScratch() {
  // Only the contents go; the folder itself stays, since its path is fixed for the life of the
  // process.
  for (const auto& e : fs::directory_iterator(ScratchFolder())) fs::remove_all(e.path());
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(fs::path(ScratchFolder()) / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + name);
}

std::string ReadFile(const std::string& name) {
  // A file that cannot be opened reads as an empty string, the same as an empty file, so the
  // length checks of the callers have to catch it.
  std::ifstream in(fs::path(ScratchFolder()) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {
class NullLine : public SerialLine {
 public:
  void SendLine(std::string_view) override {}
  void Close() override {}
};
}  // namespace

std::unique_ptr<SerialLine> NullSerialPorts::Open(std::string_view) { return std::make_unique<NullLine>(); }

void AddKeys(HeadlessConsole& con, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    // The bytes 41 00 48 (hex) give the character 41 and the extended key 48. A zero as the last
    // byte has no scan code after it and goes in as a character.
    if (b == 0 && i + 1 < bytes.size()) {
      con.AddKey(Key::Ext(static_cast<uint8_t>(bytes[++i])));
    } else {
      con.AddKey(Key::Char(b));
    }
  }
}

// At every wait of the browse loop: CurrentCard lies in 1..CardCount (1 with
// no cards), CardCount in 0..the table's slots, no two cards in use share a
// RecNo, and every card in use is on disk in the record its RecNo names (the
// stored RecNo bytes aside: they carry no meaning).
void CheckRewrite(const Program& p, const std::string& card_file) {
  // The length comes first: it rules out extra records, and it keeps each offset below inside the
  // file, as compare throws for a start past the end. Slot n must sit at (n - 1) * kRecordSize,
  // its first two bytes included.
  if (card_file.size() != static_cast<size_t>(p.deck.CardCount()) * kRecordSize)
    Fail("the rewritten card file has the wrong length");
  for (int n = 1; n <= p.deck.CardCount(); ++n)
    if (card_file.compare(static_cast<size_t>(n - 1) * kRecordSize, kRecordSize,
                          reinterpret_cast<const char*>(p.deck.Card(n).bytes.data()), kRecordSize))
      Fail("record " + std::to_string(n) + " of the rewrite is not slot " + std::to_string(n));
}

void CheckBrowseState(const Program& p, const std::string& card_file) {
  const int count = p.deck.CardCount();
  if (count < 0 || count > p.deck.Cards().Slots()) Fail("CardCount " + std::to_string(count));
  // With no cards the upper limit is still 1, so CurrentCard must then be exactly 1.
  if (p.deck.CurrentCard() < 1 || p.deck.CurrentCard() > std::max(count, 1))
    Fail("CurrentCard " + std::to_string(p.deck.CurrentCard()) + " of " + std::to_string(count));
  std::set<int> seen;
  for (int slot = 1; slot <= count; ++slot) {
    const CardRecord& c = p.deck.Card(slot);
    const int r = c.RecNo();
    if (!seen.insert(r).second) Fail("two cards in use have RecNo " + std::to_string(r));
    // RecNo counts from 1, so RecNo 3 starts at 2 * kRecordSize. For RecNo 0 the offset wraps
    // round and at + kRecordSize becomes 0, which would fit a file of any length; the test of r <
    // 1 is what stops it.
    const size_t at = static_cast<size_t>(r - 1) * kRecordSize;
    if (r < 1 || card_file.size() < at + kRecordSize)
      Fail("the card in slot " + std::to_string(slot) + " has no record " + std::to_string(r));
    if (card_file.compare(at + 2, kRecordSize - 2, reinterpret_cast<const char*>(c.bytes.data()) + 2,
                          kRecordSize - 2) != 0)
      Fail("record " + std::to_string(r) + " does not hold the card of slot " + std::to_string(slot));
  }
}

void CheckAtBrowseWaits(HeadlessConsole& con, const Program& p) {
  // The hook keeps references, so con and p must both outlive the run. The 17 is the length of the
  // text compared, and the file is read afresh at each matching wait because commands may have
  // changed it.
  con.on_wait = [&con, &p] {
    if (con.screen().Text(3, 3, 17) == "TO SELECT A CARD:") CheckBrowseState(p, ReadFile("DBASE-01.REC"));
  };
}

}  // namespace orvan::fuzz
