#include "tests/harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cards/card_file.h"
#include "cards/identity_file.h"
#include "files/io_error.h"
#include "text/text_format.h"

namespace orvan::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so the string holds
  // the real folder name afterwards.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/orvan-test-XXXXXX";
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing file " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TempDir::Write(std::string_view name, std::string_view bytes) const { WriteFile(File(name), bytes); }

std::string TempDir::Read(std::string_view name) const { return ReadFile(File(name)); }

bool TempDir::Exists(std::string_view name) const {
  struct stat st;
  return ::stat(File(name).c_str(), &st) == 0;
}

namespace {
// Holds only a reference to the ports, which must therefore outlive the line; what was sent stays
// readable after the line is gone.
class FakeLine : public SerialLine {
 public:
  explicit FakeLine(FakeSerialPorts& ports) : ports_(ports) {}
  void SendLine(std::string_view text) override {
    // Thrown before anything is recorded, so a failed send adds nothing to the sent bytes.
    if (ports_.fail_send_with) throw IoError(ports_.fail_send_with, "serial: send failed");
    ports_.sent.append(text);
    ports_.sent.push_back('\r');
  }
  void Close() override { ++ports_.closes; }

 private:
  FakeSerialPorts& ports_;
};
}  // namespace

std::unique_ptr<SerialLine> FakeSerialPorts::Open(std::string_view device_string) {
  // Recorded before the failure is thrown, so a test can see the attempts that failed too.
  opened.emplace_back(device_string);
  if (fail_open_with) throw IoError(fail_open_with, "serial: open failed");
  return std::make_unique<FakeLine>(*this);
}

void WriteLp(const TempDir& bin, const std::string& body) {
  bin.Write("lp", "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(::chmod(bin.File("lp").c_str(), 0755), 0);
}

CardRecord MakeCard(std::initializer_list<std::pair<int, std::string_view>> fields, int16_t month, int16_t day,
                    int16_t year) {
  CardRecord c = CardRecord::Blank();
  for (const auto& [field, text] : fields) c.SetText(field, text);
  c.SetDate(kBirthMonth, month);
  c.SetDate(kBirthDay, day);
  c.SetDate(kBirthYear, year);
  return c;
}

std::string CardFileBytes(const std::vector<CardRecord>& cards) {
  std::string out;
  for (const CardRecord& c : cards) out.append(reinterpret_cast<const char*>(c.bytes.data()), kRecordSize);
  return out;
}

std::vector<CardRecord> RecordsOf(std::string_view bytes) {
  std::vector<CardRecord> out;
  for (size_t off = 0; off + kRecordSize <= bytes.size(); off += kRecordSize) {
    CardRecord c;
    std::copy_n(bytes.data() + off, kRecordSize, reinterpret_cast<char*>(c.bytes.data()));
    out.push_back(c);
  }
  return out;
}

// There is no save here: loading the cards is what gives them their identities. The table needs
// room only for the cards already in the file.
void GiveIdentities(const TempDir& dir) {
  Folder folder(dir.path());
  CardFile file(folder, true);
  const int count = file.OpenCardFile();
  CardTable cards = AllocateCards(count);
  file.LoadCards(cards, count);
}

void ChangeCardFile(const TempDir& dir, const std::function<void(CardTable& cards, int& count)>& change) {
  Folder folder(dir.path());
  CardFile file(folder, true);
  int count = file.OpenCardFile();
  // Sized for the most cards that can be loaded, not for the present count, so that the change has
  // room to add some.
  CardTable cards = AllocateCards(kMaxLoadableCards);
  file.LoadCards(cards, count);
  change(cards, count);
  file.SaveAllCards(cards, count);
}

// Matches cards to side file entries by the hash of their content, not by position, so the two
// files may be in different orders.
std::map<std::string, CardIdentity> IdentitiesByLastName(const TempDir& dir) {
  std::vector<CardRecord> cards = RecordsOf(dir.Read("DBASE-01.REC"));
  std::vector<std::string> notes;
  std::vector<IdentityEntry> entries = ParseIdentityFile(dir.Read("DBASE-01.UID"), notes);
  std::vector<uint64_t> hashes;
  for (const CardRecord& c : cards) hashes.push_back(ContentHash(c));
  std::vector<int> match = MatchIdentities(hashes, entries);
  std::map<std::string, CardIdentity> out;
  // A match is an index into the entries, negative when there is none. If two cards share a last
  // name, the later one's identity replaces the earlier one's.
  for (size_t n = 0; n < cards.size(); ++n)
    if (match[n] >= 0)
      out[std::string(TrimBlanks(cards[n].Text(kLastName)))] = entries[static_cast<size_t>(match[n])].identity;
  return out;
}

void AddStartKeys(HeadlessConsole& con) { con.AddText(" S "); }

void AddCardKeys(HeadlessConsole& con, std::string_view last_name) {
  con.AddText("A\t\t");
  con.AddText(last_name);
  con.AddText("\r");
}

Session::Session() = default;

Session::Session(const std::vector<CardRecord>& cards) : Session() { dir.Write("DBASE-01.REC", CardFileBytes(cards)); }

std::optional<int> Session::Run() {
  // The old program was built on the old folder, so it has to go before that folder is replaced.
  program_.reset();
  folder_ = std::make_unique<Folder>(dir.path());
  program_ = std::make_unique<Program>(con, *folder_, printer, serial);
  program_->dialer = dialer;
  try {
    return program_->Run();
  } catch (const KeysExhausted&) {
    // The program object is kept, so its state can still be examined. Other exceptions, such as a
    // termination request, pass through to the test.
    return std::nullopt;
  }
}

::testing::AssertionResult ShowsAt(const Screen& s, int row, int col, std::string_view text) {
  std::string shown = s.Text(row, col, static_cast<int>(text.size()));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << ", column " << col << " shows \"" << shown
                                       << "\", expected \"" << text << "\"";
}

::testing::AssertionResult ShowsAt(const Screen& s, int row, int col, std::string_view text, Colour colour) {
  // The text is checked first, so a wrong text is reported as such and not as a colour mismatch.
  auto r = ShowsAt(s, row, col, text);
  if (!r) return r;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    Colour c = s.At(row, col + i).colour;
    if (c != colour)
      return ::testing::AssertionFailure()
             << "row " << row << ", column " << col + i << " has colour " << int(c.fg) << " on " << int(c.bg)
             << ", expected " << int(colour.fg) << " on " << int(colour.bg);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvan::test
