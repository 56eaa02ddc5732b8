#pragma once
// RFC 4180 CSV rows, read with libcsv in its strict mode: one row at a time,
// every field and row of bounded size. The separator, a comma, a semicolon
// or a tab, is the one the header row has most of outside quotes; a byte
// order mark before the header is skipped.
#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace orvan::formats {

class CsvReader {
 public:
  static constexpr size_t kMaxField = 64 * 1024;
  static constexpr size_t kMaxFields = 256;
  static constexpr size_t kMaxRowNotes = 300;  // notes on overfull rows, then their count

  explicit CsvReader(std::istream& in);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next row; false at the end of the file or at an error (error() then
  // says what and where; the rest of the file is not read).
  bool Next(std::vector<std::string>& row);
  const std::string& error() const { return error_; }
  // The separator found in the header row (known after the first Next).
  char separator() const { return separator_; }
  long row_number() const { return row_number_; }
  // Notes on rows that had more than kMaxFields fields: the first
  // kMaxRowNotes, then a line with the count of the rest.
  std::vector<std::string> TakeNotes();

  struct State;

 private:
  // Reads up to the end of the header row, finds the separator and parses
  // what was read.
  void Start();
  void Parse(const char* data, size_t size);

  std::istream& in_;
  std::unique_ptr<State> state_;
  std::string error_;
  long row_number_ = 0;
  char separator_ = ',';
  bool started_ = false;
};

}  // namespace orvan::formats
