/*
 * Feeds a stream to libcsv in blocks and hands out the finished rows one at a time. During Parse
 * libcsv calls OnField and OnRow, which build rows in State; one block can finish several, so they
 * queue in ready until Next takes them. The first Next runs Start, which must set the separator
 * before a byte is parsed. After an error no more is read, but rows finished before it are still
 * returned first.
 */
#include "formats/csv_reader.h"

#include <csv.h>

#include <cstdlib>
#include <deque>
#include <string_view>

namespace orvan::formats {

struct CsvReader::State {
  csv_parser parser{};
  std::vector<std::string> row;
  std::deque<std::vector<std::string>> ready;
  std::vector<std::string> notes;
  // Rows libcsv has finished. It runs ahead of row_number_, which counts the rows Next has handed
  // out.
  long rows_seen = 0;
  size_t noted = 0;        // notes on overfull rows made
  long more_overfull = 0;  // past kMaxRowNotes
  bool overfull = false;
  bool finished = false;
};

namespace {

// libcsv grows its field buffer through this: past the bound it fails, and
// the parse stops with CSV_ENOMEM instead of taking all memory.
void* BoundedRealloc(void* p, size_t size) {
  // As with a failed realloc, the old block stays valid and libcsv still owns it, so csv_free can
  // release it.
  if (size > CsvReader::kMaxField + 1024) return nullptr;
  return std::realloc(p, size);
}

// Blanks belong to the field (libcsv would trim them by default).
int NoSpace(unsigned char) { return 0; }

void OnField(void* data, size_t len, void* user) {
  auto* s = static_cast<CsvReader::State*>(user);
  std::string field(static_cast<const char*>(data), len);
  // Fields past the limit are dropped while parsing goes on, so the row keeps its first 256 and
  // the next row starts in the right place.
  if (s->row.size() < CsvReader::kMaxFields)
    s->row.push_back(std::move(field));
  else
    s->overfull = true;
}

void OnRow(int, void* user) {
  auto* s = static_cast<CsvReader::State*>(user);
  ++s->rows_seen;
  if (s->overfull) {
    if (s->noted < CsvReader::kMaxRowNotes) {
      ++s->noted;
      s->notes.push_back("row " + std::to_string(s->rows_seen) + ": more than " +
                         std::to_string(CsvReader::kMaxFields) + " fields; the rest not read");
    } else {
      ++s->more_overfull;
    }
  }
  s->overfull = false;
  s->ready.push_back(std::move(s->row));
  // A moved-from vector has no promised content, so it is emptied before the next row.
  s->row.clear();
}

}  // namespace

CsvReader::CsvReader(std::istream& in) : in_(in), state_(std::make_unique<State>()) {
  // CSV_STRICT makes a misplaced quote an error; CSV_STRICT_FINI does the same for a quoted field
  // still open at the end, which Next reports after csv_fini.
  csv_init(&state_->parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_realloc_func(&state_->parser, BoundedRealloc);
  csv_set_space_func(&state_->parser, NoSpace);
}

CsvReader::~CsvReader() { csv_free(&state_->parser); }

std::vector<std::string> CsvReader::TakeNotes() {
  std::vector<std::string> out;
  out.swap(state_->notes);
  if (state_->more_overfull)
    out.push_back("and " + std::to_string(state_->more_overfull) + " more rows of more than " +
                  std::to_string(kMaxFields) + " fields; the rest of each not read");
  // noted is not reset, so the limit on single notes holds for the whole file and not for each
  // call.
  state_->more_overfull = 0;
  return out;
}

namespace {

// The separator of a header row: of comma, semicolon and tab the one it
// has most of outside quotes, a comma when it has none.
char FindSeparator(std::string_view header) {
  size_t counts[3] = {0, 0, 0};
  constexpr char kSeparators[] = {',', ';', '\t'};
  bool quoted = false;
  for (char c : header) {
    // A doubled quote inside a quoted field flips this twice, which leaves it as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    for (size_t i = 0; i < 3; ++i)
      if (c == kSeparators[i]) ++counts[i];
  }
  size_t best = 0;
  // A tie goes to the earlier one: two commas and two semicolons give a comma.
  for (size_t i = 1; i < 3; ++i)
    if (counts[i] > counts[best]) best = i;
  return kSeparators[best];
}

}  // namespace

void CsvReader::Parse(const char* data, size_t size) {
  State& s = *state_;
  // A count short of size means libcsv stopped at an error. The row it was in is not yet counted,
  // hence the + 1.
  if (csv_parse(&s.parser, data, size, OnField, OnRow, &s) != size) {
    int e = csv_error(&s.parser);
    error_ = "row " + std::to_string(s.rows_seen + 1) + ": " +
             (e == CSV_ENOMEM ? "a field longer than " + std::to_string(kMaxField) + " bytes"
                              : std::string("malformed quotes"));
  }
}

void CsvReader::Start() {
  started_ = true;
  std::string head;
  char buf[4096];
  // The header row ends at the first line end outside quotes.
  bool quoted = false, ended = false;
  while (!ended && head.size() < kMaxField) {
    in_.read(buf, sizeof buf);
    auto got = static_cast<size_t>(in_.gcount());
    if (got == 0) break;
    for (size_t i = 0; i < got && !ended; ++i) {
      if (buf[i] == '"') quoted = !quoted;
      ended = !quoted && (buf[i] == '\n' || buf[i] == '\r');
    }
    // The whole block is kept, rows after the header included, since the stream won't deliver it
    // again.
    head.append(buf, got);
  }
  std::string_view text(head);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
  separator_ = FindSeparator(text);
  csv_set_delim(&state_->parser, static_cast<unsigned char>(separator_));
  if (!text.empty()) Parse(text.data(), text.size());
}

bool CsvReader::Next(std::vector<std::string>& row) {
  State& s = *state_;
  if (!started_) Start();
  while (s.ready.empty() && !s.finished && error_.empty()) {
    char buf[4096];
    in_.read(buf, sizeof buf);
    auto got = static_cast<size_t>(in_.gcount());
    if (got > 0) {
      Parse(buf, got);
    } else {
      s.finished = true;
      // Also completes a last row that has no line end, so ready can hold a row after this.
      if (csv_fini(&s.parser, OnField, OnRow, &s) != 0)
        error_ = "row " + std::to_string(s.rows_seen + 1) + ": a quoted field not closed";
    }
  }
  if (s.ready.empty()) return false;
  row = std::move(s.ready.front());
  s.ready.pop_front();
  ++row_number_;
  return true;
}

}  // namespace orvan::formats
