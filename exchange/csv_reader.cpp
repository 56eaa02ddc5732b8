/*
 * Reads CSV from a stream in blocks and hands it out row by row. libcsv calls OnField and OnRow
 * during a parse; they collect fields into a row and queue finished rows in State, from which Next
 * takes them. Next parses more only when the queue is empty, so rows completed before an error are
 * still delivered.
 */
#include "exchange/csv_reader.h"

#include <csv.h>

#include <cstdlib>
#include <deque>

namespace orvan::exchange {

struct CsvReader::State {
  csv_parser parser{};
  std::vector<std::string> row;
  std::deque<std::vector<std::string>> ready;
  std::vector<std::string> notes;
  long rows_seen = 0;
  bool overfull = false;
  bool finished = false;
  bool first_field = true;
};

namespace {

// libcsv grows its field buffer through this: past the bound it fails, and
// the parse stops with CSV_ENOMEM instead of taking all memory.
void* BoundedRealloc(void* p, size_t size) {
  // The limit is on the buffer libcsv asks for, so a field slightly over kMaxField can still pass.
  // On refusal the old block stays allocated, and csv_free releases it.
  if (size > CsvReader::kMaxField + 1024) return nullptr;
  return std::realloc(p, size);
}

// Blanks belong to the field (libcsv would trim them by default).
int NoSpace(unsigned char) { return 0; }

void OnField(void* data, size_t len, void* user) {
  auto* s = static_cast<CsvReader::State*>(user);
  std::string field(static_cast<const char*>(data), len);
  if (s->first_field && s->ready.empty() && s->rows_seen == 0 && field.rfind("\xEF\xBB\xBF", 0) == 0)
    field.erase(0, 3);  // a byte order mark before the header
  s->first_field = false;
  if (s->row.size() < CsvReader::kMaxFields)
    s->row.push_back(std::move(field));
  else
    s->overfull = true;
}

void OnRow(int, void* user) {
  auto* s = static_cast<CsvReader::State*>(user);
  // Counts rows as libcsv reports them, not lines of the file: a quoted field may span several
  // lines.
  ++s->rows_seen;
  if (s->overfull)
    s->notes.push_back("row " + std::to_string(s->rows_seen) + ": more than " + std::to_string(CsvReader::kMaxFields) +
                       " fields; the rest not read");
  s->overfull = false;
  s->ready.push_back(std::move(s->row));
  s->row.clear();
}

}  // namespace

CsvReader::CsvReader(std::istream& in) : in_(in), state_(std::make_unique<State>()) {
  // Strict mode makes stray quotes an error, and CSV_STRICT_FINI does so for a quote still open at
  // the end. csv_init must come first, as it resets the functions set below.
  csv_init(&state_->parser, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_realloc_func(&state_->parser, BoundedRealloc);
  csv_set_space_func(&state_->parser, NoSpace);
}

CsvReader::~CsvReader() { csv_free(&state_->parser); }

std::vector<std::string> CsvReader::TakeNotes() {
  std::vector<std::string> out;
  out.swap(state_->notes);
  return out;
}

bool CsvReader::Next(std::vector<std::string>& row) {
  State& s = *state_;
  while (s.ready.empty() && !s.finished && error_.empty()) {
    char buf[4096];
    in_.read(buf, sizeof buf);
    auto got = static_cast<size_t>(in_.gcount());
    if (got > 0) {
      // A count short of `got` means the parser stopped on an error. The row it was in is not
      // finished, hence rows_seen + 1.
      if (csv_parse(&s.parser, buf, got, OnField, OnRow, &s) != got) {
        int e = csv_error(&s.parser);
        error_ = "row " + std::to_string(s.rows_seen + 1) + ": " +
                 (e == CSV_ENOMEM ? "a field longer than " + std::to_string(kMaxField) + " bytes"
                                  : std::string("malformed quotes"));
      }
    } else {
      // A short last block is parsed first; only the following read, with 0 bytes, ends the input.
      // csv_fini then delivers a last row that has no line break.
      s.finished = true;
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

}  // namespace orvan::exchange
