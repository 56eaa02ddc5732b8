#pragma once
// One card: 289 packed bytes, the same in memory, in DBASE-01.REC and in
// R-Z-FILE.TMP. Integers are 16-bit signed little-endian.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvan {

constexpr size_t kRecordSize = 289;

enum FieldIndex : int {
  kHomePhone = 0,
  kWorkPhone,
  kLastName,
  kFirstName,
  kMiddleInitial,
  kBirthMonth,
  kBirthDay,
  kBirthYear,
  kHomeAddress,
  kHomeCity,
  kHomeState,
  kHomeZip,
  kWorkAddress,
  kWorkCity,
  kWorkState,
  kWorkZip,
  kCode,
  kInformation,
  kFieldCount  // 18
};

// Where each field lies in the record.
struct FieldLayout {
  int offset;
  int width;
  bool is_integer;
};
const FieldLayout& LayoutOf(int field);

struct CardRecord {
  std::array<uint8_t, kRecordSize> bytes{};

  int16_t RecNo() const { return Int(0); }
  void SetRecNo(int16_t n) { SetInt(0, n); }

  // A text field's stored bytes, its whole width.
  std::string_view Text(int field) const;
  // Stores a value left-justified: blank-filled, or cut to the width.
  void SetText(int field, std::string_view value);
  int16_t Date(int field) const { return Int(LayoutOf(field).offset); }
  void SetDate(int field, int16_t value) { SetInt(LayoutOf(field).offset, value); }

  // A card with every text field blank and the dates 0; RecNo 0.
  static CardRecord Blank();

  friend bool operator==(const CardRecord&, const CardRecord&) = default;

 private:
  int16_t Int(int offset) const { return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8)); }
  void SetInt(int offset, int16_t v) {
    bytes[offset] = static_cast<uint8_t>(v & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
  }
};
static_assert(sizeof(CardRecord) == kRecordSize);

}  // namespace orvan
