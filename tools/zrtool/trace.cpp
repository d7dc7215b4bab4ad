// The trace: the lines as a run carries them out, and what each changed, found by comparing
// the state after the line with the state before it.
#include "tools/zrtool/trace.h"

#include <algorithm>
#include <array>

#include "expressions/variables.h"
#include "interpreter/text.h"
#include "lists/list.h"
#include "platform/headless/headless_toolkit.h"
#include "run/commands.h"
#include "run/run.h"

namespace zr {

namespace {

// [text] between double quotes, escaped as the transcript writes it (joined by appending, as
// GCC's -O3 analysis takes "x" + text for an overlapping copy).
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += EscapeTranscript(text);
  quoted += '"';
  return quoted;
}

std::string PlaceText(const Bounds& b) {
  return "left=" + std::to_string(b.left) + " top=" + std::to_string(b.top) +
         " width=" + std::to_string(b.width) + " height=" + std::to_string(b.height);
}

bool operator==(const Bounds& a, const Bounds& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// What the trace saw of one control.
struct ControlSeen {
  const Control* control = nullptr;
  std::string name;
  std::string caption;
  Bounds place;
  bool visible = false;
  bool enabled = false;
  bool checked = false;
  std::int32_t progress = 0;
  std::string picture;
  std::vector<std::string> items;
  std::int32_t selected = -1;
};

// The control's name as the trace shows it: a control without a name by its kind.
std::string ShownName(const Control& control) {
  const std::string name = control.Name();
  if (!name.empty()) return name;
  return std::string("(") + KindWord(control.Kind()) + ")";
}

ControlSeen Look(const Control& c) {
  return {&c,          ShownName(c), c.Caption(),     c.GetBounds(), c.Visible(),      c.Enabled(),
          c.Checked(), c.Progress(), c.PictureFile(), c.Items(),     c.SelectedIndex()};
}

}  // namespace

// What the script could see when the trace last looked.
struct Trace::Seen {
  struct Variable {
    bool used = false;
    std::string text;
  };
  struct List {
    const NamedList* list = nullptr;
    std::string name;
    std::vector<std::string> items;
  };
  std::array<Variable, kVariableCapacity> variables;
  std::vector<List> lists;
  std::vector<ControlSeen> controls;
  WindowState window;
  std::optional<std::string> iniFile;

  // Takes the state as it is now; each difference from what was seen goes to [tell] (when
  // given) in this order: variables by slot, named lists in their table's order and then
  // those closed, controls by kind and index and then those cleared, the window, the ini
  // file.
  template <typename Tell>
  void Update(Interpreter& in, Tell tell);
};

template <typename Tell>
void Trace::Seen::Update(Interpreter& in, Tell tell) {
  for (int slot = 0; slot < kVariableCapacity; ++slot) {
    const VariableEntry& entry = VariableAt(in, slot);
    if (entry.name.empty()) continue;
    const std::string& text = VariableText(in, slot);
    Variable& seen = variables[static_cast<size_t>(slot)];
    if (seen.used && seen.text == text) continue;
    seen.used = true;
    seen.text = text;
    std::string change = "%";
    change += EscapeTranscript(entry.name);
    change += " = ";
    change += Quoted(text);
    tell(change);
  }

  // A list seen before is taken over as it was seen (its entry then names no list), so that
  // the items of a list that did not change are not copied again.
  std::vector<List> nowLists;
  for (std::int32_t i = 0; i < in.state.lists.count; ++i) {
    NamedList& list = *in.state.lists.lists[static_cast<size_t>(i)];
    const std::string& name = in.state.lists.names[static_cast<size_t>(i)];
    const std::vector<std::string>& items = ListItems(list);
    const auto seen =
        std::find_if(lists.begin(), lists.end(), [&](const List& l) { return l.list == &list; });
    if (seen != lists.end() && seen->items == items) {
      nowLists.push_back(std::move(*seen));
    } else {
      tell("list " + EscapeTranscript(name) + ": " + std::to_string(items.size()) + " items");
      nowLists.push_back({&list, name, items});
    }
    if (seen != lists.end()) seen->list = nullptr;
  }
  for (const List& old : lists)
    if (old.list != nullptr) tell("list " + EscapeTranscript(old.name) + ": closed");
  lists = std::move(nowLists);

  std::vector<ControlSeen> nowControls;
  for (int k = 0; k < kControlKindCount; ++k) {
    for (int i = 0; i < in.state.controls.counts[k]; ++i) {
      const Control& control = *in.state.controls.entries[k][i];
      ControlSeen now = Look(control);
      const auto seen = std::find_if(controls.begin(), controls.end(),
                                     [&](const ControlSeen& c) { return c.control == &control; });
      const std::string name = EscapeTranscript(now.name);
      if (seen == controls.end()) {
        tell("control " + name + " created");
      } else {
        const ControlSeen& was = *seen;
        if (was.caption != now.caption) tell(name + " text = " + Quoted(now.caption));
        if (!(was.place == now.place)) tell(name + " place = " + PlaceText(now.place));
        if (was.visible != now.visible) tell(name + " visible = " + (now.visible ? "1" : "0"));
        if (was.enabled != now.enabled) tell(name + " enabled = " + (now.enabled ? "1" : "0"));
        if (was.checked != now.checked) tell(name + " checked = " + (now.checked ? "1" : "0"));
        if (was.progress != now.progress)
          tell(name + " progress = " + std::to_string(now.progress));
        if (was.picture != now.picture) tell(name + " picture = " + Quoted(now.picture));
        if (was.items != now.items)
          tell("list " + name + ": " + std::to_string(now.items.size()) + " items");
        if (was.selected != now.selected)
          tell(name + " selected = " + std::to_string(now.selected));
      }
      nowControls.push_back(std::move(now));
    }
  }
  for (const ControlSeen& old : controls) {
    if (std::none_of(nowControls.begin(), nowControls.end(),
                     [&](const ControlSeen& c) { return c.control == old.control; }))
      tell("control " + EscapeTranscript(old.name) + " cleared");
  }
  controls = std::move(nowControls);

  const WindowState now = in.platform.toolkit.Window();
  if (window.caption != now.caption) tell("window caption = " + Quoted(now.caption));
  if (!(window.bounds == now.bounds)) tell("window place = " + PlaceText(now.bounds));
  if (window.visible != now.visible)
    tell(std::string("window visible = ") + (now.visible ? "1" : "0"));
  if (window.waitCursor != now.waitCursor)
    tell(std::string("window cursor = ") + (now.waitCursor ? "wait" : "default"));
  window = now;

  if (iniFile != in.state.OpenIniFile && in.state.OpenIniFile)
    tell("ini file = " + Quoted(*in.state.OpenIniFile));
  iniFile = in.state.OpenIniFile;
}

Trace::Trace(std::ostream& out, std::string shown)
    : out_(out), shown_(std::move(shown)), seen_(std::make_unique<Seen>()) {}

Trace::~Trace() { out_.flush(); }

// What changed between runs (the user's actions, the window shown after the first run) is
// taken as it is.
void Trace::RunStarts(Interpreter& in, std::string_view) {
  seen_->Update(in, [](const std::string&) {});
  passedOver_ = -1;
  carrying_ = false;
  fileChanges_.clear();
}

// A line that ended the run (an error, "exit") has changed what it changed before it ended.
void Trace::RunEnds(Interpreter& in) {
  if (carrying_) WriteChanges(in);
  out_.flush();
}

void Trace::Before(Interpreter& in, std::int32_t index, bool running) {
  if (running && passedOver_ >= 0) WriteLine(in, passedOver_);
  passedOver_ = -1;
  if (!running) {
    passedOver_ = index;
    return;
  }
  const LineShape shape = ShapeLine(in.state.ScriptLines[static_cast<size_t>(index)]);
  if (shape.kind == LineShape::Kind::Label || shape.kind == LineShape::Kind::Empty) return;
  WriteLine(in, index);
  carrying_ = true;
}

void Trace::After(Interpreter& in, std::int32_t) {
  if (carrying_) WriteChanges(in);
}

void Trace::FileChanged(std::string change) {
  if (carrying_) fileChanges_.push_back(std::move(change));
}

void Trace::WriteLine(Interpreter& in, std::int32_t index) {
  const std::string_view line = TrimSpaces(in.state.ScriptLines[static_cast<size_t>(index)]);
  // One write a line, so that lines to standard error stand whole between transcript lines.
  out_ << ("trace: " + shown_ + ":" + std::to_string(std::int64_t{index} + 1) + ": " +
           EscapeTranscript(line) + "\n");
}

void Trace::WriteChanges(Interpreter& in) {
  carrying_ = false;
  std::string lines;
  for (const std::string& change : fileChanges_) lines += "trace:   " + change + "\n";
  fileChanges_.clear();
  seen_->Update(in, [&](const std::string& change) { lines += "trace:   " + change + "\n"; });
  if (!lines.empty()) out_ << lines;
}

}  // namespace zr
