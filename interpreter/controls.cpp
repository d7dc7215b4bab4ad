/*
 * Keeps a row of control pointers and a count for each kind; the entries below the count are in
 * use. PlaceControl writes just past them and CommitControl then raises the count, which is what
 * lets the lookups and InTable see the new control. Removal closes the gap, so an index from an
 * earlier lookup may then be stale.
 */
#include "interpreter/controls.h"

#include <algorithm>
#include <string>

#include "interpreter/text.h"

namespace zr {

namespace {

constexpr int Index(ControlKind kind) { return static_cast<int>(kind); }

}  // namespace

std::optional<FoundControl> FindControlOf(Interpreter& in, std::string_view name,
                                          std::span<const ControlKind> kinds) {
  const std::string key = LowerAscii(name);
  for (ControlKind kind : kinds) {
    const int k = Index(kind);
    for (int i = 0; i < in.state.controls.counts[k]; ++i) {
      Control* control = in.state.controls.entries[k][i];
      if (LowerAscii(control->Name()) == key) return FoundControl{kind, i, control};
    }
  }
  return std::nullopt;
}

std::optional<FoundControl> FindControl(Interpreter& in, std::string_view name,
                                        std::initializer_list<ControlKind> kinds) {
  return FindControlOf(in, name, std::span<const ControlKind>(kinds.begin(), kinds.size()));
}

bool HasRoom(const ControlTable& table, ControlKind kind) {
  const std::int32_t count = table.counts[Index(kind)];
  return count >= 0 && count < kControlsPerKind;
}

void PlaceControl(ControlTable& table, ControlKind kind, Control& control) {
  // A full kind drops the control without a sign to the caller; HasRoom tells beforehand.
  if (!HasRoom(table, kind)) return;
  // Placing again before CommitControl overwrites this same entry.
  table.entries[Index(kind)][table.counts[Index(kind)]] = &control;
}

void CommitControl(ControlTable& table, ControlKind kind) {
  if (HasRoom(table, kind)) ++table.counts[Index(kind)];
}

bool InTable(const ControlTable& table, ControlKind kind, const Control& control) {
  const auto& entries = table.entries[Index(kind)];
  // The clamp keeps the search inside the array even for a count out of range.
  const std::int32_t count = std::clamp(table.counts[Index(kind)], 0, kControlsPerKind);
  return std::find(entries.begin(), entries.begin() + count, &control) != entries.begin() + count;
}

void RemoveControl(ControlTable& table, ControlKind kind, int index) {
  auto& entries = table.entries[Index(kind)];
  std::int32_t& count = table.counts[Index(kind)];
  if (index < 0 || index >= count) return;
  // With count 3 and index 0, entries 1 and 2 move to 0 and 1, then entry 2 is cleared.
  for (int i = index; i + 1 < count; ++i) entries[i] = entries[i + 1];
  entries[--count] = nullptr;
}

}  // namespace zr
