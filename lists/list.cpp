// Named lists and the list command: the table of named lists, lookup by name, and the
// subcommands on named lists and on the items of list boxes and combo boxes.
#include "lists/list.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "interpreter/words.h"
#include "platform/collation.h"
#include "platform/platform_error.h"

namespace zr {

namespace {

// The entries of ControlTable in use for [kind].
int ControlCount(const Interpreter& in, ControlKind kind) {
  return std::clamp(in.state.controls.counts[static_cast<int>(kind)], 0, kControlsPerKind);
}

// The first control of [kind] whose name equals [name] without outer blanks and regardless
// of the case of the ASCII letters.
Control* FindItemsControl(Interpreter& in, ControlKind kind, std::string_view name) {
  const std::string key = LowerAscii(TrimSpaces(name));
  for (int i = 0; i < ControlCount(in, kind); ++i) {
    Control* control = in.state.controls.entries[static_cast<int>(kind)][i];
    if (control != nullptr && LowerAscii(TrimSpaces(control->Name())) == key) return control;
  }
  return nullptr;
}

// What a list line works on: a named list (its index in ListTable) or the items of a list
// box or combo box.
struct Target {
  int list = -1;
  Control* control = nullptr;
};

void Quoted(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

[[noreturn]] void ReportQuoted(Interpreter& in, std::string_view before, std::string_view text,
                               std::string_view after) {
  std::string message(before);
  Quoted(message, text);
  message += after;
  ReportError(in, message);
}

// "create": a new named list at the end of ListTable, sorted when the option says so. The
// table holds 32 lists; one more is a script error and leaves the table as it was.
void CreateList(Interpreter& in, std::string_view name, std::string_view option) {
  ListTable& table = in.state.lists;
  if (table.count < 0 || table.count >= kListCapacity)
    ReportError(in, "ERROR - Too many lists (at most " + std::to_string(kListCapacity) + ")");
  const std::string_view trimmed = TrimSpaces(option);
  const bool sorted = LowerAscii(trimmed) == "sorted";
  if (!sorted && !trimmed.empty()) ReportQuoted(in, "ERROR - Unknown parameter ", option, "");
  auto list = std::make_unique<NamedList>();
  list->sorted = sorted;
  table.lists[table.count] = std::move(list);
  table.names[table.count] = std::string(TrimSpaces(name));
  ++table.count;
}

// "close": the entry goes, the later ones move down one place in their order.
void CloseList(ListTable& table, int index) {
  for (int i = index; i + 1 < table.count; ++i) {
    table.lists[i] = std::move(table.lists[i + 1]);
    table.names[i] = std::move(table.names[i + 1]);
  }
  --table.count;
  table.lists[table.count].reset();
  table.names[table.count].clear();
}

// The items of [target], in their order.
std::vector<std::string> ItemsOf(Interpreter& in, const Target& target) {
  if (target.control != nullptr) return target.control->Items();
  return ListItems(*in.state.lists.lists[target.list]);
}

// Empties [target]; a combo box keeps its editable text.
void Clear(Interpreter& in, const Target& target) {
  if (target.control != nullptr) {
    target.control->ClearItems();
  } else {
    NamedList& list = *in.state.lists.lists[target.list];
    list.items.clear();
    list.added.clear();
  }
}

// Adds [text] as "add" does, without touching its blanks.
void Add(Interpreter& in, const Target& target, const std::string& text) {
  if (target.control != nullptr) {
    target.control->AddItem(text);
  } else {
    AddToList(*in.state.lists.lists[target.list], text);
  }
}

// Replaces every item of [target] by [items], each added as "add" adds it: for a sorted
// list they are sorted in at once, which gives the same items as adding them one by one.
void Refill(Interpreter& in, const Target& target, std::vector<std::string> items) {
  if (target.control != nullptr) {
    target.control->SetItems(std::move(items));
    return;
  }
  Clear(in, target);
  NamedList& list = *in.state.lists.lists[target.list];
  if (list.sorted) {
    list.added = std::move(items);
    ListItems(list);
  } else {
    list.items = std::move(items);
  }
}

// "insert": before the item at [index]; the number of items appends. A sorted named list
// refuses any insertion; a list box or combo box also takes -1 for the end.
void Insert(Interpreter& in, const Target& target, std::int32_t index, const std::string& text) {
  if (target.control != nullptr) {
    target.control->InsertItem(index, text);
    return;
  }
  NamedList& list = *in.state.lists.lists[target.list];
  if (list.sorted) throw PlatformError("Operation not allowed on sorted string list");
  if (index < 0 || static_cast<std::size_t>(index) > list.items.size())
    throw PlatformError("List index out of bounds");
  list.items.insert(list.items.begin() + index, text);
}

// "delete": the item at [index] goes. On a named list an index with no item is the platform
// error "List index out of bounds"; on a list box or combo box it does nothing.
void Delete(Interpreter& in, const Target& target, std::int32_t index) {
  if (target.control != nullptr) {
    target.control->DeleteItem(index);
    return;
  }
  std::vector<std::string>& items = ListItems(*in.state.lists.lists[target.list]);
  if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    throw PlatformError("List index out of bounds");
  items.erase(items.begin() + index);
}

// "assign": the target's items become a copy of the source's, the source being the one
// named list, combo box or list box that bears the name. The target is emptied first, so
// a list assigned to itself ends up empty.
void Assign(Interpreter& in, std::string_view name, const Target& target,
            std::string_view argument) {
  const std::string_view source = TrimSpaces(argument);
  if (source.empty()) ReportError(in, "ERROR - List assign requires string list parameter");
  if (target.control != nullptr && FindList(in, name) >= 0)
    ReportQuoted(in, "ERROR - List ", name, " not found");
  const int list = FindList(in, source);
  Control* combo = FindComboBox(in, source);
  Control* listBox = FindListBox(in, source);
  if ((list >= 0) + (combo != nullptr) + (listBox != nullptr) != 1)
    ReportQuoted(in, "ERROR - List ", source, " not found");
  Clear(in, target);
  const Target from{list, combo != nullptr ? combo : listBox};
  Refill(in, target, ItemsOf(in, from));
}

// "loadfile": the file's lines replace the items; a line ends at CR, LF or CR LF, and a
// zero byte ends the text. A relative name is taken from the current directory.
void LoadFile(Interpreter& in, const Target& target, std::string_view argument) {
  const std::string_view file = TrimSpaces(argument);
  if (file.empty()) ReportError(in, "ERROR - List loadfile requires filename parameter");
  const std::string bytes = in.platform.files.ReadFile(std::string(file));
  Refill(in, target, SplitTextLines(bytes));
}

// The subcommands, each with its arguments already evaluated: "create" makes a named list
// whatever bears the name; "close" takes a named list only.
struct ListSubcommand {
  std::string_view word;
  void (*run)(Interpreter& in, std::string_view name, const Target& target, std::string_view first,
              std::string_view second);
  bool namedListsOnly = false;
};

constexpr ListSubcommand kListSubcommands[] = {
    {"create", nullptr},
    {"add",
     [](Interpreter& in, std::string_view, const Target& target, std::string_view first,
        std::string_view) {
       const std::string_view text = TrimSpaces(first);
       if (text.empty()) ReportError(in, "ERROR - List add requires string parameter");
       Add(in, target, std::string(text));
     }},
    {"insert",
     [](Interpreter& in, std::string_view, const Target& target, std::string_view first,
        std::string_view second) {
       const std::string_view index = TrimSpaces(first);
       const std::string_view text = TrimSpaces(second);
       if (index.empty() || text.empty())
         ReportError(in, "ERROR - List insert is missing parameters");
       Insert(in, target, ToInteger(index), std::string(text));
     }},
    {"delete",
     [](Interpreter& in, std::string_view, const Target& target, std::string_view first,
        std::string_view) {
       const std::string_view index = TrimSpaces(first);
       if (index.empty()) ReportError(in, "ERROR - List delete requires integer parameter");
       Delete(in, target, ToInteger(index));
     }},
    {"clear", [](Interpreter& in, std::string_view, const Target& target, std::string_view,
                 std::string_view) { Clear(in, target); }},
    {"assign", [](Interpreter& in, std::string_view name, const Target& target,
                  std::string_view first, std::string_view) { Assign(in, name, target, first); }},
    {"loadfile", [](Interpreter& in, std::string_view, const Target& target, std::string_view first,
                    std::string_view) { LoadFile(in, target, first); }},
    {"close",
     [](Interpreter& in, std::string_view, const Target& target, std::string_view,
        std::string_view) { CloseList(in.state.lists, target.list); },
     true},
};
constexpr auto kListWords = WordsOf(kListSubcommands);

}  // namespace

int FindList(Interpreter& in, std::string_view name) {
  const std::string key = LowerAscii(TrimSpaces(name));
  const ListTable& table = in.state.lists;
  const int count = std::clamp(table.count, 0, kListCapacity);
  for (int i = 0; i < count; ++i)
    if (LowerAscii(TrimSpaces(table.names[i])) == key) return i;
  return -1;
}

Control* FindListBox(Interpreter& in, std::string_view name) {
  return FindItemsControl(in, ControlKind::ListBox, name);
}

Control* FindComboBox(Interpreter& in, std::string_view name) {
  return FindItemsControl(in, ControlKind::Combo, name);
}

// A text added to a sorted list waits in [added] for the list's next reading.
void AddToList(NamedList& list, std::string text) {
  if (list.sorted) {
    list.added.push_back(std::move(text));
  } else {
    list.items.push_back(std::move(text));
  }
}

// The texts added since the last reading are sorted (texts that compare equal keeping the
// order in which they came) and the first of each equal run is merged into the items unless
// an item compares equal to it: the items that adding each text at its place in turn gives.
std::vector<std::string>& ListItems(NamedList& list) {
  if (list.added.empty()) return list.items;
  std::vector<std::string> added = std::move(list.added);
  list.added.clear();
  const auto before = [](const std::string& a, const std::string& b) {
    return CompareTextIgnoringCase(a, b) < 0;
  };
  std::stable_sort(added.begin(), added.end(), before);
  added.erase(std::unique(added.begin(), added.end(),
                          [](const std::string& a, const std::string& b) {
                            return CompareTextIgnoringCase(a, b) == 0;
                          }),
              added.end());
  std::vector<std::string> merged;
  merged.reserve(list.items.size() + added.size());
  size_t i = 0;
  for (size_t j = 0; j < added.size(); ++j) {
    int order = 1;
    while (i < list.items.size() && (order = CompareTextIgnoringCase(list.items[i], added[j])) < 0)
      merged.push_back(std::move(list.items[i++]));
    if (i < list.items.size() && order == 0) continue;
    merged.push_back(std::move(added[j]));
  }
  for (; i < list.items.size(); ++i) merged.push_back(std::move(list.items[i]));
  list.items = std::move(merged);
  return list.items;
}

std::span<const std::string_view> ListSubcommands() { return kListWords; }

void ListCommand(Interpreter& in, std::string_view nameField, std::string_view subcommandField,
                 std::string_view first, std::string_view second) {
  const std::string_view name = TrimSpaces(nameField);
  const std::string subcommand = LowerAscii(TrimSpaces(subcommandField));
  const ListSubcommand* row = FindWord(kListSubcommands, subcommand);
  if (row != nullptr && row->run == nullptr) {
    CreateList(in, name, first);
    return;
  }

  // A combo box, then a list box, then a named list: a control hides a list of its name.
  Target target;
  target.control = FindComboBox(in, name);
  if (target.control == nullptr) target.control = FindListBox(in, name);
  if (target.control == nullptr) target.list = FindList(in, name);
  if (target.control == nullptr && target.list < 0)
    ReportQuoted(in, "ERROR - List ", name, " does not exist");

  if (row == nullptr || (row->namedListsOnly && target.control != nullptr))
    ReportQuoted(in, "ERROR - Unknown list command ", subcommand, "");
  row->run(in, name, target, first, second);
}

}  // namespace zr
